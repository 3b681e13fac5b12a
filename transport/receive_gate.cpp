#include "transport/receive_gate.h"

#include <algorithm>
#include <vector>

namespace Lyra {

std::shared_ptr<ReceiveGate> ReceiveGate::Create(size_t maxBytes, size_t maxMessages) {
    return std::shared_ptr<ReceiveGate>(new ReceiveGate(maxBytes, maxMessages));
}

std::optional<BinaryStream> ReceiveGate::Admit(const BinaryStream& frame) {
    const size_t size = frame.buffer ? frame.buffer->size() : 0;
    {
        std::unique_lock lock(mutex_);
        const bool fits = messages_ < maxMessages_ && bytes_ + size <= maxBytes_;
        if (!closed_ && messages_ != 0 && !fits) {
            // Held back until a good part of the bound is free again: the
            // reader then goes on with a run of frames, instead of being
            // woken for every frame that goes.
            waitingSize_ = size;
            waiting_ = true;
            room_.wait(lock, [&] { return closed_ || messages_ == 0 || ResumesLocked(size); });
            waiting_ = false;
        }
        if (closed_) return std::nullopt;
        bytes_ += size;
        ++messages_;
    }
    // The counted buffer keeps the frame's own and gives the room back when
    // its last copy goes, wherever that is.
    std::shared_ptr<std::vector<unsigned char>> original = frame.buffer;
    std::shared_ptr<std::vector<unsigned char>> counted(
        original.get(), [original, gate = shared_from_this(), size](std::vector<unsigned char>*) mutable {
            original.reset();
            gate->Release(size);
        });
    BinaryStream admitted(counted);
    admitted.position = frame.position;
    return admitted;
}

bool ReceiveGate::ResumesLocked(size_t size) const {
    const size_t messageSlack = std::max<size_t>(1, maxMessages_ / 4);
    return messages_ + messageSlack <= maxMessages_ && bytes_ + size + maxBytes_ / 4 <= maxBytes_;
}

void ReceiveGate::Release(size_t bytes) {
    std::lock_guard lock(mutex_);
    bytes_ -= bytes;
    --messages_;
    if (waiting_ && (messages_ == 0 || ResumesLocked(waitingSize_))) room_.notify_all();
}

void ReceiveGate::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    room_.notify_all();
}

size_t ReceiveGate::PendingBytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

size_t ReceiveGate::PendingMessages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

}  // namespace Lyra
