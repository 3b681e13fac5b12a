/*
 * Recycles property records through a lock-free queue whose length an atomic counter bounds.
 */
#include "objects/property_pool.h"

#include "objects/property.h"

namespace Lyra {

PropertyPool::~PropertyPool() {
    while (Property* property = TryTake()) delete property;
}

Property* PropertyPool::TryTake() noexcept {
    Property* property = nullptr;
    if (!queue_.try_dequeue(property)) return nullptr;
    // Lowered only after the pop, so the count never understates the queue.
    count_.fetch_sub(1, std::memory_order_relaxed);
    return property;
}

bool PropertyPool::TryGiveBack(Property* property) noexcept {
    int count = count_.load(std::memory_order_relaxed);
    // A failed exchange reloads count, so fullness is tested again on each round.
    do {
        if (count >= capacity_) return false;
    } while (!count_.compare_exchange_weak(count, count + 1, std::memory_order_relaxed));
    if (queue_.enqueue(property)) return true;
    // Gives the reserved slot back when the push fails.
    count_.fetch_sub(1, std::memory_order_relaxed);
    return false;
}

}  // namespace Lyra
