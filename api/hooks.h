// The process-wide implementation pointer of every plain operation, each
// initialised to its _impl. Entry points call only through these.
#pragma once

#include "lyra/client.h"

namespace Lyra::Hooks {
#define LY_OPERATION(Name, Parameters) extern ly##Name##Hook Name;
#include "lyra/operations.h"
#undef LY_OPERATION
}  // namespace Lyra::Hooks
