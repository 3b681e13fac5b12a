// Letting objects go on their maker's thread: what waits for the maker and
// what goes at once because the maker is away.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "environment/hand_off_tuning.h"
#include "environment/release_queue.h"

namespace {

struct Counted final : Lyra::ReleaseQueue::Item {
    explicit Counted(std::atomic<int>& released) : released_(released) {}
    ~Counted() override { ++released_; }
    std::atomic<int>& released_;
};

#define SKIP_WITHOUT_TUNING() \
    if (!Lyra::kTunedReleaseQueue) GTEST_SKIP() << "built without the hand-off tuning: what is given goes at once"

TEST(ReleaseQueue, WhatIsGivenWaitsForTheMakerOnlyWhileItIsBack) {
    SKIP_WITHOUT_TUNING();
    std::atomic<int> released{0};
    Lyra::ReleaseQueue queue;
    queue.Give(std::make_unique<Counted>(released));
    EXPECT_EQ(released, 1) << "a maker that never came back is not waited for";
    queue.Back();
    queue.Give(std::make_unique<Counted>(released));
    queue.Give(std::make_unique<Counted>(released));
    EXPECT_EQ(released, 1);
    queue.Collect();
    EXPECT_EQ(released, 3);
    queue.Give(std::make_unique<Counted>(released));
    queue.Away();
    EXPECT_EQ(released, 4) << "going away lets go of what waits";
    queue.Give(std::make_unique<Counted>(released));
    EXPECT_EQ(released, 5);
}

TEST(ReleaseQueue, TheLastItemsGoWithTheQueue) {
    std::atomic<int> released{0};
    {
        Lyra::ReleaseQueue queue;
        queue.Back();
        queue.Give(std::make_unique<Counted>(released));
    }
    EXPECT_EQ(released, 1);
}

TEST(ReleaseQueue, ABoundedQueueLetsGoWhatItHasNoRoomFor) {
    SKIP_WITHOUT_TUNING();
    std::atomic<int> released{0};
    Lyra::ReleaseQueue queue(2);
    queue.Back();
    for (int item = 0; item < 3; ++item) queue.Give(std::make_unique<Counted>(released));
    EXPECT_EQ(released, 1);
    queue.Collect();
    EXPECT_EQ(released, 3);
    queue.Give(std::make_unique<Counted>(released));
    queue.Give(std::make_unique<Counted>(released));
    EXPECT_EQ(released, 3) << "a collection makes room again";
}

// Givers on several threads while the maker comes and goes: every item is
// let go exactly once, and none is left once the maker is away, with a bound
// or without.
void ConcurrentGiversLoseNothing(size_t bound) {
    constexpr int kGivers = 4;
    constexpr int kEach = 2000;
    std::atomic<int> released{0};
    Lyra::ReleaseQueue queue(bound);
    std::atomic<bool> giving{true};
    std::thread maker([&] {
        while (giving) {
            queue.Back();
            queue.Collect();
            queue.Away();
        }
    });
    std::vector<std::thread> givers;
    for (int giver = 0; giver < kGivers; ++giver) {
        givers.emplace_back([&] {
            for (int item = 0; item < kEach; ++item) queue.Give(std::make_unique<Counted>(released));
        });
    }
    for (std::thread& giver : givers) giver.join();
    giving = false;
    maker.join();
    EXPECT_EQ(released, kGivers * kEach);
}

TEST(ReleaseQueue, ConcurrentGiversLoseNothing) {
    for (const size_t bound : {Lyra::ReleaseQueue::kUnbounded, size_t{16}}) {
        SCOPED_TRACE(bound);
        ConcurrentGiversLoseNothing(bound);
    }
}

}  // namespace
