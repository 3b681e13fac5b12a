#include "transport/pending_deliveries.h"

#include <chrono>

namespace Lyra {

void PendingDeliveries::Add() {
    std::lock_guard lock(mutex_);
    ++pending_;
}

void PendingDeliveries::Done() {
    std::lock_guard lock(mutex_);
    // Notified under the lock: a waiter may destroy this as soon as it returns.
    if (--pending_ == 0) condition_.notify_all();
}

bool PendingDeliveries::WaitUntilNone(uint32_t timeoutMilliseconds) {
    std::unique_lock lock(mutex_);
    return condition_.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), [this] { return pending_ == 0; });
}

}  // namespace Lyra
