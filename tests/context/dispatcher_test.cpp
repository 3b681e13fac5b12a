// Dispatchers: delivery on the worker, stopping with items pending or from
// the worker itself, and the scheduling hand-off.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "context/dispatch/direct_call_scheduler.h"
#include "context/dispatch/dispatcher.h"
#include "context/dispatch/ordered_queue_work_item_store.h"
#include "context/dispatch/queue_work_item_store.h"
#include "context/dispatch/scheduling_dispatcher.h"
#include "context/dispatch/single_item_store.h"
#include "context/dispatch/user_frame_scheduler.h"
#include "environment/environment.h"
#include "environment/event.h"
#include "lyra/client.h"
#include "tests/support/environment_end.h"
#include "tests/transport/recording_threading_model.h"

using namespace Lyra;
using LyraTest::WaitForEnvironmentEnd;

namespace {

// Limit for waits that are expected to succeed; it is used up only when a delivery fails to come.
constexpr uint32_t kPatienceMs = 5000;

// Workers are library threads, which need an environment.
class Dispatchers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_NONE, nullptr, nullptr, nullptr, nullptr),
                  LY_RESULT_OK);
    }
    // A worker that ends by itself after its dispatcher is gone holds the
    // environment until it has ended.
    void TearDown() override {
        // The uninitialise can return while a worker still holds the environment. The wait lets
        // the old one end before the next test starts its own.
        lyUninitializeLyra();
        WaitForEnvironmentEnd();
    }
};

// What a handler received, readable from the test thread.
template <typename T>
class Received {
public:
    // The awaited item's event is set last, with no lock held: a worker
    // that is never joined touches nothing here after it, so the waiter may
    // free this as soon as its wait returns.
    void Add(const T& item) {
        bool arrived = false;
        {
            std::lock_guard lock(mutex_);
            items_.push_back(item);
            // Equality, not "at least", so the event is set once, by the item that completes the
            // count. The initial 0 cannot match, as the list has at least one item here.
            arrived = items_.size() == awaited_;
        }
        if (arrived) arrived_.Set();
    }
    std::vector<T> Items() const {
        // Gives a copy made under the lock, so the test can compare it while the worker goes on
        // adding.
        std::lock_guard lock(mutex_);
        return items_;
    }
    // Whether count items have arrived within the patience.
    bool AwaitCount(size_t count) {
        {
            // The look at the list and the note of what is awaited share one lock. With a gap
            // between them an item could arrive unseen, and the wait would run out. Example: 2
            // items are in and 3 are wanted, so the next Add finds 3 equal to 3 and sets the
            // event.
            std::lock_guard lock(mutex_);
            if (items_.size() >= count) return true;
            awaited_ = count;
        }
        return arrived_.Wait(kPatienceMs);
    }

private:
    mutable std::mutex mutex_;
    std::vector<T> items_;
    size_t awaited_ = 0;
    Event arrived_{true, false};
};

// A queue that, once asked, holds its next empty take until released, so a
// test can post while the worker's drain is ending.
class HeldEmptyTakeStore final : public IDispatcherWorkItemStore<int> {
public:
    bool Add(const int& item) override { return queue_.Add(item); }
    bool TryTake(int& item) override {
        if (queue_.TryTake(item)) return true;
        if (holdNextEmptyTake.exchange(false)) {
            held.Set();
            release.Wait();
        }
        return false;
    }
    bool TryTakeAll(std::deque<int>& items) override {
        int item = 0;
        if (!TryTake(item)) return false;
        items.push_back(item);
        return true;
    }
    void Clear() override { queue_.Clear(); }

    std::atomic<bool> holdNextEmptyTake{false};
    Event held{false, false};
    Event release{false, false};

private:
    QueueWorkItemStore<int> queue_;
};

}  // namespace

