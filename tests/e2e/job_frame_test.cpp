// The application's jobs against the simulator, with user frames and with
// the application's own scheduler: handlers run only where the application
// runs its jobs, one at a time, a blocking state read returns on any of
// the application's threads, and a state change that runs late touches
// nothing of the connection made since.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "tests/e2e/api_calls.h"
#include "tests/e2e/application.h"
#include "tests/e2e/engine.h"

namespace LyraTest {
namespace {

using ::testing::ElementsAreArray;
using ::testing::SizeIs;

// Generous: the engine writes a thousand events and more into the pipe,
// on a loaded machine under a sanitizer too.
constexpr std::chrono::milliseconds kManyEventsWait{60000};

std::vector<int> OneTo(int count) {
    std::vector<int> ids;
    for (int id = 1; id <= count; ++id) ids.push_back(id);
    return ids;
}

// Runs the application's frames as long as the count keeps growing: a
// loaded machine may take long over thousands of handlers run one at a
// time, but a count that stands still for a whole wait has stalled.
bool AwaitCount(Application& application, const std::function<size_t()>& count, size_t target) {
    for (size_t before = count(); before < target;) {
        if (!application.WaitUntil([&] { return count() != before; })) return false;
        before = count();
    }
    return true;
}

void RecordEvent(LY_CONSTHANDLE asyncData, void* ids) {
    static_cast<Recorder<int>*>(ids)->Add(IntegerOf(asyncData, "Id").value_or(-1));
}

// Without running a single job: what an application sees that looks at
// the connection before its first frame.
bool WaitUntilConnected(lyContext* context) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    for (;;) {
        LY_CONNECTIONSTATE state = LY_CONNECTIONSTATE_DISCONNECTED;
        if (lyGetConnectionState(context, &state) == LY_RESULT_OK && state == LY_CONNECTIONSTATE_CONNECTED) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The change to "trying to connect" waits in the queue until the frame
// runs, behind the connection that is up by then: the request sent on that
// connection is answered, and every event it brought is delivered.
TEST(JobFrameTest, AStateChangeRunLateKeepsTheRequestsAndEventsOfTheConnection) {
    constexpr int kEvents = 1000;
    EngineProcess engine(kEngineSimulator, {});
    ASSERT_TRUE(engine.Running());
    Recorder<int> events;
    Completions completions;
    Application application(LY_SCHEDULINGMODE_USERFRAME);
    lyContext* context = application.Context();
    int ticket = 0;
    ASSERT_EQ(lyRegisterEventHandler(context, &ticket, &RecordEvent, &events), LY_RESULT_OK);
    ASSERT_EQ(lyEnableConnection(context), LY_RESULT_OK);
    ASSERT_TRUE(WaitUntilConnected(context));

    ASSERT_EQ(lyGetStateAsync(context, LY_STATEPATH_EYETRACKING, &Completions::Callback, &completions), LY_RESULT_OK);
    // Once the engine has the request, it serves the connection.
    ASSERT_THAT(engine.WaitForRequests(LY_COMMANDTYPE_GETSTATE, 1, kWait), SizeIs(1));
    engine.Command("events " + std::to_string(kEvents));
    ASSERT_TRUE(engine.WaitForLine("sent events " + std::to_string(kEvents) + " ", kManyEventsWait));
    ASSERT_TRUE(AwaitCount(
        application, [&] { return events.Count() + completions.seen.Count(); }, kEvents + 1))
        << events.Count() << " events";
    EXPECT_THAT(application.states.Values(),
                ElementsAreArray({LY_CONNECTIONSTATE_TRYINGTOCONNECT, LY_CONNECTIONSTATE_CONNECTED}));
    ASSERT_THAT(completions.seen.Values(), SizeIs(1));
    EXPECT_EQ(completions.seen.Values()[0].result, LY_RESULT_OK);
    EXPECT_THAT(events.Values(), ElementsAreArray(OneTo(kEvents)));
}

// Connects, and waits until the engine serves the connection: the
// observer registered first goes out on it.
void ConnectServed(Application& application, EngineProcess& engine) {
    ASSERT_EQ(lyRegisterStateObserver(application.Context(), LY_STATEPATH_USERPRESENCE), LY_RESULT_OK);
    application.Connect();
    ASSERT_THAT(engine.WaitForRequests(LY_COMMANDTYPE_REGISTERSTATEOBSERVER, 1, kWait), SizeIs(1));
}

// Watches every call of an event handler: where it ran, and whether
// another one ran at the same time.
struct FrameWatch {
    const Application* application = nullptr;
    Recorder<int> ids;
    std::atomic<int> running{0};
    std::atomic<int> overlapping{0};
    std::atomic<int> outsideFrame{0};
    // Custom scheduling: the first handler reads the state, on the thread
    // that runs the application's jobs.
    bool readsState = false;
    std::atomic<LY_RESULT> readResult{LY_RESULT_UNKNOWNERROR};
    std::atomic<bool> read{false};
};

void ReadState(lyContext* context, FrameWatch& watch) {
    LY_HANDLE bag = LY_EMPTY_HANDLE;
    watch.readResult = lyGetState(context, LY_STATEPATH_EYETRACKING, &bag);
    if (bag != LY_EMPTY_HANDLE) lyReleaseObject(&bag);
    watch.read = true;
}

void WatchEvent(LY_CONSTHANDLE asyncData, void* self) {
    auto& watch = *static_cast<FrameWatch*>(self);
    if (watch.running.fetch_add(1) != 0) ++watch.overlapping;
    if (!watch.application->InFrame()) ++watch.outsideFrame;
    const int id = IntegerOf(asyncData, "Id").value_or(-1);
    if (watch.readsState && id == 1) ReadState(watch.application->Context(), watch);
    watch.ids.Add(id);
    watch.running.fetch_sub(1);
}

// With user frames the read waits for nothing the application runs: on
// the thread that runs the frames it returns while the events wait, also
// with more of them than the receive bound holds, and on another thread
// it runs none of them.
TEST(JobFrameTest, UserFrameHandlersRunOnlyInTheFrameWhereverTheStateIsRead) {
    struct Case {
        const char* what;
        int events;
        bool onPumpingThread;
        // Whether every event is on its way before the read; more than the
        // bound cannot be until the application handles some.
        bool allSentFirst;
    };
    const Case cases[] = {
        {"read on the pumping thread", 2000, true, true},
        {"read on the pumping thread, twice the bound of events", 20000, true, false},
        {"read on another thread", 2000, false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EngineProcess engine(kEngineSimulator, {});
        ASSERT_TRUE(engine.Running());
        FrameWatch watch;
        Application application(LY_SCHEDULINGMODE_USERFRAME);
        watch.application = &application;
        lyContext* context = application.Context();
        int ticket = 0;
        ASSERT_EQ(lyRegisterEventHandler(context, &ticket, &WatchEvent, &watch), LY_RESULT_OK);
        ASSERT_NO_FATAL_FAILURE(ConnectServed(application, engine));

        const size_t events = static_cast<size_t>(test.events);
        engine.Command("events " + std::to_string(test.events));
        if (test.allSentFirst) {
            ASSERT_TRUE(engine.WaitForLine("sent events " + std::to_string(test.events) + " ", kManyEventsWait));
        }
        std::thread reader;
        if (test.onPumpingThread) {
            ReadState(context, watch);
        } else {
            reader = std::thread([&] { ReadState(context, watch); });
        }
        const bool delivered = AwaitCount(
            application, [&] { return watch.ids.Count() + (watch.read.load() ? 1 : 0); }, events + 1);
        if (reader.joinable()) reader.join();
        ASSERT_TRUE(delivered) << watch.ids.Count() << " events";
        EXPECT_EQ(watch.readResult.load(), LY_RESULT_OK);
        EXPECT_EQ(watch.outsideFrame.load(), 0);
        EXPECT_EQ(watch.overlapping.load(), 0);
        EXPECT_THAT(watch.ids.Values(), ElementsAreArray(OneTo(test.events)));
    }
}

// With its own scheduler the application runs its jobs on a thread of its
// own, and a handler there may read the state: the answer needs no job of
// that thread.
TEST(JobFrameTest, CustomSchedulerThreadReadsTheStateInsideAHandler) {
    constexpr int kEvents = 3;
    EngineProcess engine(kEngineSimulator, {});
    ASSERT_TRUE(engine.Running());
    FrameWatch watch;
    watch.readsState = true;
    Application application(LY_SCHEDULINGMODE_CUSTOM);
    watch.application = &application;
    int ticket = 0;
    ASSERT_EQ(lyRegisterEventHandler(application.Context(), &ticket, &WatchEvent, &watch), LY_RESULT_OK);
    ASSERT_NO_FATAL_FAILURE(ConnectServed(application, engine));
    engine.Command("events " + std::to_string(kEvents));
    ASSERT_TRUE(watch.ids.WaitForCount(kEvents, kWait.count())) << watch.ids.Values().size() << " events";
    EXPECT_TRUE(watch.read.load());
    EXPECT_EQ(watch.readResult.load(), LY_RESULT_OK);
    EXPECT_EQ(watch.outsideFrame.load(), 0);
    EXPECT_EQ(watch.overlapping.load(), 0);
    EXPECT_THAT(watch.ids.Values(), ElementsAreArray(OneTo(kEvents)));
}

}  // namespace
}  // namespace LyraTest
