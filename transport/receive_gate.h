// A bound on what a pipe's reader has taken in and the library has not yet
// handled. The reader admits each frame before handing it on and waits
// while the bound is reached, so a slow application makes the engine's
// writes wait in the pipe instead of growing the process. A frame counts
// until the last holder of its buffer lets it go: the handler, the queues
// of the dispatchers, or a store that replaces it with a newer one.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

#include "objects/binary_stream.h"

namespace Lyra {

// Far above what the engine sends in a burst; only an application that
// stops handling reaches them.
inline constexpr size_t LY_RECEIVE_BOUND_BYTES = size_t{64} << 20;
inline constexpr size_t LY_RECEIVE_BOUND_MESSAGES = 10000;

class ReceiveGate : public std::enable_shared_from_this<ReceiveGate> {
public:
    static std::shared_ptr<ReceiveGate> Create(size_t maxBytes = LY_RECEIVE_BOUND_BYTES,
                                               size_t maxMessages = LY_RECEIVE_BOUND_MESSAGES);

    // Waits for room, then returns the frame with a buffer that gives its
    // room back when the last copy goes. A frame larger than the whole bound
    // is let in alone. Empty once the gate is closed.
    std::optional<BinaryStream> Admit(const BinaryStream& frame);
    // Wakes a waiting reader for good; frames already admitted still count
    // until they go.
    void Close();

    size_t PendingBytes() const;
    size_t PendingMessages() const;

private:
    ReceiveGate(size_t maxBytes, size_t maxMessages) : maxBytes_(maxBytes), maxMessages_(maxMessages) {}
    void Release(size_t bytes);
    // Whether a held-back reader may go on with a frame of the size.
    bool ResumesLocked(size_t size) const;

    const size_t maxBytes_;
    const size_t maxMessages_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    size_t bytes_ = 0;
    size_t messages_ = 0;
    bool closed_ = false;
    // The reader held back, and the size of the frame it holds.
    bool waiting_ = false;
    size_t waitingSize_ = 0;
};

}  // namespace Lyra
