// A context's free property records, shared lock-free by all its threads.
#pragma once

#include <concurrentqueue/concurrentqueue.h>

#include <atomic>

namespace Lyra {

struct Property;

inline constexpr int LY_PROPERTY_POOL_CAPACITY = 20000;

class PropertyPool {
public:
    explicit PropertyPool(int capacity = LY_PROPERTY_POOL_CAPACITY) noexcept : capacity_(capacity) {}
    // Deletes the records still queued.
    ~PropertyPool();
    PropertyPool(const PropertyPool&) = delete;
    PropertyPool& operator=(const PropertyPool&) = delete;

    // A queued record, or NULL when none is left.
    Property* TryTake() noexcept;
    // Queues the record unless the pool is full; the caller keeps it on false.
    bool TryGiveBack(Property* property) noexcept;

    int GetCount() const noexcept { return count_.load(std::memory_order_relaxed); }
    int GetCapacity() const noexcept { return capacity_; }

private:
    const int capacity_;
    // Never below the number of queued records: a slot is reserved before
    // its push, so the queue never exceeds the capacity.
    std::atomic<int> count_{0};
    moodycamel::ConcurrentQueue<Property*> queue_;
};

}  // namespace Lyra
