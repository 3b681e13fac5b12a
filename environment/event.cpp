#include "environment/event.h"

#include <chrono>

#include "environment/hand_off_tuning.h"

namespace Lyra {

void Event::Set() {
    std::lock_guard lock(mutex_);
    signaled_ = true;
    // Notified under the lock: a waiter may destroy the event as soon as it
    // returns.
    Notify();
}

void Event::SetOwned() {
    if constexpr (!kTunedWake) return Set();
    {
        std::lock_guard lock(mutex_);
        signaled_ = true;
    }
    Notify();
}

// A manual-reset event releases everyone already waiting.
void Event::Notify() {
    if (autoReset_) {
        condition_.notify_one();
    } else {
        condition_.notify_all();
    }
}

void Event::Reset() {
    std::lock_guard lock(mutex_);
    signaled_ = false;
}

void Event::Wait() {
    std::unique_lock lock(mutex_);
    condition_.wait(lock, [this] { return signaled_; });
    if (autoReset_) signaled_ = false;
}

bool Event::Wait(uint32_t timeoutMilliseconds) {
    std::unique_lock lock(mutex_);
    if (!condition_.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), [this] { return signaled_; })) {
        return false;
    }
    if (autoReset_) signaled_ = false;
    return true;
}

}  // namespace Lyra
