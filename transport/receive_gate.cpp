#include "transport/receive_gate.h"

#include <algorithm>
#include <vector>

namespace Lyra {

std::shared_ptr<ReceiveGate> ReceiveGate::Create(size_t maxBytes, size_t maxMessages) {
    return std::shared_ptr<ReceiveGate>(new ReceiveGate(maxBytes, maxMessages));
}

// A frame's bytes and its place in the gate: the buffer handed on points
// into it, and the last copy gives the place back.
struct ReceiveGate::CountedFrame final : ReleaseQueue::Item {
    CountedFrame(std::vector<unsigned char> frameBytes, std::shared_ptr<ReceiveGate> owner)
        : bytes(std::move(frameBytes)), size(bytes.size()), gate(std::move(owner)) {}

    std::vector<unsigned char> bytes;
    const size_t size;
    std::shared_ptr<ReceiveGate> gate;
};

// The gate stays alive until the frame is given back, since its queue takes
// it; the frame no longer holds it once given.
void ReceiveGate::Spend(CountedFrame* frame) noexcept {
    std::unique_ptr<CountedFrame> spent(frame);
    const std::shared_ptr<ReceiveGate> gate = std::move(spent->gate);
    gate->Release(spent->size);
    if (spent->bytes.capacity() <= kLargestReturnedFrame) gate->spent_.Give(std::move(spent));
}

std::optional<BinaryStream> ReceiveGate::Admit(std::vector<unsigned char> bytes) {
    spent_.Collect();
    const size_t size = bytes.size();
    if (!closed_.load() && !responseAwaited_.load() && messages_.load() != 0 && !Fits(size)) {
        // Held back until a good part of the bound is free again: the
        // reader then goes on with a run of frames, instead of being woken
        // for every frame that goes.
        std::unique_lock lock(mutex_);
        waitingSize_ = size;
        waiting_.store(true);
        room_.wait(lock, [&] {
            heldBack_ = !closed_.load() && !responseAwaited_.load() && messages_.load() != 0 && !Resumes(size);
            return !heldBack_;
        });
        waiting_.store(false);
    }
    if (closed_.load()) return std::nullopt;
    bytes_.fetch_add(size);
    messages_.fetch_add(1);
    const std::shared_ptr<CountedFrame> counted(new CountedFrame(std::move(bytes), shared_from_this()), &Spend);
    return BinaryStream(std::shared_ptr<std::vector<unsigned char>>(counted, &counted->bytes));
}

bool ReceiveGate::Fits(size_t size) const {
    return messages_.load() < maxMessages_ && bytes_.load() + size <= maxBytes_;
}

bool ReceiveGate::Resumes(size_t size) const {
    return messages_.load() + ResumeSlack(maxMessages_) <= maxMessages_ &&
           bytes_.load() + size + maxBytes_ / 4 <= maxBytes_;
}

void ReceiveGate::Release(size_t bytes) {
    bytes_.fetch_sub(bytes);
    messages_.fetch_sub(1);
    if (!waiting_.load()) return;
    std::lock_guard lock(mutex_);
    if (waiting_.load() && (messages_.load() == 0 || Resumes(waitingSize_))) room_.notify_all();
}

void ReceiveGate::Close() {
    // The reader admits no more; frames spent from now on go where they are.
    spent_.Away();
    closed_.store(true);
    std::lock_guard lock(mutex_);
    room_.notify_all();
}

void ReceiveGate::SetResponseAwaited(bool awaited) {
    responseAwaited_.store(awaited);
    if (!awaited) return;
    std::lock_guard lock(mutex_);
    room_.notify_all();
}

size_t ReceiveGate::PendingBytes() const { return bytes_.load(); }

size_t ReceiveGate::PendingMessages() const { return messages_.load(); }

bool ReceiveGate::HoldsReaderBack() const {
    std::lock_guard lock(mutex_);
    return heldBack_;
}

}  // namespace Lyra
