// The Win32 side of LastError: failures the backend finds itself are
// recorded with SetLastError, so callers read every failure one way.
#pragma once

#include <cstdint>

#include "platform/fail.h"

namespace Lyra::Platform {

// A pipe error as the callers know it: Windows reports a peer that is gone
// as "broken", "being closed" or "not connected" depending on the moment.
uint32_t PipeErrorOf(uint32_t error);

}  // namespace Lyra::Platform
