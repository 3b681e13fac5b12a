// Typed reads and writes of named properties for the families built on other
// entry points. Every step calls an entry point, so it runs that operation's
// whole frame and hook, and a failure is raised by ThrowIfFailed for the
// outer frame to return.
#pragma once

#include <memory>
#include <span>

#include "api/scoped_handle.h"
#include "lyra/client.h"

namespace Lyra {

class IInteractionObject;
struct Property;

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

// The same writes on an object the caller holds, each step below its entry
// point (api/below_frame.h): only while StepsRunOwnImplementations() holds.
// They make no handle for the bag or the properties, so nothing is given
// back afterwards.
bool StepsRunOwnImplementations();
// A number for a new property: an integer or a real, as its type says.
struct NumberProperty {
    const char* name;
    LY_PROPERTYVALUETYPE type;
    double value;
};
// A new property of each name with its number, in turn, as through
// lyCreateProperty and lySetPropertyValueAsInteger or ...AsReal: the
// properties are made under one lock of the object's table, and after a
// failure the ones before it stay with their values.
void AddNumberProperties(IInteractionObject& object, std::span<const NumberProperty> numbers);
// `data` is the object's "Data", which an object of a kind and its data
// always has, so it is not looked up; the new bag is returned.
std::shared_ptr<IInteractionObject> ReplaceDataBag(IInteractionObject& object, Property& data);

}  // namespace Lyra
