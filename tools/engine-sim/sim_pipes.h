// The serving side of pipes on this platform, as the simulator uses it.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include "platform/win32/pipe_server.h"
#else
#include "platform/posix/pipe_server.h"
#endif

namespace LyraSim {

// How long one wait for a client lasts before a stop is noticed.
inline constexpr uint32_t kAcceptSliceMs = 20;

}  // namespace LyraSim
