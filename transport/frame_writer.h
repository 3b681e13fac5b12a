// Frames for sending: header and payload in one buffer, so that one write
// carries one whole frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "transport/frame_format.h"

namespace Lyra {

// Throws std::length_error for a payload whose size does not fit the u32
// length, which would otherwise announce a wrong size and corrupt the stream.
std::vector<uint8_t> BuildFrame(std::span<const uint8_t> payload);
// The header alone, for a payload sent after it as it is; throws the same.
std::array<uint8_t, LY_FRAME_HEADER_SIZE> FrameHeader(size_t payloadSize);

}  // namespace Lyra
