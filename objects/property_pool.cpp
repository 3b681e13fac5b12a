#include "objects/property_pool.h"

#include <algorithm>
#include <cstddef>

#include "environment/slab_blocks.h"
#include "objects/property.h"

namespace Lyra {

PropertyPool::PropertyPool(int capacity)
    : capacity_(capacity), ring_(new Property*[static_cast<size_t>(std::max(capacity, 0))]) {}

PropertyPool::~PropertyPool() {
    while (Property* property = TryTake()) DeleteRecord(property);
}

// One record at a time is what most objects take: no copy loop for it.
Property* PropertyPool::TryTake() noexcept {
    std::lock_guard lock(spinLock_);
    const int held = count_.load(std::memory_order_relaxed);
    if (held == 0) return nullptr;
    Property* const property = ring_[first_];
    if (++first_ == static_cast<size_t>(capacity_)) first_ = 0;
    count_.store(held - 1, std::memory_order_relaxed);
    AskAhead(1, held - 1);
    return property;
}

size_t PropertyPool::Take(Property** records, size_t count) noexcept {
    std::lock_guard lock(spinLock_);
    const int held = count_.load(std::memory_order_relaxed);
    const size_t taken = std::min(count, static_cast<size_t>(held));
    const auto size = static_cast<size_t>(capacity_);
    // Wrapped by hand: a division per record would cost more than the copy.
    for (size_t i = 0; i < taken; ++i) {
        records[i] = ring_[first_];
        if (++first_ == size) first_ = 0;
    }
    const int left = held - static_cast<int>(taken);
    count_.store(left, std::memory_order_relaxed);
    AskAhead(taken, left);
    return taken;
}

// Under the lock, after `taken` records went and `left` stay: the records
// that one take at a time would have asked for in as many takes, each the
// one kTakesAhead after the next, those still queued. A record taken again
// was last written where it was released, often on another core; a call
// that takes its few records at once (a snapshot's builder) finds them
// where single takes would have.
void PropertyPool::AskAhead(size_t taken, int left) noexcept {
    const auto size = static_cast<size_t>(capacity_);
    const auto ahead = static_cast<ptrdiff_t>(SlabBlocks::kTakesAhead);
    const ptrdiff_t end = std::min(ahead, ptrdiff_t{left} - 1);
    for (ptrdiff_t offset = std::max(ahead - static_cast<ptrdiff_t>(taken) + 1, ptrdiff_t{0}); offset <= end;
         ++offset) {
        size_t place = first_ + static_cast<size_t>(offset);
        if (place >= size) place -= size;
        SlabBlocks::Prefetch(ring_[place], sizeof(PooledRecord));
    }
}

bool PropertyPool::TryGiveBack(Property* property) noexcept { return GiveBack(&property, 1) == 1; }

size_t PropertyPool::GiveBack(Property* const* records, size_t count) noexcept {
    std::lock_guard lock(spinLock_);
    const int held = count_.load(std::memory_order_relaxed);
    const size_t queued = std::min(count, static_cast<size_t>(std::max(capacity_ - held, 0)));
    const auto size = static_cast<size_t>(capacity_);
    size_t end = first_ + static_cast<size_t>(held);
    if (end >= size) end -= size;
    for (size_t i = 0; i < queued; ++i) {
        ring_[end] = records[i];
        if (++end == size) end = 0;
    }
    count_.store(held + static_cast<int>(queued), std::memory_order_relaxed);
    return queued;
}

void PropertyPool::GiveBackOrDelete(Property* const* records, size_t count) noexcept {
    for (size_t i = GiveBack(records, count); i < count; ++i) DeleteRecord(records[i]);
}

}  // namespace Lyra
