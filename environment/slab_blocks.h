// Blocks for the records and objects that the library makes by the
// thousand and whose addresses the application holds as handles: property
// records and interaction objects. They are carved in sizes of a grain
// from aligned chunks that stay for the rest of the process, so that
// making one costs a pointer taken from a list, blocks made together lie
// together, and the headers in them are known to handle checks by one bit
// each in their chunk's own table, with nothing to hash and nothing per
// header elsewhere.
//
// Any thread may make and end blocks. A thread that keeps a cache (the
// library's threads, around their bodies) gives blocks back and takes them
// a batch at a time; any other thread takes its size's lock once a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "environment/memory_policy.h"
#include "environment/thread_innermost.h"

namespace Lyra {

class SlabBlocks {
public:
    static constexpr size_t kGrain = 8;
    static constexpr size_t kLargestBlock = 1024;
    static constexpr size_t kClasses = kLargestBlock / kGrain;
    // A thread's cache keeps blocks of up to this size: the larger ones (an
    // interactor, with its built-in properties inside) are made one at a
    // time, and a cache of them would double the cache on every stack.
    static constexpr size_t kLargestCached = 512;
    static constexpr size_t kCachedClasses = kLargestCached / kGrain;

    // A block of at least `size` bytes, aligned to the grain; `size` must be
    // from 1 to kLargestBlock. Throws std::bad_alloc.
    static void* Allocate(size_t size);
    // With the size it was made for.
    static void Free(void* block, size_t size) noexcept;

    // Whether the address lies in a chunk: then the bit calls below tell
    // about it, and it may be read.
    static bool Holds(const void* address) noexcept;
    // An eight-byte aligned address in a chunk is marked known, or not; it
    // is known from its mark to its unmark. Blocks are unmarked when made.
    static void Mark(const void* address) noexcept;
    static void Unmark(const void* address) noexcept;
    // The same for `count` addresses `stride` bytes apart (a multiple of
    // eight) inside one block, one atomic step for each mark word they
    // meet: an interactor's eleven built-in properties meet one or two.
    static void MarkEach(const void* first, size_t count, size_t stride) noexcept;
    static void UnmarkEach(const void* first, size_t count, size_t stride) noexcept;
    static bool IsMarked(const void* address) noexcept;
    // Both questions at once, for the handle checks: outside a chunk (or not
    // eight-byte aligned), or in one and marked or not.
    enum class MarkState { Outside, Unmarked, Marked };
    static MarkState MarkOf(const void* address) noexcept;

    // The blocks a thread keeps while it lives on the thread's stack. At its
    // end every block it keeps goes back to the shared stores.
    class ThreadCache : public ThreadInnermost<ThreadCache> {
    public:
        // The kept blocks need no clearing: only the counts are read.
        ThreadCache() noexcept;
        ~ThreadCache();

    private:
        friend class SlabBlocks;
        static constexpr uint32_t kKept = kSlabBlocksKeptPerClass;

        void* kept_[kCachedClasses][kKept];
        uint32_t counts_[kCachedClasses] = {};
    };

    static size_t ClassOf(size_t size) noexcept { return (size - 1) / kGrain; }

    // Asks for the lines of a block that is to be made soon, to be written:
    // a block taken again was last written by the thread that ended it,
    // often on another core, and the misses are then over by the time the
    // block is made, every line of it (an interactor's takes seven). Any
    // address will do; nothing is read.
    static void Prefetch(const void* block, size_t size) noexcept { PrefetchLines<kToWrite>(block, size); }
    // How many takes ahead a store of blocks or records asks for the one it
    // will hand out: the one right after, asked for at the take before it,
    // was often not there yet when a record's size is taken several times
    // for each object made, and three ahead still too few for the records
    // a context's pool hands out, most of them last written where another
    // thread ended the snapshot before.
    static constexpr size_t kTakesAhead = 8;
    // The same, for objects that are to be read soon, as the writer of a
    // snapshot asks for the trees ahead of the one it writes.
    static void PrefetchToRead(const void* block, size_t size) noexcept { PrefetchLines<!kToWrite>(block, size); }

private:
    static constexpr size_t kLine = 64;
    static constexpr bool kToWrite = true;

    template <bool toWrite>
    static void PrefetchLine(const char* line) noexcept {
#if defined(__x86_64__) || defined(__i386__)
        // The compiler asks for a line to be read unless told the processor
        // knows the write form, and the line then comes shared: a block
        // last written on another core is pulled over a second time at the
        // first write. Processors without the write form take it as a no-op.
        if constexpr (toWrite) {
            asm volatile("prefetchw %0" : : "m"(*line));
            return;
        }
#endif
        __builtin_prefetch(line, toWrite, 3);
    }

    template <bool toWrite>
    static void PrefetchLines(const void* block, size_t size) noexcept {
        if (size == 0) return;
        const auto* first = static_cast<const char*>(block);
        for (size_t offset = 0; offset < size; offset += kLine) PrefetchLine<toWrite>(first + offset);
        PrefetchLine<toWrite>(first + size - 1);
    }
};

// For std::allocate_shared: objects whose control block and body fit a block.
template <class T>
struct SlabAllocator {
    using value_type = T;

    SlabAllocator() noexcept = default;
    template <class U>
    SlabAllocator(const SlabAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        static_assert(alignof(T) <= SlabBlocks::kGrain, "a block is aligned to the grain only");
        static_assert(sizeof(T) <= SlabBlocks::kLargestBlock, "the object is larger than a block");
        if (count != 1) throw std::bad_alloc();
        return static_cast<T*>(SlabBlocks::Allocate(sizeof(T)));
    }
    void deallocate(T* block, size_t) noexcept { SlabBlocks::Free(block, sizeof(T)); }

    template <class U>
    bool operator==(const SlabAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace Lyra
