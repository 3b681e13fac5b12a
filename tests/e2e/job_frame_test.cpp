// The application's jobs against the simulator, with user frames and with
// the application's own scheduler: a state change that runs late touches
// nothing of the connection made since.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/e2e/api_calls.h"
#include "tests/e2e/application.h"
#include "tests/e2e/engine.h"

namespace LyraTest {
namespace {

using ::testing::ElementsAreArray;
using ::testing::SizeIs;

std::vector<int> OneTo(int count) {
    std::vector<int> ids;
    for (int id = 1; id <= count; ++id) ids.push_back(id);
    return ids;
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
    ASSERT_TRUE(engine.WaitForLine("sent events " + std::to_string(kEvents) + " ", kWait));
    ASSERT_TRUE(application.WaitUntil([&] {
        return events.Values().size() >= kEvents && !completions.seen.Values().empty();
    })) << events.Values().size()
        << " events";
    EXPECT_THAT(application.states.Values(),
                ElementsAreArray({LY_CONNECTIONSTATE_TRYINGTOCONNECT, LY_CONNECTIONSTATE_CONNECTED}));
    ASSERT_THAT(completions.seen.Values(), SizeIs(1));
    EXPECT_EQ(completions.seen.Values()[0].result, LY_RESULT_OK);
    EXPECT_THAT(events.Values(), ElementsAreArray(OneTo(kEvents)));
}

}  // namespace
}  // namespace LyraTest
