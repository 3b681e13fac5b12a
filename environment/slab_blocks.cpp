#include "environment/slab_blocks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "environment/thread_spin.h"

namespace Lyra {
namespace {

// A chunk starts with one mark bit per eight bytes of it; its blocks follow.
constexpr size_t kChunkBytes = size_t{64} << 10;
// Chunks are cut from regions of this many. The allocator keeps its own
// header in front of each block it gives out, and in front of a block
// aligned to its size that header takes a page of its own: a page for each
// chunk made alone, which was a sixteenth more than the chunk itself. The
// chunks of a region not yet cut take no memory but their addresses.
constexpr size_t kChunksPerRegion = 16;
constexpr size_t kMarkWords = kChunkBytes / 8 / 64;

struct ChunkMarks {
    std::atomic<uint64_t> words[kMarkWords];
};
constexpr size_t kFirstBlock = sizeof(ChunkMarks);
static_assert(kFirstBlock % SlabBlocks::kGrain == 0, "blocks start on the grain");

uintptr_t ChunkOf(const void* address) noexcept {
    return reinterpret_cast<uintptr_t>(address) & ~uintptr_t{kChunkBytes - 1};
}

ChunkMarks& MarksOf(uintptr_t chunk) noexcept { return *reinterpret_cast<ChunkMarks*>(chunk); }

// The chunks made so far. Chunks are never removed, so readers need no
// lock: a slot changes once, from empty to its chunk, and a grown table
// is complete before it is published. Old tables stay, since a reader may
// still be on one; each is half the size of the next.
class ChunkTable {
public:
    // Empty until the first chunk comes, so that it needs no constructor code.
    constexpr ChunkTable() noexcept = default;

    // 0 marks an empty slot, and is no chunk.
    bool Contains(uintptr_t chunk) const noexcept {
        const Slots* slots = current_.load(std::memory_order_acquire);
        if (slots == nullptr || chunk == 0) return false;
        for (size_t i = Mix(chunk) & slots->mask;; i = (i + 1) & slots->mask) {
            const uintptr_t held = slots->slots[i].load(std::memory_order_acquire);
            if (held == chunk) return true;
            if (held == 0) return false;
        }
    }

    void Add(uintptr_t chunk) {
        std::lock_guard lock(spinLock_);
        Slots* slots = current_.load(std::memory_order_relaxed);
        if (slots == nullptr) {
            slots = NewSlots(kFirstCapacity);
            current_.store(slots, std::memory_order_release);
        }
        if ((count_ + 1) * 2 > slots->mask + 1) {
            Slots* grown = NewSlots((slots->mask + 1) * 2);
            for (size_t i = 0; i <= slots->mask; ++i) {
                const uintptr_t held = slots->slots[i].load(std::memory_order_relaxed);
                if (held != 0) Insert(*grown, held);
            }
            current_.store(grown, std::memory_order_release);
            slots = grown;
        }
        Insert(*slots, chunk);
        ++count_;
    }

private:
    static constexpr size_t kFirstCapacity = 256;

    struct Slots {
        explicit Slots(size_t capacity) : mask(capacity - 1), slots(new std::atomic<uintptr_t>[capacity]) {
            for (size_t i = 0; i < capacity; ++i) slots[i].store(0, std::memory_order_relaxed);
        }
        const size_t mask;
        const std::unique_ptr<std::atomic<uintptr_t>[]> slots;
    };

    static size_t Mix(uintptr_t chunk) noexcept {
        const uint64_t value = (static_cast<uint64_t>(chunk) >> 16) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(value >> 32);
    }
    static void Insert(Slots& slots, uintptr_t chunk) noexcept {
        size_t i = Mix(chunk) & slots.mask;
        while (slots.slots[i].load(std::memory_order_relaxed) != 0) i = (i + 1) & slots.mask;
        slots.slots[i].store(chunk, std::memory_order_release);
    }
    Slots* NewSlots(size_t capacity) {
        tables_.push_back(std::make_unique<Slots>(capacity));
        return tables_.back().get();
    }

