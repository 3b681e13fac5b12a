// The Win32 side of LastError: failures the backend finds itself are
// recorded with SetLastError, so callers read every failure one way.
#pragma once

#include <cstdint>

namespace Lyra::Platform {

// Records `error` for LastError and returns false, for `return Fail(...)`.
bool Fail(uint32_t error);

// The same for calls whose failure is another value (null, None).
template <typename Result>
Result FailWith(uint32_t error, Result failed) {
    Fail(error);
    return failed;
}

// A pipe error as the callers know it: Windows reports a peer that is gone
// as "broken", "being closed" or "not connected" depending on the moment.
uint32_t PipeErrorOf(uint32_t error);

}  // namespace Lyra::Platform