TEST_F(Dispatchers, DeliverInOrderOnALibraryThreadAndSurviveAThrowingHandler) {
    Received<std::string> received;
    std::atomic<bool> onLibraryThread{true};
    Dispatcher<std::string> dispatcher("Default Message Dispatcher", [&](const std::string& item) {
        // The flag is only ever cleared, so a single delivery on a wrong thread is enough to fail
        // the test.
        if (!Environment::IsLibraryThread()) onLibraryThread = false;
        // Recorded before the throw, so the failing item counts as delivered too.
        received.Add(item);
        if (item == "throws") throw std::runtime_error("handler failed");
    });
    for (const char* item : {"a", "throws", "b"}) EXPECT_TRUE(dispatcher.Post(item));
    // If the exception ended the worker, "b" would not arrive and this wait would run out.
    ASSERT_TRUE(received.AwaitCount(3));
    EXPECT_EQ(received.Items(), (std::vector<std::string>{"a", "throws", "b"}));
    EXPECT_TRUE(onLibraryThread);
    EXPECT_TRUE(dispatcher.IsRunning());
}

TEST_F(Dispatchers, StopDeliversWhatWasPostedAndThenRefusesPosts) {
    Received<int> received;
    Event release(false, false);
    Dispatcher<int> dispatcher("Default Message Dispatcher", [&](int item) {
        // Keeps the worker inside item 1, so that 2 and 3 are still pending when the stop begins.
        release.Wait();
        received.Add(item);
    });
    for (int item = 1; item <= 3; ++item) dispatcher.Post(item);

    // On a thread of its own, because Stop does not return until the handler has been let go and
    // the pending items are delivered.
    std::thread stopper([&] { dispatcher.Stop(); });
    while (dispatcher.IsRunning()) std::this_thread::yield();
    // The dispatcher no longer counts as running while its stop still waits. An item posted in
    // this phase is refused and must not show up in the list below.
    EXPECT_FALSE(dispatcher.Post(4)) << "the item stays the caller's";
    release.Set();
    stopper.join();
    EXPECT_EQ(received.Items(), (std::vector<int>{1, 2, 3})) << "all delivered before Stop returned";

    dispatcher.Stop();  // a second stop returns at once
    EXPECT_FALSE(dispatcher.IsRunning());
}

TEST_F(Dispatchers, PostRacingAStopIsDeliveredOrRefusedNeverLost) {
    // Where the stop falls among the posts is up to the thread timing, so the race is repeated
    // many times with a new dispatcher.
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> delivered{0};
        std::atomic<int> accepted{0};
        auto dispatcher = std::make_unique<Dispatcher<int>>("racing", [&](int) { ++delivered; });
        std::vector<std::thread> posters;
        for (int poster = 0; poster < 3; ++poster) {
            posters.emplace_back([&] {
                for (int item = 0; item < 200; ++item) {
                    // Counts just the posts that reported success; refused items remain with the
                    // poster.
                    if (dispatcher->Post(item)) ++accepted;
                }
            });
        }
        std::this_thread::yield();
        dispatcher->Stop();
        // The numbers are compared after the join, since a poster may have had its item accepted
        // and not yet counted it.
        for (std::thread& poster : posters) poster.join();
        EXPECT_EQ(delivered.load(), accepted.load()) << "round " << round;
    }
}

TEST_F(Dispatchers, ItemPostedAsTheLastDrainEndsIsStillDelivered) {
    Received<int> received;
    auto store = std::make_shared<HeldEmptyTakeStore>();
    Dispatcher<int> dispatcher("Default Message Dispatcher", store, [&](int item) { received.Add(item); });
    // Set before the first post, so the take that is held is the empty one that follows item 1.
    store->holdNextEmptyTake = true;
    dispatcher.Post(1);
    ASSERT_TRUE(store->held.Wait(kPatienceMs)) << "the drain found the store empty after 1";
    // The worker has already found the queue empty and is about to end its drain, yet the post is
    // accepted. It must therefore look again before it stops, or 2 would be lost.
    EXPECT_TRUE(dispatcher.Post(2));
    std::thread stopper([&] { dispatcher.Stop(); });
    while (dispatcher.IsRunning()) std::this_thread::yield();
    store->release.Set();
    stopper.join();
    EXPECT_EQ(received.Items(), (std::vector<int>{1, 2}));
}

