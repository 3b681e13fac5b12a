// How backends record a failure for LastError: each backend implements Fail
// with its own thread-local store.
#pragma once

#include <cstdint>

namespace Lyra::Platform {

// Records `error` for LastError and returns false, for `return Fail(...)`.
bool Fail(uint32_t error);

// The same for calls whose failure is another value (-1, null, None).
template <typename Result>
Result FailWith(uint32_t error, Result failed) {
    Fail(error);
    return failed;
}

}  // namespace Lyra::Platform
