// Typed reads and writes of named properties for the families built on other
// entry points. Every step calls an entry point, so it runs that operation's
// whole frame and hook, and a failure is raised by ThrowIfFailed for the
// outer frame to return.
#pragma once

#include "api/scoped_handle.h"
#include "lyra/client.h"

namespace Lyra {

// A missing property raises the lookup's 8. Each value is stored as soon as
// it is read, so a failing read leaves what came before it stored.
void ReadIntegerProperty(LY_CONSTHANDLE object, const char* name, int* value);
void ReadRealProperty(LY_CONSTHANDLE object, const char* name, double* value);
// A handle of the object the property holds, into `value`.
void ReadObjectProperty(LY_CONSTHANDLE object, const char* name, ScopedHandle& value);

// A new property of that name with its value.
void AddIntegerProperty(LY_HANDLE object, const char* name, int value);
void AddRealProperty(LY_HANDLE object, const char* name, double value);
void AddStringProperty(LY_HANDLE object, const char* name, const char* value);

// "Data" (made when missing) := a new, empty object bag, which `bag` then
// holds. The bag "Data" held before is dropped with all its values.
void ReplaceDataBag(LY_HANDLE object, ScopedHandle& bag);

}  // namespace Lyra
