// A frame on the engine's pipes: the payload length as u32 little-endian,
// then the payload; no magic, checksum or padding.
#pragma once

#include <cstdint>

namespace Lyra {

inline constexpr uint32_t LY_FRAME_HEADER_SIZE = 4;

// No message of the protocol comes near this; a larger announcement is a
// broken or hostile peer, and buffering for it would let the peer take
// any amount of memory.
inline constexpr uint32_t kMaxFramePayloadSize = 16 * 1024 * 1024;

}  // namespace Lyra
