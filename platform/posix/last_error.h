// The POSIX side of LastError: the calling thread's last failure, and the
// one mapping from errno onto the Win32 error numbers the callers test.
#pragma once

#include <cstdint>

#include "platform/fail.h"

namespace Lyra::Platform {

uint32_t ErrorFromErrno(int errnoValue);

}  // namespace Lyra::Platform
