/*
 * Copies a payload behind its length header into a single buffer, refusing sizes the header cannot
 * express.
 */
#include "transport/frame_writer.h"

#include <limits>
#include <stdexcept>

#include "transport/frame_format.h"

namespace Lyra {

std::vector<uint8_t> BuildFrame(std::span<const uint8_t> payload) {
    if (payload.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("frame payload too large");
    const auto length = static_cast<uint32_t>(payload.size());
    std::vector<uint8_t> frame;
    frame.reserve(LY_FRAME_HEADER_SIZE + payload.size());
    // Lowest byte first, whatever the machine's byte order: a payload of 261 bytes starts 05 01 00
    // 00.
    for (uint32_t shift = 0; shift < 32; shift += 8) frame.push_back(static_cast<uint8_t>(length >> shift));
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

}  // namespace Lyra