// Posts that come as the worker is busy, looking into its store, spinning
// or asleep, from several threads: each wakes the worker or is taken by
// it, with no stop to drain what a lost wake-up left behind. The ordered
// store gets its keys out of turn, so only some posts can wake.
TEST_F(Dispatchers, EveryPostReachesAWorkerWhereverItIs) {
    constexpr int kPosters = 3;
    constexpr int kItemsEach = 1500;
    const struct {
        const char* what;
        std::shared_ptr<IDispatcherWorkItemStore<int>> store;
    } stores[] = {
        {"queue", std::make_shared<QueueWorkItemStore<int>>()},
        {"ordered", std::make_shared<OrderedQueueWorkItemStore<int, int>>(
                        1, [](int item) { return item; }, [](int key) { return key + 1; })},
    };
    for (const auto& each : stores) {
        SCOPED_TRACE(each.what);
        Received<int> received;
        Dispatcher<int> dispatcher("Ordered Message Dispatcher", each.store, [&](int item) { received.Add(item); });
        std::vector<std::thread> posters;
        for (int poster = 0; poster < kPosters; ++poster) {
            posters.emplace_back([&, poster] {
                for (int index = 0; index < kItemsEach; ++index) {
                    dispatcher.Post(1 + poster + index * kPosters);
                    // Close behind the last item, after a spin's worth, or
                    // long after the worker has gone to sleep.
                    if (index % 50 == 0) {
                        std::this_thread::sleep_for(std::chrono::microseconds(index % 150 == 0 ? 2000 : 100));
                    } else if (index % 7 == 0) {
                        std::this_thread::yield();
                    }
                }
            });
        }
        for (std::thread& poster : posters) poster.join();
        ASSERT_TRUE(received.AwaitCount(kPosters * kItemsEach)) << received.Items().size() << " arrived";
        std::vector<int> items = received.Items();
        std::sort(items.begin(), items.end());
        for (int index = 0; index < kPosters * kItemsEach; ++index) ASSERT_EQ(items[index], index + 1);
    }
}

// The idle handler hears the worker go to sleep, come back and end, in turn.
TEST_F(Dispatchers, IdleHandlerHearsEachSleepWakeAndTheEnd) {
    Received<int> received;
    std::mutex mutex;
    std::vector<bool> told;
    Event firstSleep(false, false);
    Dispatcher<int> dispatcher(
        "Default Message Dispatcher", [&](int item) { received.Add(item); },
        [&](bool idle) {
            std::lock_guard lock(mutex);
            told.push_back(idle);
            if (idle) firstSleep.Set();
        });
    ASSERT_TRUE(firstSleep.Wait(kPatienceMs));
    dispatcher.Post(1);
    ASSERT_TRUE(received.AwaitCount(1));
    dispatcher.Stop();
    std::lock_guard lock(mutex);
    ASSERT_GE(told.size(), 3u) << "asleep, awake for the item, and the end";
    for (size_t index = 0; index < told.size(); ++index) EXPECT_EQ(told[index], index % 2 == 0) << index;
    EXPECT_TRUE(told.back());
}

