// Cuts the bytes of a pipe, as they arrive, into frame payloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Lyra {

using FramePayload = std::vector<uint8_t>;

class FrameSplitter {
public:
    enum class Result {
        Ok,
        // The peer announced a payload above kMaxFramePayloadSize. The
        // stream cannot be resynchronised: the caller drops the connection.
        // Every later Feed fails the same way and buffers nothing.
        FrameTooLarge,
    };

    // Appends every payload that the new bytes complete to `frames`, in
    // order, also those before an oversized announcement. An empty payload
    // is delivered only once at least one more byte follows its header: a
    // lone empty header at the end stays held.
    [[nodiscard]] Result Feed(std::span<const uint8_t> bytes, std::vector<FramePayload>& frames);

    // Bytes held for the frame that is not complete yet.
    size_t PendingSize() const { return pending_.size(); }

private:
    // The count of leading bytes that formed whole frames; stops at an
    // oversized announcement and marks the splitter.
    size_t TakeFrames(std::span<const uint8_t> bytes, std::vector<FramePayload>& frames);
    // Whether the held bytes are one complete frame and nothing more.
    bool HoldsOneWholeFrame() const;

    // Only ever the start of one frame, so appending to it and dropping
    // its head after a frame completes cost no more than the bytes fed.
    std::vector<uint8_t> pending_;
    bool tooLarge_ = false;
};

}  // namespace Lyra
