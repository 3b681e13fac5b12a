// A bound on what a pipe's reader has taken in and the library has not yet
// handled. The reader admits each frame before handing it on and waits
// while the bound is reached, so a slow application makes the engine's
// writes wait in the pipe instead of growing the process. A frame counts
// until the last holder of its buffer lets it go: the handler, the queues
// of the dispatchers, or a store that replaces it with a newer one.
//
// While a response is awaited the reader is let past the bound: the
// response, or the end of the connection that fails its request, may lie
// behind frames the application has not handled, and the application may
// be waiting for that very response before it handles them. What the
// reader takes in meanwhile is what the engine sent before it answered;
// it is kept in order and still counts, so the reader waits again once
// nothing is awaited.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "environment/memory_policy.h"
#include "environment/release_queue.h"
#include "objects/binary_stream.h"

namespace Lyra {

// Far above what the engine sends in a burst; only an application that
// stops handling reaches them.
inline constexpr size_t kReceiveBoundBytes = size_t{64} << 20;
inline constexpr size_t kReceiveBoundMessages = 10000;

class ReceiveGate : public std::enable_shared_from_this<ReceiveGate> {
public:
    static std::shared_ptr<ReceiveGate> Create(size_t maxBytes = kReceiveBoundBytes,
                                               size_t maxMessages = kReceiveBoundMessages);

    // Waits for room, then returns the frame's bytes in a buffer that gives
    // its room back when the last copy goes. A frame larger than the whole
    // bound is let in alone. Empty once the gate is closed. One reader
    // admits; any thread may let frames go.
    std::optional<BinaryStream> Admit(std::vector<unsigned char> bytes);
    // Wakes a waiting reader for good; frames already admitted still count
    // until they go.
    void Close();
    // From any thread; a waiting reader goes on at once when set.
    void SetResponseAwaited(bool awaited);

    size_t PendingBytes() const;
    size_t PendingMessages() const;
    // Whether the reader found no room and sleeps until it is given.
    bool HoldsReaderBack() const;

private:
    struct CountedFrame;

    ReceiveGate(size_t maxBytes, size_t maxMessages)
        : maxBytes_(maxBytes), maxMessages_(maxMessages), spent_(kSpentFramesHeld + ResumeSlack(maxMessages)) {
        spent_.Back();
    }
    // How many frames must go before a held-back reader goes on.
    static size_t ResumeSlack(size_t maxMessages) { return std::max<size_t>(1, maxMessages / 4); }
    static void Spend(CountedFrame* frame) noexcept;
    void Release(size_t bytes);
    bool Fits(size_t size) const;
    // Whether a held-back reader may go on with a frame of the size.
    bool Resumes(size_t size) const;

    const size_t maxBytes_;
    const size_t maxMessages_;
    // The counts change with every frame, on the reader and on whichever
    // thread lets the frame go; the lock is taken only to hold the reader
    // back and to wake it.
    std::atomic<size_t> bytes_{0};
    std::atomic<size_t> messages_{0};
    std::atomic<bool> closed_{false};
    std::atomic<bool> responseAwaited_{false};
    // Raised, under the lock, before the held-back reader's last look at
    // the counts; a release that finds it raised wakes the reader.
    std::atomic<bool> waiting_{false};
    mutable std::mutex mutex_;
    std::condition_variable room_;
    // The size of the frame the held-back reader holds; under the lock.
    size_t waitingSize_ = 0;
    // Whether the reader's last look found no room; under the lock.
    bool heldBack_ = false;
    // Spent frames go back to the reader, which made them, and are let go
    // on it as it admits the next: freed on another thread, each would take
    // the lock of the reader's heap arena while the reader allocates. While
    // the bound holds the reader back, the frames it waits for are spent
    // with no admission between: the queue holds them too.
    ReleaseQueue spent_;
};

}  // namespace Lyra
