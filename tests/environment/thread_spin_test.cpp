// The short locks of busy hand-offs: one holder at a time, with the holder's
// writes seen by the next, however the threads meet.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "environment/thread_spin.h"

namespace {

template <typename Lock>
class ShortLocks : public ::testing::Test {};

using LockKinds = ::testing::Types<Lyra::SpinLock, Lyra::BriefMutex>;
TYPED_TEST_SUITE(ShortLocks, LockKinds);

// More threads than most machines have cores, so that holders are also
// preempted while others wait.
TYPED_TEST(ShortLocks, KeepOneHolderAtATimeUnderContention) {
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

TYPED_TEST(ShortLocks, TryLockFailsWhileAnotherThreadHoldsIt) {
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
