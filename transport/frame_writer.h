// Frames for sending: header and payload in one buffer, so that one write
// carries one whole frame.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Lyra {

// Throws std::length_error for a payload whose size does not fit the u32
// length, which would otherwise announce a wrong size and corrupt the stream.
std::vector<uint8_t> BuildFrame(std::span<const uint8_t> payload);

}  // namespace Lyra
