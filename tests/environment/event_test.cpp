// Event: auto-reset and manual-reset signalling, and the bounded wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "environment/event.h"

namespace {

constexpr uint32_t kShortMs = 50;
constexpr auto kPatience = std::chrono::seconds(5);

// Threads that each wait once on an event, without a time limit, and count
// themselves out as they return.
class Waiters {
public:
    Waiters(Lyra::Event& event, int count) : event_(event) {
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back([this] {
                event_.Wait();
                ++released_;
            });
        }
        // Give every waiter time to block before the test sets the event.
        std::this_thread::sleep_for(std::chrono::milliseconds(kShortMs));
    }
    ~Waiters() {
        // Release any waiter that a faulty Set left behind, one by one.
        while (released_ < static_cast<int>(threads_.size())) {
            event_.Set();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (std::thread& thread : threads_) thread.join();
    }

    // The count once it has reached at least `expected`, or after patience.
    int ReleasedOnceAtLeast(int expected) const {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (released_ < expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return released_;
    }
    int Released() const { return released_; }

private:
    Lyra::Event& event_;
    std::atomic<int> released_{0};
    std::vector<std::thread> threads_;
};

}  // namespace

TEST(Event, AutoResetKeepsOneSetForOneWait) {
    Lyra::Event event;
    event.Set();
    event.Set();
    EXPECT_TRUE(event.Wait(0)) << "a set before the wait is not lost";
    EXPECT_FALSE(event.Wait(kShortMs)) << "two sets release one wait";
}

TEST(Event, AutoResetSetWakesOneWaiter) {
    Lyra::Event event;
    Waiters waiters(event, 2);
    event.Set();
    EXPECT_EQ(waiters.ReleasedOnceAtLeast(1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(kShortMs));
    EXPECT_EQ(waiters.Released(), 1) << "the second waiter stays blocked";
    event.Set();
    EXPECT_EQ(waiters.ReleasedOnceAtLeast(2), 2);
}

TEST(Event, ManualResetSetWakesEveryWaiter) {
    Lyra::Event event(false, false);
    Waiters waiters(event, 4);
    event.Set();
    EXPECT_EQ(waiters.ReleasedOnceAtLeast(4), 4);
}

TEST(Event, ManualResetStaysSignalledUntilReset) {
    Lyra::Event event(false, true);
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));
    event.Reset();
    EXPECT_FALSE(event.Wait(kShortMs));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
}

TEST(Event, BoundedWaitTimesOut) {
    Lyra::Event event;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.Wait(kShortMs));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kShortMs));
}
