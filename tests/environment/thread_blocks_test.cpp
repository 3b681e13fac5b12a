// Blocks kept by a thread: a kept block is large enough for every size it
// is handed out for, wherever it was made, and the blocks the thread does
// not keep are ordinary heap blocks. The sanitizers check the sizes and
// that nothing kept is lost.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "environment/hand_off_tuning.h"
#include "environment/thread_blocks.h"

using Lyra::ThreadBlocks;

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);

void Fill(void* block, size_t size) { std::memset(block, 0xA5, size); }

}  // namespace

TEST(ThreadBlocks, KeptBlockServesEverySizeOfItsClass) {
    if (!Lyra::kTunedThreadBlocks) GTEST_SKIP() << "built without the hand-off tuning: nothing is kept";
    struct Case {
        size_t madeAs;
        size_t reusedAs;
        bool madeInScope;
    };
    // Sizes that share a class for any grain that is a power of two from 16.
    const Case cases[] = {{1, 16, true}, {16, 1, true}, {17, 32, true}, {100, 112, false}, {497, 512, false}};
    for (const Case& each : cases) {
        void* made = each.madeInScope ? nullptr : ThreadBlocks::Allocate(each.madeAs, kAlign);
        const ThreadBlocks blocks;
        if (made == nullptr) made = ThreadBlocks::Allocate(each.madeAs, kAlign);
        Fill(made, each.madeAs);
        ThreadBlocks::Free(made, each.madeAs, kAlign);
        void* reused = ThreadBlocks::Allocate(each.reusedAs, kAlign);
        EXPECT_EQ(reused, made) << each.madeAs << " then " << each.reusedAs;
        Fill(reused, each.reusedAs);
        ThreadBlocks::Free(reused, each.reusedAs, kAlign);
    }
}

TEST(ThreadBlocks, OtherBlocksAndOtherThreadsUseTheHeap) {
    const ThreadBlocks blocks;
    void* large = ThreadBlocks::Allocate(4096, kAlign);
    void* aligned = ThreadBlocks::Allocate(64, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    Fill(large, 4096);
    Fill(aligned, 64);
    ThreadBlocks::Free(large, 4096, kAlign);
    ThreadBlocks::Free(aligned, 64, 64);

    // Made here, let go by a thread that keeps nothing, and the other way.
    void* here = ThreadBlocks::Allocate(200, kAlign);
    void* there = nullptr;
    std::thread([&] {
        ThreadBlocks::Free(here, 200, kAlign);
        there = ThreadBlocks::Allocate(200, kAlign);
    }).join();
    Fill(there, 200);
    ThreadBlocks::Free(there, 200, kAlign);
}
