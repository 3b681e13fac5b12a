#include "objects/header_registry.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "environment/slab_blocks.h"

namespace Lyra {

namespace {

// Open addressing with linear probing. A slot holds an address, nothing, or
// the mark of an address that was removed (so probes for later ones go on).
constexpr uintptr_t kEmpty = 0;
constexpr uintptr_t kRemoved = 1;
constexpr size_t kShardCount = 64;
constexpr size_t kFirstCapacity = 64;

struct Slots {
    explicit Slots(size_t count) : mask(count - 1), slots(new std::atomic<uintptr_t>[count]) {
        for (size_t i = 0; i < count; ++i) slots[i].store(kEmpty, std::memory_order_relaxed);
    }
    size_t Capacity() const noexcept { return mask + 1; }

    const size_t mask;
    const std::unique_ptr<std::atomic<uintptr_t>[]> slots;
};

uint64_t Mix(uintptr_t address) noexcept {
    uint64_t value = static_cast<uint64_t>(address) >> 3;
    value *= 0x9E3779B97F4A7C15ull;
    return value ^ (value >> 29);
}

// Writers hold the mutex. Readers never lock: a slot changes atomically,
// and the one change that moves entries, tidying the removal marks away in
// place, runs between two steps of the sequence counter, which a reader
// checks before and after its probe. Growing copies into a new array and
// keeps the old one until the process ends, since a reader may still be on
// it; each is half the size of the next, so that costs less than the
// largest array again.
class Shard {
public:
    Shard() { current_.store(NewSlots(kFirstCapacity), std::memory_order_relaxed); }

    void Add(uintptr_t address) noexcept {
        std::lock_guard lock(mutex_);
        Slots* slots = current_.load(std::memory_order_relaxed);
        if ((live_ + 1) * 4 > slots->Capacity()) {
            slots = Rebuild(slots, slots->Capacity() * 2);
        } else if ((used_ + 1) * 2 > slots->Capacity()) {
            slots = Rebuild(slots, slots->Capacity());
        }
        for (size_t i = Mix(address) & slots->mask;; i = (i + 1) & slots->mask) {
            const uintptr_t held = slots->slots[i].load(std::memory_order_relaxed);
            if (held == kEmpty || held == kRemoved) {
                if (held == kEmpty) ++used_;
                slots->slots[i].store(address, std::memory_order_release);
                ++live_;
                return;
            }
        }
    }

    void Remove(uintptr_t address) noexcept {
        std::lock_guard lock(mutex_);
        Slots* slots = current_.load(std::memory_order_relaxed);
        for (size_t i = Mix(address) & slots->mask, n = 0; n <= slots->mask; i = (i + 1) & slots->mask, ++n) {
            const uintptr_t held = slots->slots[i].load(std::memory_order_relaxed);
            if (held == kEmpty) return;
            if (held == address) {
                slots->slots[i].store(kRemoved, std::memory_order_release);
                --live_;
                return;
            }
        }
    }

    bool Contains(uintptr_t address) const noexcept {
        for (;;) {
            const uint32_t before = sequence_.load(std::memory_order_acquire);
            if (before & 1u) continue;
            const Slots* slots = current_.load(std::memory_order_acquire);
            const bool found = Probe(*slots, address);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (sequence_.load(std::memory_order_relaxed) == before) return found;
        }
    }

private:
    static bool Probe(const Slots& slots, uintptr_t address) noexcept {
        for (size_t i = Mix(address) & slots.mask, n = 0; n <= slots.mask; i = (i + 1) & slots.mask, ++n) {
            const uintptr_t held = slots.slots[i].load(std::memory_order_acquire);
            if (held == address) return true;
            if (held == kEmpty) return false;
        }
        return false;
    }

    Slots* NewSlots(size_t capacity) {
        arrays_.push_back(std::make_unique<Slots>(capacity));
        return arrays_.back().get();
    }

    static void Insert(Slots& slots, uintptr_t address) noexcept {
        size_t i = Mix(address) & slots.mask;
        while (slots.slots[i].load(std::memory_order_relaxed) != kEmpty) i = (i + 1) & slots.mask;
        slots.slots[i].store(address, std::memory_order_relaxed);
    }

