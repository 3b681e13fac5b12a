// The process-wide implementation pointer of every plain operation, each
// initialised to its _impl. Entry points call only through these.
#pragma once

#include "lyra/client.hpp"

namespace Lyra::Hooks {
#define LY_OPERATION(Name, Parameters) extern ly##Name##Hook Name;
#include "lyra/operations.h"
#undef LY_OPERATION
}  // namespace Lyra::Hooks

namespace Lyra::LyHooks {
#define LY_CPP_OPERATION(Name, Parameters) extern Ly::Name##Hook Name;
#include "lyra/cpp_operations.h"
#undef LY_CPP_OPERATION
}  // namespace Lyra::LyHooks