TEST_F(Dispatchers, StopFromItsOwnHandlerDeliversThePendingItemsWithoutJoiningItself) {
    Received<int> received;
    Event release(false, false);
    std::unique_ptr<Dispatcher<int>> dispatcher;
    std::vector<int> seenWhenStopReturned;
    dispatcher = std::make_unique<Dispatcher<int>>("self stop", [&](int item) {
        if (item == 1) {
            // Item 1 waits until all three are posted, so that the stop finds 2 and 3 pending.
            release.Wait();
            // The worker cannot join itself, so this stop delivers what is pending right here,
            // through nested calls of this handler. The order received is 2, 3 and then 1, which
            // is added after the stop returns.
            dispatcher->Stop();
            seenWhenStopReturned = received.Items();
        }
        received.Add(item);
    });
    for (int item = 1; item <= 3; ++item) dispatcher->Post(item);
    release.Set();
    ASSERT_TRUE(received.AwaitCount(3)) << "the stop waited for its own thread";
    EXPECT_EQ(seenWhenStopReturned, (std::vector<int>{2, 3}));
    EXPECT_FALSE(dispatcher->Post(4));
    dispatcher.reset();  // stopped already: nothing to join
}

TEST_F(Dispatchers, OwnerDestroyedInsideAHandlerLeavesTheWorkerSafe) {
    Event release(false, false);
    Event destroyed(false, false);
    std::atomic<int> calls{0};
    // The handler holds the owner, which holds the dispatcher, which holds the handler. The reset
    // inside the handler breaks this circle.
    auto owner = std::make_shared<std::unique_ptr<Dispatcher<int>>>();
    *owner = std::make_unique<Dispatcher<int>>("self destroy", [owner, &calls, &release, &destroyed](int item) {
        ++calls;
        if (item != 1) return;
        release.Wait();
        // Runs the destructor on the worker, within the handler that belongs to the dispatcher.
        // The handler's captures must outlive it, as the next statement still uses one.
        owner->reset();
        destroyed.Set();
    });
    // A plain pointer for the posts. Both are done before the release, and so before the handler
    // can destroy the dispatcher.
    Dispatcher<int>* dispatcher = owner->get();
    dispatcher->Post(1);
    dispatcher->Post(2);  // delivered by the stop inside the destructor
    release.Set();
    ASSERT_TRUE(destroyed.Wait(kPatienceMs));
    // The nested call for item 2 ended before the reset returned, so the count is complete once
    // the event is set.
    EXPECT_EQ(calls.load(), 2);
}

// As when a context's last reference goes on one of its own workers: the
// worker cannot join itself, and the next library thread to start joins it
// once its body has returned, so that an application's threading model is
// never asked to delete a thread nobody joined.
TEST(DispatcherWorkers, AWorkerWhoseOwnerWentOnItIsJoinedByTheNextThreadStart) {
    LyraTest::RecordingThreadingModel threads;
    LY_THREADINGMODEL model = threads.Model();
    ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_THREADINGMODEL, nullptr, &model, nullptr, nullptr),
              LY_RESULT_OK);
    Event destroyed(false, false);
    auto owner = std::make_shared<std::unique_ptr<Dispatcher<int>>>();
    *owner = std::make_unique<Dispatcher<int>>("self destroy", [owner, &destroyed](int) {
        owner->reset();
        destroyed.Set();
    });
    const uint32_t worker = threads.Started().back();
    (*owner)->Post(1);
    ASSERT_TRUE(destroyed.Wait(kPatienceMs));
    // Its body has returned once it has left the registry.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (Environment::GetInstance()->Threads().Find(worker) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(threads.Unjoined(), (std::set<uint32_t>{worker}));

    Dispatcher<int>("next", [](int) {}).Stop();
    EXPECT_TRUE(threads.WaitUntilJoined(worker, 0));
    lyUninitializeLyra();
    EXPECT_TRUE(WaitForEnvironmentEnd());
    EXPECT_TRUE(threads.Unjoined().empty());
}

