#include "transport/frame_splitter.h"

#include <utility>

#include "transport/frame_format.h"

namespace Lyra {
namespace {

// Lowest byte first: 05 01 00 00 gives 5 + 256 = 261. The top byte is widened before its shift, as
// from 128 up it would reach an int's sign bit.
uint32_t ReadLength(const uint8_t* header) {
    return header[0] | (header[1] << 8) | (header[2] << 16) | (static_cast<uint32_t>(header[3]) << 24);
}

}  // namespace

FrameSplitter::Result FrameSplitter::Feed(std::span<const uint8_t> bytes, std::vector<FramePayload>& frames) {
    if (tooLarge_) return Result::FrameTooLarge;
    if (pending_.empty()) {
        // The common case: frames are cut straight from the new bytes and
        // only an unfinished tail is kept.
        const size_t taken = TakeFrames(bytes, frames);
        if (!tooLarge_) pending_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(taken), bytes.end());
    } else {
        pending_.insert(pending_.end(), bytes.begin(), bytes.end());
        if (HoldsOneWholeFrame()) {
            // As a large frame gathered over many reads does: the buffer
            // itself becomes the payload, without a second copy of it.
            FramePayload payload = std::exchange(pending_, {});
            payload.erase(payload.begin(), payload.begin() + LY_FRAME_HEADER_SIZE);
            frames.push_back(std::move(payload));
            return Result::Ok;
        }
        const size_t taken = TakeFrames(pending_, frames);
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken));
    }
    if (!tooLarge_) return Result::Ok;
    pending_ = {};
    return Result::FrameTooLarge;
}

bool FrameSplitter::HoldsOneWholeFrame() const {
    if (pending_.size() < LY_FRAME_HEADER_SIZE) return false;
    const uint32_t length = ReadLength(pending_.data());
    return length <= kMaxFramePayloadSize && pending_.size() - LY_FRAME_HEADER_SIZE == length;
}

size_t FrameSplitter::TakeFrames(std::span<const uint8_t> bytes, std::vector<FramePayload>& frames) {
    size_t taken = 0;
    while (bytes.size() - taken >= LY_FRAME_HEADER_SIZE) {
        const uint32_t length = ReadLength(bytes.data() + taken);
        if (length > kMaxFramePayloadSize) {
            tooLarge_ = true;
            return taken;
        }
        const size_t following = bytes.size() - taken - LY_FRAME_HEADER_SIZE;
        // An empty frame is taken only once a byte follows its header.
        if (following < length || following == 0) break;
        const auto payload = bytes.subspan(taken + LY_FRAME_HEADER_SIZE, length);
        frames.emplace_back(payload.begin(), payload.end());
        taken += LY_FRAME_HEADER_SIZE + length;
    }
    return taken;
}

}  // namespace Lyra
