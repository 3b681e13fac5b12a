// The POSIX side of LastError: the calling thread's last failure, and the
// one mapping from errno onto the Win32 error numbers the callers test.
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

uint32_t ErrorFromErrno(int errnoValue);

}  // namespace Lyra::Platform
