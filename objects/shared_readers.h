// Readers that several object families share: the object's own kind (its
// first built-in property) and its "Data".
#pragma once

#include "lyra/client.h"

namespace Lyra {

// The integer kind ("CommandType", "BehaviorType", ...) of the object.
int32_t ReadKindProperty(LY_CONSTHANDLE handle);

// A handle of the object held by "Data", with one reference; 8 without one.
LY_RESULT ReadDataProperty(LY_CONSTHANDLE handle, LY_HANDLE* phObject);

}  // namespace Lyra