    // A spin lock, which unlike a mutex is made without constructor code
    // everywhere; a chunk is added seldom and quickly.
    SpinLock spinLock_;
    std::atomic<Slots*> current_{nullptr};
    size_t count_ = 0;
    std::vector<std::unique_ptr<Slots>> tables_;
};

// The free blocks of one size and the chunk that new ones are carved from.
// The free ones are held as pointers only, so the lock is held for copies
// and never for a walk through cold blocks. They are handed out oldest
// first: a block just given back is still in the cache of the thread that
// gave it back, which goes on ending the objects beside it and clearing
// their marks, in the same lines. A thread building while another ends
// what it built before then takes blocks that have left the other's cache,
// instead of pulling over each block, and each mark word, as it is given
// back.
struct SizeStore {
    SpinLock spinLock;
    // The free ones are those from `oldest` on.
    std::vector<void*> free;
    size_t oldest = 0;
    char* next = nullptr;
    char* end = nullptr;
};

// The rest of the latest region, from which each size takes its chunks.
struct ChunkSource {
    SpinLock spinLock;
    char* next = nullptr;
    char* end = nullptr;
};

struct Slabs {
    ChunkTable chunks;
    ChunkSource source;
    std::array<SizeStore, SlabBlocks::kClasses> stores;
};

// Made before any code runs and never destroyed: blocks of static objects
// may be made before, and end after, any static table.
union SlabsStorage {
    constexpr SlabsStorage() : slabs() {}
    ~SlabsStorage() {}
    Slabs slabs;
};
constinit SlabsStorage g_storage;

Slabs& TheSlabs() noexcept { return g_storage.slabs; }

size_t BlockSize(size_t sizeClass) noexcept { return (sizeClass + 1) * SlabBlocks::kGrain; }

// Under the store's lock; the source's lock is only ever taken inside it.
// A region that is never used up is never given back: chunks stay for the
// rest of the process anyway.
char* NewChunk(Slabs& slabs) {
    ChunkSource& source = slabs.source;
    std::lock_guard lock(source.spinLock);
    if (source.next == source.end) {
        constexpr size_t kRegionBytes = kChunkBytes * kChunksPerRegion;
        source.next = static_cast<char*>(::operator new (kRegionBytes, std::align_val_t{kChunkBytes}));
        source.end = source.next + kRegionBytes;
    }
    char* chunk = source.next;
    for (auto& word : reinterpret_cast<ChunkMarks*>(chunk)->words) word.store(0, std::memory_order_relaxed);
    slabs.chunks.Add(reinterpret_cast<uintptr_t>(chunk));
    source.next += kChunkBytes;
    return chunk;
}

// Under the store's lock. A new chunk's marks start clear; its blocks are
// touched only as they are carved, so memory grows with the blocks made.
void* Carve(Slabs& slabs, SizeStore& store, size_t blockSize) {
    if (static_cast<size_t>(store.end - store.next) < blockSize) {
        char* chunk = NewChunk(slabs);
        store.next = chunk + kFirstBlock;
        store.end = chunk + kChunkBytes;
    }
    void* block = store.next;
    store.next += blockSize;
    return block;
}

// Freeing must not throw; a store that cannot grow keeps the block from
// being reused instead.
void GiveBackLocked(SizeStore& store, void* const* blocks, size_t count) noexcept {
    try {
        store.free.insert(store.free.end(), blocks, blocks + count);
    } catch (...) {
    }
}

// Under the store's lock: `count` blocks, the free ones first, and the one
// kTakesAhead takes after the next is asked for. The taken part of the list is
// dropped once it is half of it or more, which moves each pointer at most
// once more.
void TakeLocked(Slabs& slabs, SizeStore& store, size_t blockSize, void** blocks, size_t count) {
    const auto oldest = store.free.begin() + static_cast<std::ptrdiff_t>(store.oldest);
    const size_t reused = std::min(count, static_cast<size_t>(store.free.end() - oldest));
    std::copy(oldest, oldest + static_cast<std::ptrdiff_t>(reused), blocks);
    store.oldest += reused;
    if (store.oldest + SlabBlocks::kTakesAhead < store.free.size()) {
        SlabBlocks::Prefetch(store.free[store.oldest + SlabBlocks::kTakesAhead], blockSize);
    }
    if (store.oldest * 2 >= store.free.size()) {
        store.free.erase(store.free.begin(), store.free.begin() + static_cast<std::ptrdiff_t>(store.oldest));
        store.oldest = 0;
    }
    for (size_t taken = reused; taken < count; ++taken) {
        try {
            blocks[taken] = Carve(slabs, store, blockSize);
        } catch (...) {
            GiveBackLocked(store, blocks, taken);
            throw;
        }
    }
}

// The marks of a block go with it, whatever its owner did.
void ClearMarks(void* block, size_t blockSize) noexcept {
    const uintptr_t chunk = ChunkOf(block);
    const size_t first = (reinterpret_cast<uintptr_t>(block) - chunk) / 8;
    const size_t last = first + blockSize / 8 - 1;
    ChunkMarks& marks = MarksOf(chunk);
    for (size_t word = first / 64; word <= last / 64; ++word) {
        const size_t from = word == first / 64 ? first % 64 : 0;
        const size_t to = word == last / 64 ? last % 64 : 63;
        const uint64_t covered = (to == 63 ? ~uint64_t{0} : (uint64_t{2} << to) - 1) & ~((uint64_t{1} << from) - 1);
        if ((marks.words[word].load(std::memory_order_relaxed) & covered) != 0) {
            marks.words[word].fetch_and(~covered, std::memory_order_release);
        }
    }
}

}  // namespace

void* SlabBlocks::Allocate(size_t size) {
    const size_t sizeClass = ClassOf(size);
    Slabs& slabs = TheSlabs();
    SizeStore& store = slabs.stores[sizeClass];
    ThreadCache* const cache = sizeClass < kCachedClasses ? ThreadCache::Innermost() : nullptr;
    if (cache == nullptr) {
        void* block = nullptr;
        std::lock_guard lock(store.spinLock);
        TakeLocked(slabs, store, BlockSize(sizeClass), &block, 1);
        return block;
    }
    uint32_t& count = cache->counts_[sizeClass];
    if (count == 0) {
        std::lock_guard lock(store.spinLock);
        TakeLocked(slabs, store, BlockSize(sizeClass), cache->kept_[sizeClass], ThreadCache::kKept / 2);
        count = ThreadCache::kKept / 2;
    }
    return cache->kept_[sizeClass][--count];
}

void SlabBlocks::Free(void* block, size_t size) noexcept {
    if (block == nullptr) return;
    const size_t sizeClass = ClassOf(size);
    ClearMarks(block, BlockSize(sizeClass));
    SizeStore& store = TheSlabs().stores[sizeClass];
    ThreadCache* const cache = sizeClass < kCachedClasses ? ThreadCache::Innermost() : nullptr;
    if (cache == nullptr) {
        std::lock_guard lock(store.spinLock);
        GiveBackLocked(store, &block, 1);
        return;
    }
    uint32_t& count = cache->counts_[sizeClass];
    if (count == ThreadCache::kKept) {
        constexpr uint32_t kStaying = ThreadCache::kKept / 2;
        std::lock_guard lock(store.spinLock);
        GiveBackLocked(store, cache->kept_[sizeClass] + kStaying, count - kStaying);
        count = kStaying;
    }
    cache->kept_[sizeClass][count++] = block;
}

SlabBlocks::ThreadCache::ThreadCache() noexcept = default;

SlabBlocks::ThreadCache::~ThreadCache() {
    Slabs& slabs = TheSlabs();
    for (size_t sizeClass = 0; sizeClass < kCachedClasses; ++sizeClass) {
        if (counts_[sizeClass] == 0) continue;
        SizeStore& store = slabs.stores[sizeClass];
        std::lock_guard lock(store.spinLock);
        GiveBackLocked(store, kept_[sizeClass], counts_[sizeClass]);
    }
}

namespace {

std::atomic<uint64_t>& MarkWordOf(const void* address, uint64_t& bit) noexcept {
    const uintptr_t chunk = ChunkOf(address);
    const size_t index = (reinterpret_cast<uintptr_t>(address) - chunk) / 8;
    bit = uint64_t{1} << (index % 64);
    return MarksOf(chunk).words[index / 64];
}

// The bits of the addresses gathered word by word, each word changed once.
template <class Change>
void ChangeEach(const void* first, size_t count, size_t stride, Change change) noexcept {
    const uintptr_t chunk = ChunkOf(first);
    ChunkMarks& marks = MarksOf(chunk);
    const size_t step = stride / 8;
    size_t index = (reinterpret_cast<uintptr_t>(first) - chunk) / 8;
    size_t word = index / 64;
    uint64_t bits = 0;
    for (size_t i = 0; i < count; ++i, index += step) {
        if (index / 64 != word) {
            change(marks.words[word], bits);
            word = index / 64;
            bits = 0;
        }
        bits |= uint64_t{1} << (index % 64);
    }
    if (bits != 0) change(marks.words[word], bits);
}

}  // namespace

bool SlabBlocks::Holds(const void* address) noexcept { return TheSlabs().chunks.Contains(ChunkOf(address)); }

SlabBlocks::MarkState SlabBlocks::MarkOf(const void* address) noexcept {
    if (reinterpret_cast<uintptr_t>(address) % 8 != 0 || !Holds(address)) return MarkState::Outside;
    uint64_t bit = 0;
    return (MarkWordOf(address, bit).load(std::memory_order_acquire) & bit) != 0 ? MarkState::Marked
                                                                                 : MarkState::Unmarked;
}

void SlabBlocks::Mark(const void* address) noexcept {
    uint64_t bit = 0;
    MarkWordOf(address, bit).fetch_or(bit, std::memory_order_release);
}

void SlabBlocks::Unmark(const void* address) noexcept {
    uint64_t bit = 0;
    MarkWordOf(address, bit).fetch_and(~bit, std::memory_order_release);
}

void SlabBlocks::MarkEach(const void* first, size_t count, size_t stride) noexcept {
    ChangeEach(first, count, stride,
               [](std::atomic<uint64_t>& word, uint64_t bits) { word.fetch_or(bits, std::memory_order_release); });
}

void SlabBlocks::UnmarkEach(const void* first, size_t count, size_t stride) noexcept {
    ChangeEach(first, count, stride,
               [](std::atomic<uint64_t>& word, uint64_t bits) { word.fetch_and(~bits, std::memory_order_release); });
}

bool SlabBlocks::IsMarked(const void* address) noexcept { return MarkOf(address) == MarkState::Marked; }

}  // namespace Lyra
