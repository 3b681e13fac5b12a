// Slab blocks: every block is its own memory until it is given back, made
// and given back on any thread with or without a cache, and the marks of
// the handle checks follow exactly what was marked, while the blocks that
// carry them live.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "environment/slab_blocks.h"

using Lyra::SlabBlocks;

namespace {

struct Made {
    unsigned char* block;
    size_t size;
    unsigned char fill;
};

void Fill(const Made& made) { std::memset(made.block, made.fill, made.size); }

bool Intact(const Made& made) {
    for (size_t i = 0; i < made.size; ++i) {
        if (made.block[i] != made.fill) return false;
    }
    return true;
}

Made Make(size_t size, unsigned char fill) {
    Made made{static_cast<unsigned char*>(SlabBlocks::Allocate(size)), size, fill};
    Fill(made);
    return made;
}

}  // namespace

TEST(SlabBlocks, BlocksAreAlignedDistinctAndHeldUntilGivenBack) {
    std::vector<Made> made;
    std::set<uintptr_t> addresses;
    for (size_t size : {size_t{1}, size_t{16}, size_t{17}, size_t{104}, size_t{200}, SlabBlocks::kLargestBlock}) {
        for (int i = 0; i < 3000; ++i) {
            made.push_back(Make(size, static_cast<unsigned char>(i)));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(made.back().block) % SlabBlocks::kGrain, 0u);
            EXPECT_TRUE(addresses.insert(reinterpret_cast<uintptr_t>(made.back().block)).second);
            EXPECT_TRUE(SlabBlocks::Holds(made.back().block + size - 1));
        }
    }
    for (const Made& each : made) {
        EXPECT_TRUE(Intact(each)) << each.size;
        SlabBlocks::Free(each.block, each.size);
    }
    int local = 0;
    EXPECT_FALSE(SlabBlocks::Holds(&local));
    EXPECT_FALSE(SlabBlocks::Holds(nullptr));
    EXPECT_FALSE(SlabBlocks::Holds(reinterpret_cast<const void*>(uintptr_t{0x10})));
}

TEST(SlabBlocks, MarksAreKeptPerAddressAndGoWithTheirBlock) {
    const Made first = Make(112, 1);
    const Made second = Make(112, 2);
    const unsigned char* header = first.block + 24;
    EXPECT_FALSE(SlabBlocks::IsMarked(header)) << "a block is made unmarked";
    SlabBlocks::Mark(header);
    EXPECT_TRUE(SlabBlocks::IsMarked(header));
    EXPECT_FALSE(SlabBlocks::IsMarked(first.block + 16)) << "only the marked address";
    EXPECT_FALSE(SlabBlocks::IsMarked(first.block + 28)) << "nor an address that is not eight-byte aligned";
    EXPECT_FALSE(SlabBlocks::IsMarked(second.block + 24));
    SlabBlocks::Unmark(header);
    EXPECT_FALSE(SlabBlocks::IsMarked(header));

    SlabBlocks::Mark(second.block);
    SlabBlocks::Mark(second.block + 104);
    SlabBlocks::Free(second.block, second.size);
    EXPECT_FALSE(SlabBlocks::IsMarked(second.block)) << "a block given back is unmarked";
    EXPECT_FALSE(SlabBlocks::IsMarked(second.block + 104));
    SlabBlocks::Free(first.block, first.size);
}

// Marked and unmarked together as an object's built-in properties are,
// across the edge of a mark word (one for every 512 bytes), the addresses
// between them and around them left as they were.
TEST(SlabBlocks, AddressesMarkedTogetherAreMarkedEachAndNothingBeside) {
    const Made block = Make(SlabBlocks::kLargestBlock, 3);
    constexpr uintptr_t kWordSpan = 512;
    const uintptr_t edge = (reinterpret_cast<uintptr_t>(block.block) + 200 + kWordSpan - 1) & ~(kWordSpan - 1);
    const auto* first = reinterpret_cast<const unsigned char*>(edge - 5 * 32);
    constexpr size_t kCount = 11;
    const unsigned char* between = first + 8;
    SlabBlocks::Mark(between);
    SlabBlocks::MarkEach(first, kCount, 32);
    for (size_t i = 0; i < kCount; ++i) {
        EXPECT_TRUE(SlabBlocks::IsMarked(first + i * 32)) << i;
        EXPECT_FALSE(SlabBlocks::IsMarked(first + i * 32 + 16)) << i;
    }
    EXPECT_FALSE(SlabBlocks::IsMarked(first - 32));
    EXPECT_FALSE(SlabBlocks::IsMarked(first + kCount * 32));
    SlabBlocks::UnmarkEach(first, kCount, 32);
    for (size_t i = 0; i < kCount; ++i) EXPECT_FALSE(SlabBlocks::IsMarked(first + i * 32)) << i;
    EXPECT_TRUE(SlabBlocks::IsMarked(between)) << "a mark in the same word that was not among them";
    SlabBlocks::Free(block.block, block.size);
    EXPECT_FALSE(SlabBlocks::IsMarked(between));
}

