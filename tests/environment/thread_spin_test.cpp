// The spin lock of busy hand-offs: one holder at a time, with the holder's
// writes seen by the next, however the threads meet.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "environment/thread_spin.h"

namespace {

template <typename Lock>
class SpinningLocks : public ::testing::Test {};

using LockKinds = ::testing::Types<Lyra::SpinLock>;
TYPED_TEST_SUITE(SpinningLocks, LockKinds);

// More threads than most machines have cores, so that holders are also
// preempted while others wait.
TYPED_TEST(SpinningLocks, KeepOneHolderAtATimeUnderContention) {
    constexpr int kThreads = 24;
    constexpr int kRounds = 20000;
    TypeParam lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                std::lock_guard held(lock);
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, long{kThreads} * kRounds);
}

TYPED_TEST(SpinningLocks, TryLockFailsWhileAnotherThreadHoldsIt) {
    TypeParam lock;
    lock.lock();
    bool taken = true;
    std::thread([&] { taken = lock.try_lock(); }).join();
    EXPECT_FALSE(taken);
    lock.unlock();
    std::thread([&] {
        taken = lock.try_lock();
        if (taken) lock.unlock();
    }).join();
    EXPECT_TRUE(taken);
}

}  // namespace

namespace {

using std::chrono::microseconds;

// A wait spins only while the recent waits for an item were shorter than
// the spin: a burst or requests asked for one after another, never a gaze
// stream's 30 to 1000 items a second.
TEST(IdleGaps, SayTheNextItemIsLikelyWithinTheSpinOnlyAfterCloseItems) {
    struct Case {
        const char* road;
        std::vector<microseconds> waits;
        bool likely;
    };
    const Case cases[] = {
        {"a thread that has waited for nothing yet", {}, false},
        {"a burst", {microseconds(2), microseconds(1), microseconds(3), microseconds(2)}, true},
        {"round trips one after another",
         {microseconds(150), microseconds(200), microseconds(120), microseconds(150), microseconds(150)},
         true},
        {"a burst, then a long pause", {microseconds(2), microseconds(2), microseconds(10'000'000)}, false},
        {"a pause, then close items",
         {microseconds(10'000'000), microseconds(5), microseconds(5), microseconds(5), microseconds(5)},
         true},
        {"1000 events a second", {microseconds(990), microseconds(1000), microseconds(980), microseconds(1010)}, false},
        {"two events close together in a stream of 100 a second",
         {microseconds(10'000), microseconds(20), microseconds(10'000), microseconds(20)},
         false},
    };
    for (const Case& each : cases) {
        Lyra::IdleGaps gaps;
        for (const microseconds wait : each.waits) gaps.Add(wait);
        EXPECT_EQ(gaps.NextLikelyWithinSpin(), each.likely) << each.road;
    }
}

TEST(IdleGaps, AThreadSleepsAtOnceWhenTheNextItemIsUnlikelySoon) {
    Lyra::IdleGaps far;
    int looks = 0;
    EXPECT_FALSE(Lyra::SpinWhileLikely(far, [&] {
        ++looks;
        return true;
    }));
    EXPECT_EQ(looks, 1) << "no spin: one look, then the caller sleeps";

    Lyra::IdleGaps close;
    for (int item = 0; item < 4; ++item) close.Add(microseconds(1));
    looks = 0;
    const bool came = Lyra::SpinWhileLikely(close, [&] { return ++looks < 10; });
    if (Lyra::kTunedWait) {
        EXPECT_TRUE(came) << "the item that comes within the spin is taken without a sleep";
        EXPECT_EQ(looks, 10);
    } else {
        EXPECT_FALSE(came) << "built without the tuning nothing spins";
        EXPECT_EQ(looks, 1);
    }
}

}  // namespace
