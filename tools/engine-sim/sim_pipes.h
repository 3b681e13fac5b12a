// The serving side of pipes on this platform, as the simulator uses it.
#pragma once

#include <cstdint>

#include "platform/pipe_server.h"

namespace LyraSim {

// How long one wait for a client lasts before a stop is noticed.
inline constexpr uint32_t kAcceptSliceMs = 20;

}  // namespace LyraSim
