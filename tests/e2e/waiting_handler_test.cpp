// An event handler that waits for the application's own thread, as one
// that hands its work over to a UI thread and waits for it does: a
// blocking call on that thread still gets its answer, however many events
// wait behind the handler, none of them is lost, and neither are those a
// lost connection brought before it was replaced.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/e2e/api_calls.h"
#include "tests/e2e/application.h"
#include "tests/e2e/engine.h"

namespace LyraTest {
namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;

// More than the library takes in (10000) before the handlers catch up.
constexpr int kEvents = 12000;
// The waits for what comes behind that many events have no limit of their
// own: under the sanitizers or Wine on a loaded machine they take long, and
// the run's per-test time-out ends a wait that never would.
constexpr std::chrono::hours kNoLimit{1};

// Records the events' ids; every call waits until the handler is released.
class WaitingHandler {
public:
    static void OnEvent(LY_CONSTHANDLE asyncData, void* self) {
        auto& handler = *static_cast<WaitingHandler*>(self);
        handler.ids_.Add(IntegerOf(asyncData, "Id").value_or(-1));
        std::unique_lock lock(handler.mutex_);
        handler.releasedChanged_.wait(lock, [&] { return handler.released_; });
    }

    void WaitForCalls(size_t count) {
        ids_.WaitForCount(count, std::chrono::duration_cast<std::chrono::milliseconds>(kNoLimit).count());
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        releasedChanged_.notify_all();
    }
    std::vector<int> Ids() const { return ids_.Values(); }

private:
    Recorder<int> ids_;
    std::mutex mutex_;
    std::condition_variable releasedChanged_;
    bool released_ = false;
};

std::vector<int> OneTo(int count) {
    std::vector<int> ids;
    for (int id = 1; id <= count; ++id) ids.push_back(id);
    return ids;
}

// The engine answers the read behind all the events, so the answer waits
// behind every one that the handler has not taken.
TEST(WaitingHandlerTest, ABlockingReadIsAnsweredWhileTheHandlerWaitsForIt) {
    EngineProcess engine(kEngineSimulator, {"--hold", std::to_string(LY_COMMANDTYPE_GETSTATE)});
    ASSERT_TRUE(engine.Running());
    WaitingHandler handler;
    Application application(LY_SCHEDULINGMODE_DIRECTCALL);
    int ticket = 0;
    ASSERT_EQ(lyRegisterEventHandler(application.Context(), &ticket, &WaitingHandler::OnEvent, &handler), LY_RESULT_OK);
    application.Connect();

    // On a thread of its own, while this one has the engine answer it.
    LY_HANDLE bag = LY_EMPTY_HANDLE;
    std::future<LY_RESULT> read = std::async(
        std::launch::async, [&] { return lyGetState(application.Context(), LY_STATEPATH_EYETRACKING, &bag); });
    ASSERT_TRUE(engine.WaitForLine("request ", kWait));
    engine.Command("events " + std::to_string(kEvents));
    engine.Command("answer " + std::to_string(LY_COMMANDTYPE_GETSTATE));
    // A read that waited for the handler, which waits for the read, would
    // never return.
    EXPECT_EQ(read.get(), LY_RESULT_OK);
    handler.WaitForCalls(1);
    EXPECT_EQ(handler.Ids().size(), 1u) << "answered while the handler still waits";
    handler.Release();
    EXPECT_EQ(StringOf(bag, "StatePath"), LY_STATEPATH_EYETRACKING);
    if (bag != LY_EMPTY_HANDLE) lyReleaseObject(&bag);

    handler.WaitForCalls(kEvents);
    EXPECT_EQ(handler.Ids(), OneTo(kEvents));
}

void IgnoreQuery(LY_CONSTHANDLE, void*) {}

// The engine loses the connection right behind what it sent last, events
// and then the answer to a read, and takes the client back at once: while
// the handler still waits, the replacement is handled, and afterwards all
// of it reaches the application; only the request left unanswered fails.
TEST(WaitingHandlerTest, WhatAReplacedConnectionBroughtIsDelivered) {
    EngineProcess engine(kEngineSimulator, {"--hold", std::to_string(LY_COMMANDTYPE_GETSTATE), "--hold",
                                            std::to_string(LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL)});
    ASSERT_TRUE(engine.Running());
    WaitingHandler handler;
    Completions completions;
    Application application(LY_SCHEDULINGMODE_DIRECTCALL);
    lyContext* context = application.Context();
    int ticket = 0;
    ASSERT_EQ(lyRegisterEventHandler(context, &ticket, &WaitingHandler::OnEvent, &handler), LY_RESULT_OK);
    ASSERT_EQ(lyRegisterQueryHandler(context, &ticket, &IgnoreQuery, nullptr), LY_RESULT_OK);
    application.Connect();
    ASSERT_THAT(engine.WaitForRequests(LY_COMMANDTYPE_REGISTERQUERYHANDLER, 1, kWait), SizeIs(1));
    ASSERT_EQ(lyGetStateAsync(context, LY_STATEPATH_EYETRACKING, &Completions::Callback, &completions), LY_RESULT_OK);
    ASSERT_THAT(engine.WaitForRequests(LY_COMMANDTYPE_GETSTATE, 1, kWait), SizeIs(1));
    ASSERT_EQ(ExecuteCommand(context, LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL, {}, &Completions::Callback, &completions),
              LY_RESULT_OK);
    ASSERT_THAT(engine.WaitForRequests(LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL, 1, kWait), SizeIs(1));

    engine.Command("events " + std::to_string(kEvents));
    engine.Command("answer " + std::to_string(LY_COMMANDTYPE_GETSTATE));
    engine.Command("drop");
    // Sent again once the replacement has been handled.
    const bool replaced = engine.WaitForRequests(LY_COMMANDTYPE_REGISTERQUERYHANDLER, 2, kNoLimit).size() == 2;
    handler.Release();
    ASSERT_TRUE(replaced);
    handler.WaitForCalls(kEvents);
    EXPECT_EQ(handler.Ids(), OneTo(kEvents));
    ASSERT_TRUE(application.WaitUntil(completions.seen, [](const auto& seen) { return seen.size() >= 2; }));
    const auto seen = completions.seen.Values();
    EXPECT_EQ(seen[0].result, LY_RESULT_OK) << "the answer that arrived";
    EXPECT_EQ(seen[1].result, LY_RESULT_CANCELLED);
    EXPECT_THAT(application.states.Values(),
                ElementsAre(LY_CONNECTIONSTATE_TRYINGTOCONNECT, LY_CONNECTIONSTATE_CONNECTED));
}

}  // namespace
}  // namespace LyraTest
