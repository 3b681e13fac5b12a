/*
 * Encodes payloads as frames; BuildFrame takes its leading bytes from FrameHeader, so a frame
 * built whole and one sent as header plus payload announce their length alike.
 */
#include "transport/frame_writer.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "transport/frame_format.h"

namespace Lyra {

std::array<uint8_t, LY_FRAME_HEADER_SIZE> FrameHeader(size_t payloadSize) {
    if (payloadSize > std::numeric_limits<uint32_t>::max()) throw std::length_error("frame payload too large");
    const auto length = static_cast<uint32_t>(payloadSize);
    std::array<uint8_t, LY_FRAME_HEADER_SIZE> header{};
    // Shifting puts the lowest byte first whatever the machine's byte order: 300 (0x12C) becomes
    // 2C 01 00 00.
    for (uint32_t i = 0; i < LY_FRAME_HEADER_SIZE; ++i) header[i] = static_cast<uint8_t>(length >> (8 * i));
    return header;
}

std::vector<uint8_t> BuildFrame(std::span<const uint8_t> payload) {
    const auto header = FrameHeader(payload.size());
    std::vector<uint8_t> frame(LY_FRAME_HEADER_SIZE + payload.size());
    std::copy(header.begin(), header.end(), frame.begin());
    std::copy(payload.begin(), payload.end(), frame.begin() + LY_FRAME_HEADER_SIZE);
    return frame;
}

}  // namespace Lyra
