// Small blocks that a library thread frees and soon allocates again, kept on
// that thread instead of going back to the heap. A thread that makes and ends
// the objects of every message frees them in bursts of one size, larger than
// the heap keeps per thread, and the heap then takes its arena lock and
// sorts each block into its bins, only to take it out again for the next
// message. The blocks are ordinary heap blocks: any thread may free one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "environment/thread_innermost.h"

namespace Lyra {

// Blocks are kept while one of these lives on the thread; a library thread
// keeps one around its body. At its end every kept block goes back to the
// heap. Elsewhere the functions below use the heap directly.
class ThreadBlocks : public ThreadInnermost<ThreadBlocks> {
public:
    ThreadBlocks() noexcept = default;
    ~ThreadBlocks();

    // Sizes are rounded up to a grain; larger blocks, or ones aligned more
    // strictly than the heap aligns, are not kept.
    static void* Allocate(size_t size, size_t alignment);
    // With the size and alignment the block was allocated with.
    static void Free(void* block, size_t size, size_t alignment) noexcept;

private:
    static constexpr size_t kGrain = 16;
    static constexpr size_t kClasses = 32;
    // Enough for the objects of a few messages in each size.
    static constexpr uint32_t kKeptPerClass = 32;

    struct FreeBlock {
        FreeBlock* next;
    };

    // For blocks the heap aligns well enough; the others never come here.
    static bool Keeps(size_t size) noexcept { return size != 0 && size <= kGrain * kClasses; }
    static size_t ClassOf(size_t size) noexcept { return (size - 1) / kGrain; }

    FreeBlock* kept_[kClasses] = {};
    uint32_t counts_[kClasses] = {};
};

}  // namespace Lyra