// As when the worker, going to sleep, lets go of the last message that held
// its owner: the worker must still end, or it holds the environment.
TEST_F(Dispatchers, OwnerDestroyedByTheIdleHandlerLetsTheWorkerEnd) {
    Event owned(false, false);
    Event destroyed(false, false);
    std::atomic<bool> done{false};
    auto owner = std::make_shared<std::unique_ptr<Dispatcher<int>>>();
    *owner = std::make_unique<Dispatcher<int>>(
        "idle destroy", [](int) {},
        [owner, &owned, &destroyed, &done](bool idle) {
            if (!idle || done.exchange(true)) return;
            owned.Wait();
            owner->reset();
            destroyed.Set();
        });
    owned.Set();
    ASSERT_TRUE(destroyed.Wait(kPatienceMs));
    lyUninitializeLyra();
    EXPECT_TRUE(WaitForEnvironmentEnd()) << "the worker slept on after its dispatcher was gone";
}

TEST_F(Dispatchers, SingleStoreDeliversOnlyTheNewestOfWhatWaited) {
    Received<int> received;
    Event release(false, false);
    Event busy(false, false);
    // The store starts at key 1, and each item is its own key.
    auto store = std::make_shared<OrderedSingleItemStore<int, int>>(1, [](int item) { return item; });
    Dispatcher<int> dispatcher("Single Message Dispatcher", store, [&](int item) {
        busy.Set();
        release.Wait();
        received.Add(item);
    });
    dispatcher.Post(1);
    // Item 1 has to be out of the store before the others come, or a newer one could take its
    // place.
    ASSERT_TRUE(busy.Wait(kPatienceMs));
    // While the worker is busy, 2 comes after the newer 3 and is dropped, and 4 then replaces 3.
    // One item is left when the worker returns.
    for (int item : {3, 2, 4}) dispatcher.Post(item);
    release.Set();
    dispatcher.Stop();
    EXPECT_EQ(received.Items(), (std::vector<int>{1, 4}));
}

TEST_F(Dispatchers, OrderedStoreHoldsItemsUntilTheGapCloses) {
    Received<int> received;
    // The arguments are the first key expected, how to read an item's key, and how to get the next
    // key. Items 3 and 2 wait in the store; 1 is the key expected, and with it 2 and 3 follow in
    // turn.
    auto store = std::make_shared<OrderedQueueWorkItemStore<int, int>>(
        1, [](int item) { return item; }, [](int key) { return key + 1; });
    Dispatcher<int> dispatcher("Ordered Message Dispatcher", store, [&](int item) { received.Add(item); });
    dispatcher.Post(3);
    dispatcher.Post(2);
    dispatcher.Post(1);
    ASSERT_TRUE(received.AwaitCount(3));
    EXPECT_EQ(received.Items(), (std::vector<int>{1, 2, 3}));
}

TEST_F(Dispatchers, SchedulingDispatcherSwallowsWhatTheDirectJobThrows) {
    Received<int> received;
    // This scheduler runs a job right where it is handed over, so the handler's exception comes
    // back to the dispatcher's worker, which has to survive it to deliver 2.
    SchedulingDispatcher<int> dispatcher("Default Message Dispatcher", std::make_shared<DirectCallScheduler>(),
                                         [&](int item) {
                                             received.Add(item);
                                             if (item == 1) throw std::runtime_error("handler failed");
                                         });
    dispatcher.Post(1);
    dispatcher.Post(2);
    ASSERT_TRUE(received.AwaitCount(2));
    EXPECT_EQ(received.Items(), (std::vector<int>{1, 2}));
}

TEST_F(Dispatchers, SchedulingDispatcherHandsEachItemToTheSchedulerAsAJob) {
    auto scheduler = std::make_shared<UserFrameScheduler>();
    std::vector<std::string> ran;  // only the test thread runs the jobs
    auto dispatcher = std::make_unique<SchedulingDispatcher<std::string>>(
        "Message Deserialization", scheduler, [&](const std::string& item) { ran.push_back(item); });
    dispatcher->Post("a");
    dispatcher->Post("b");
    dispatcher->Stop();  // the jobs are queued by now
    EXPECT_TRUE(ran.empty());
    // The jobs run here, on the calling thread and in the order of the posts, although the
    // dispatcher has already stopped.
    scheduler->PerformScheduledJobs();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
}