// A cache gives its blocks back when it ends; blocks cross threads with and
// without caches in both directions.
TEST(SlabBlocks, BlocksCrossThreadsAndCachesGiveThemBack) {
    std::vector<Made> made;
    {
        const SlabBlocks::ThreadCache cache;
        for (int i = 0; i < 100; ++i) made.push_back(Make(48, static_cast<unsigned char>(i)));
        for (int i = 0; i < 50; ++i) {
            SlabBlocks::Free(made.back().block, made.back().size);
            made.pop_back();
        }
    }
    std::thread([&] {
        const SlabBlocks::ThreadCache cache;
        for (const Made& each : made) {
            EXPECT_TRUE(Intact(each));
            SlabBlocks::Free(each.block, each.size);
        }
        made.clear();
        for (int i = 0; i < 40; ++i) made.push_back(Make(48, static_cast<unsigned char>(100 + i)));
    }).join();
    for (const Made& each : made) {
        EXPECT_TRUE(Intact(each));
        SlabBlocks::Free(each.block, each.size);
    }
}

// Threads with and without caches make, fill, check and give back blocks
// of every size at once, and hand blocks to each other: no block is ever
// handed out twice, and its marks stay its own.
TEST(SlabBlocks, ThreadsMakeAndGiveBackAtOnceWithoutSharingABlock) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 200;
    std::atomic<int> damaged{0};
    std::vector<Made> handedOver[kThreads];
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::unique_ptr<SlabBlocks::ThreadCache> cache;
            if (t % 2 == 0) cache = std::make_unique<SlabBlocks::ThreadCache>();
            std::vector<Made> live;
            for (int round = 0; round < kRounds; ++round) {
                for (int i = 0; i < 20; ++i) {
                    const size_t size =
                        1 + static_cast<size_t>((t * 131 + round * 17 + i * 29) % SlabBlocks::kLargestBlock);
                    live.push_back(Make(size, static_cast<unsigned char>(t * 40 + i)));
                    SlabBlocks::Mark(live.back().block);
                }
                for (size_t i = 0; i < live.size(); i += 2) {
                    if (!Intact(live[i]) || !SlabBlocks::IsMarked(live[i].block)) damaged.fetch_add(1);
                    SlabBlocks::Free(live[i].block, live[i].size);
                }
                std::vector<Made> kept;
                for (size_t i = 1; i < live.size(); i += 2) kept.push_back(live[i]);
                live.swap(kept);
            }
            handedOver[t] = std::move(live);
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            for (const Made& each : handedOver[(t + 1) % kThreads]) {
                if (!Intact(each)) damaged.fetch_add(1);
                SlabBlocks::Free(each.block, each.size);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(damaged.load(), 0);
}

// Two threads, one with a cache and one without, make and give back blocks
// of one size at once, each also giving back the blocks the other made:
// none is handed out twice, and a block given back is unmarked whoever
// gives it back. The marks are read once both threads are done: a block
// just given back may at once be taken and marked by the other thread.
TEST(SlabBlocks, TwoThreadsShareOneSizeWithoutSharingABlock) {
    constexpr size_t kSize = 88;
    constexpr int kRounds = 300;
    std::atomic<int> damaged{0};
    std::mutex handedMutex;
    std::vector<Made> handed[2];
    std::set<void*> everMade;
    auto run = [&](int self) {
        std::unique_ptr<SlabBlocks::ThreadCache> cache;
        if (self == 0) cache = std::make_unique<SlabBlocks::ThreadCache>();
        for (int round = 0; round < kRounds; ++round) {
            std::vector<Made> made;
            for (int i = 0; i < 24; ++i) {
                made.push_back(Make(kSize, static_cast<unsigned char>(self * 100 + i)));
                SlabBlocks::Mark(made.back().block);
            }
            std::vector<Made> mine;
            {
                std::lock_guard lock(handedMutex);
                mine.swap(handed[self]);
                for (size_t i = 0; i < made.size(); i += 2) handed[1 - self].push_back(made[i]);
                for (const Made& each : made) everMade.insert(each.block);
            }
            for (size_t i = 1; i < made.size(); i += 2) mine.push_back(made[i]);
            for (const Made& each : mine) {
                if (!Intact(each) || !SlabBlocks::IsMarked(each.block)) damaged.fetch_add(1);
                SlabBlocks::Free(each.block, each.size);
            }
        }
    };
    std::thread first(run, 0);
    std::thread second(run, 1);
    first.join();
    second.join();
    for (const auto& left : handed) {
        for (const Made& each : left) {
            if (!Intact(each)) damaged.fetch_add(1);
            SlabBlocks::Free(each.block, each.size);
        }
    }
    EXPECT_EQ(damaged.load(), 0);
    for (void* block : everMade) EXPECT_FALSE(SlabBlocks::IsMarked(block)) << "a block given back stayed marked";
}

// A thread whose cache ends with blocks in it gives them back: another
// thread, taking blocks of that size one at a time, comes upon every one of
// them. Other tests may have left blocks of the size before them, so the
// search has a bound well beyond those.
TEST(SlabBlocks, AThreadThatEndsGivesBackTheBlocksItKept) {
    constexpr size_t kSize = 296;
    std::set<void*> given;
    std::thread([&] {
        const SlabBlocks::ThreadCache cache;
        std::vector<Made> made;
        for (int i = 0; i < 100; ++i) made.push_back(Make(kSize, static_cast<unsigned char>(i)));
        for (const Made& each : made) {
            given.insert(each.block);
            SlabBlocks::Free(each.block, each.size);
        }
    }).join();
    std::thread([&] {
        std::vector<void*> taken;
        std::set<void*> missing = given;
        while (!missing.empty() && taken.size() < 100000) {
            taken.push_back(SlabBlocks::Allocate(kSize));
            missing.erase(taken.back());
        }
        EXPECT_TRUE(missing.empty()) << missing.size() << " of the ended thread's blocks did not come back";
        for (void* block : taken) SlabBlocks::Free(block, kSize);
    }).join();
}
