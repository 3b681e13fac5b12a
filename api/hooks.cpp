// Defines every hook and its setter from the one operation list.
#include "api/hooks.h"

#include <type_traits>
#include <utility>

// The list makes the hooks, setters and exports, the public headers hold the
// documented declarations: an operation listed without its declaration, or
// declared otherwise than listed, stops the build here.
#define LY_OPERATION(Name, Parameters)                                 \
    static_assert(std::is_same_v<decltype(&ly##Name), ly##Name##Hook>, \
                  "ly" #Name " is declared in include/lyra otherwise than listed in operations.h");
#include "lyra/operations.h"
#undef LY_OPERATION
#define LY_CPP_OPERATION(Name, Parameters)                             \
    static_assert(std::is_same_v<decltype(&Ly::Name), Ly::Name##Hook>, \
                  "Ly::" #Name " is declared in lyra/client.hpp otherwise than listed in cpp_operations.h");
#include "lyra/cpp_operations.h"
#undef LY_CPP_OPERATION

namespace Lyra::Hooks {
#define LY_OPERATION(Name, Parameters) ly##Name##Hook Name = &ly##Name##_impl;
#include "lyra/operations.h"
#undef LY_OPERATION
}  // namespace Lyra::Hooks

// A setter is a plain exchange without a lock, as callers replace an
// implementation before they use the operation from other threads. NULL
// stands for the library's own implementation, so no entry point ever
// calls through an empty pointer.
#define LY_OPERATION(Name, Parameters)                                                               \
    extern "C" ly##Name##Hook lySet##Name##Hook(ly##Name##Hook implementation) {                     \
        return std::exchange(Lyra::Hooks::Name, implementation ? implementation : &ly##Name##_impl); \
    }
#include "lyra/operations.h"
#undef LY_OPERATION

namespace Lyra::LyHooks {
#define LY_CPP_OPERATION(Name, Parameters) Ly::Name##Hook Name = &Ly::Name##_impl;
#include "lyra/cpp_operations.h"
#undef LY_CPP_OPERATION
}  // namespace Lyra::LyHooks

#define LY_CPP_OPERATION(Name, Parameters)                                         \
    Ly::Name##Hook Ly::Set##Name##Hook(Name##Hook hook) {                          \
        return std::exchange(Lyra::LyHooks::Name, hook ? hook : &Ly::Name##_impl); \
    }
#include "lyra/cpp_operations.h"
#undef LY_CPP_OPERATION
