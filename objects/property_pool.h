// A context's free property records, shared by all its threads. Records
// come back in the order they were given back, so a released record is
// reused as late as possible and a handle kept from its last owner stays
// refused for long.
//
// A ring under a spin lock rather than a lock-free queue: a take from the
// ring is 35 instructions where moodycamel::ConcurrentQueue's is 123 (it
// looks for the fullest of the threads' sub-queues first), and building a
// snapshot of 1000 interactors, which takes a record for every property it
// makes, costs 6 % more instructions and 12 % more time with the queue
// (docs/design.md).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "environment/memory_policy.h"
#include "environment/thread_spin.h"

namespace Lyra {

struct Property;

class PropertyPool {
public:
    explicit PropertyPool(int capacity = LY_PROPERTY_POOL_CAPACITY);
    // Deletes the records still queued.
    ~PropertyPool();
    PropertyPool(const PropertyPool&) = delete;
    PropertyPool& operator=(const PropertyPool&) = delete;

    // A queued record, or NULL when none is left.
    Property* TryTake() noexcept;
    // Up to `count` queued records under one lock; returns how many.
    size_t Take(Property** records, size_t count) noexcept;
    // Queues the record unless the pool is full; the caller keeps it on false.
    bool TryGiveBack(Property* property) noexcept;
    // Queues the first records of the array, as many as fit, under one lock;
    // the caller keeps the others. Returns how many were queued.
    size_t GiveBack(Property* const* records, size_t count) noexcept;
    // Queues what fits, as GiveBack does, and deletes the others.
    void GiveBackOrDelete(Property* const* records, size_t count) noexcept;

    int GetCount() const noexcept { return count_.load(std::memory_order_relaxed); }
    int GetCapacity() const noexcept { return capacity_; }

private:
    void AskAhead(size_t taken, int left) noexcept;

    const int capacity_;
    SpinLock spinLock_;
    // A ring of the queued records: taking and giving back move pointers
    // only, and never touch a record another thread may have freed last,
    // so the lock is held for a copy instead of a walk of cold records.
    std::unique_ptr<Property*[]> ring_;
    size_t first_ = 0;
    // Written under the spin lock, read without it.
    std::atomic<int> count_{0};
};

}  // namespace Lyra