    // Every live address into an array without removal marks: a new one of
    // that capacity, or the current one again when the capacity stays.
    Slots* Rebuild(Slots* slots, size_t capacity) noexcept {
        std::vector<uintptr_t> live;
        live.reserve(live_);
        for (size_t i = 0; i < slots->Capacity(); ++i) {
            const uintptr_t held = slots->slots[i].load(std::memory_order_relaxed);
            if (held != kEmpty && held != kRemoved) live.push_back(held);
        }
        used_ = live.size();
        if (capacity != slots->Capacity()) {
            Slots* grown = NewSlots(capacity);
            for (uintptr_t address : live) Insert(*grown, address);
            current_.store(grown, std::memory_order_release);
            return grown;
        }
        sequence_.fetch_add(1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (size_t i = 0; i < slots->Capacity(); ++i) slots->slots[i].store(kEmpty, std::memory_order_relaxed);
        for (uintptr_t address : live) Insert(*slots, address);
        sequence_.fetch_add(1, std::memory_order_release);
        return slots;
    }

    std::mutex mutex_;
    std::atomic<uint32_t> sequence_{0};
    std::atomic<Slots*> current_{nullptr};
    size_t live_ = 0;
    size_t used_ = 0;
    std::vector<std::unique_ptr<Slots>> arrays_;
};

// Never destroyed: headers of static objects may outlive any static table.
std::array<Shard, kShardCount>& Shards() noexcept {
    alignas(std::array<Shard, kShardCount>) static unsigned char storage[sizeof(std::array<Shard, kShardCount>)];
    static auto* shards = new (storage) std::array<Shard, kShardCount>();
    return *shards;
}

Shard& ShardOf(uintptr_t address) noexcept { return Shards()[Mix(address) >> 58]; }

// A header in a slab block is known by its chunk's mark, any other one by
// the shards.
bool IsSlabHeader(const void* header) noexcept {
    return reinterpret_cast<uintptr_t>(header) % 8 == 0 && SlabBlocks::Holds(header);
}

}  // namespace

void RegisterHeader(const void* header) noexcept {
    if (IsSlabHeader(header)) return SlabBlocks::Mark(header);
    const auto address = reinterpret_cast<uintptr_t>(header);
    ShardOf(address).Add(address);
}

// A header that was never registered (an interaction object that handed
// out no handle) is not found without the lock. Only the header's own
// construction or first handle can have registered its address, and both
// happened before its end, so the lookup cannot miss a registration.
void UnregisterHeader(const void* header) noexcept {
    if (IsSlabHeader(header)) return SlabBlocks::Unmark(header);
    const auto address = reinterpret_cast<uintptr_t>(header);
    Shard& shard = ShardOf(address);
    if (shard.Contains(address)) shard.Remove(address);
}

// The headers lie in one object, so in one block or none.
void RegisterHeaders(const void* first, size_t count, size_t stride) noexcept {
    if (count == 0) return;
    if (IsSlabHeader(first)) return SlabBlocks::MarkEach(first, count, stride);
    for (size_t i = 0; i < count; ++i) RegisterHeader(static_cast<const char*>(first) + i * stride);
}

void UnregisterHeaders(const void* first, size_t count, size_t stride) noexcept {
    if (count == 0) return;
    if (IsSlabHeader(first)) return SlabBlocks::UnmarkEach(first, count, stride);
    for (size_t i = 0; i < count; ++i) UnregisterHeader(static_cast<const char*>(first) + i * stride);
}

bool IsRegisteredHeader(const void* header) noexcept {
    const auto address = reinterpret_cast<uintptr_t>(header);
    // The two values that mark slots are never a header's address.
    if (address <= kRemoved) return false;
    switch (SlabBlocks::MarkOf(header)) {
        case SlabBlocks::MarkState::Marked:
            return true;
        case SlabBlocks::MarkState::Unmarked:
            return false;
        case SlabBlocks::MarkState::Outside:
            break;
    }
    return ShardOf(address).Contains(address);
}

}  // namespace Lyra
