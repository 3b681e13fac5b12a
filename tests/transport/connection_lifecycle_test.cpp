// Connection-state handlers that enable or disable the connection while the
// application enables, disables, shuts down or releases the context: no
// call waits for another forever, in any scheduling mode. No engine runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "lyra/client.hpp"
#include "tests/transport/transport_fixture.h"

using namespace LyraTest;
using ::testing::Each;
using ::testing::ElementsAre;

namespace {

constexpr LY_CONNECTIONSTATE kDisconnected = LY_CONNECTIONSTATE_DISCONNECTED;
constexpr LY_CONNECTIONSTATE kTrying = LY_CONNECTIONSTATE_TRYINGTOCONNECT;

std::string ModeName(LY_SCHEDULINGMODE mode) {
    switch (mode) {
        case LY_SCHEDULINGMODE_USERFRAME:
            return "UserFrame";
        case LY_SCHEDULINGMODE_CUSTOM:
            return "Custom";
        default:
            return "DirectCall";
    }
}

// A context of the fixture whose connection-state handler, registered
// through the entry point, records each state and then reacts to it.
class LifecycleTest : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        engine_.Stop();
    }
    void TearDown() override {
        // Through the layer: the handle may be released already.
        if (ticket_ != 0) context_->GetTransportLayer()->UnregisterConnectionStateChangedHandler(ticket_);
        TransportTest::TearDown();
    }

    void Handle(std::function<void(lyContext*, LY_CONNECTIONSTATE)> react) {
        react_ = std::move(react);
        lyContext* const context = handle_;
        ASSERT_EQ(Ly::RegisterConnectionStateChangedHandler(handle_, &ticket_,
                                                            [this, context](LY_CONNECTIONSTATE state) {
                                                                seen_.Add(state);
                                                                react_(context, state);
                                                            }),
                  LY_RESULT_OK);
    }
    bool AwaitSeen(const std::vector<LY_CONNECTIONSTATE>& expected) {
        return Await(seen_, [&](const std::vector<LY_CONNECTIONSTATE>& seen) { return seen == expected; });
    }

    Recorder<LY_CONNECTIONSTATE> seen_;
    // What the handler's own calls returned.
    Recorder<LY_RESULT> results_;

private:
    std::function<void(lyContext*, LY_CONNECTIONSTATE)> react_;
    int ticket_ = 0;
};

enum class AppCall { Disable, ShutdownContext, ReleaseContext };

struct EnableCase {
    LY_SCHEDULINGMODE mode;
    AppCall call;
    const char* name;
};

class EnableFromAHandlerTest : public LifecycleTest, public ::testing::WithParamInterface<EnableCase> {
protected:
    LY_SCHEDULINGMODE SchedulingMode() const override { return GetParam().mode; }
};

}  // namespace

// The handler keeps the connection enabled: it enables again whenever it
// sees "disconnected", which the application's own call brings about.
TEST_P(EnableFromAHandlerTest, ApplicationCallReturns) {
    Handle([this](lyContext* context, LY_CONNECTIONSTATE state) {
        if (state == kDisconnected) results_.Add(lyEnableConnection(context));
    });
    ASSERT_EQ(lyEnableConnection(handle_), LY_RESULT_OK);
    ASSERT_TRUE(AwaitSeen({kTrying}));
    const size_t startsBefore = threads_.Started().size();

    switch (GetParam().call) {
        case AppCall::Disable:
            EXPECT_EQ(lyDisableConnection(handle_), LY_RESULT_OK);
            break;
        case AppCall::ShutdownContext:
            EXPECT_EQ(lyShutdownContext(handle_, 1000, LY_FALSE), LY_RESULT_OK);
            break;
        case AppCall::ReleaseContext:
            EXPECT_EQ(lyReleaseContext(&handle_), LY_RESULT_OK);
            break;
    }
    ASSERT_TRUE(Await(results_, [](const std::vector<LY_RESULT>& results) { return !results.empty(); }));
    EXPECT_THAT(results_.Values(), ElementsAre(LY_RESULT_OK));
    if (GetParam().call == AppCall::Disable) {
        // Enabled after it was disabled: the connection comes back.
        EXPECT_TRUE(AwaitSeen({kTrying, kDisconnected, kTrying}));
    } else {
        // A context that shuts down keeps its connection down.
        EXPECT_EQ(threads_.Started().size(), startsBefore);
        EXPECT_THAT(seen_.Values(), ElementsAre(kTrying, kDisconnected));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, EnableFromAHandlerTest,
    ::testing::Values(EnableCase{LY_SCHEDULINGMODE_DIRECTCALL, AppCall::Disable, "DirectCallDisable"},
                      EnableCase{LY_SCHEDULINGMODE_USERFRAME, AppCall::Disable, "UserFrameDisable"},
                      EnableCase{LY_SCHEDULINGMODE_CUSTOM, AppCall::Disable, "CustomDisable"},
                      EnableCase{LY_SCHEDULINGMODE_DIRECTCALL, AppCall::ShutdownContext, "DirectCallShutdown"},
                      EnableCase{LY_SCHEDULINGMODE_USERFRAME, AppCall::ShutdownContext, "UserFrameShutdown"},
                      EnableCase{LY_SCHEDULINGMODE_CUSTOM, AppCall::ShutdownContext, "CustomShutdown"},
                      EnableCase{LY_SCHEDULINGMODE_DIRECTCALL, AppCall::ReleaseContext, "DirectCallRelease"},
                      EnableCase{LY_SCHEDULINGMODE_USERFRAME, AppCall::ReleaseContext, "UserFrameRelease"},
                      EnableCase{LY_SCHEDULINGMODE_CUSTOM, AppCall::ReleaseContext, "CustomRelease"}),
    [](const ::testing::TestParamInfo<EnableCase>& info) { return std::string(info.param.name); });

namespace {

class DisableFromAHandlerTest : public LifecycleTest, public ::testing::WithParamInterface<LY_SCHEDULINGMODE> {
protected:
    LY_SCHEDULINGMODE SchedulingMode() const override { return GetParam(); }

    // With user frames a second application thread runs the jobs, so that
    // the handler may run while this one is inside its enable.
    void StartFrames() {
        if (GetParam() != LY_SCHEDULINGMODE_USERFRAME) return;
        frames_ = std::thread([this, context = handle_] {
            while (!stopFrames_.load()) {
                lyPerformScheduledJobs(context);
                std::this_thread::yield();
            }
        });
    }
    void TearDown() override {
        stopFrames_ = true;
        if (frames_.joinable()) frames_.join();
        LifecycleTest::TearDown();
    }

    std::atomic<bool> stopFrames_{false};
    std::thread frames_;
};

}  // namespace

// The handler disables the connection as soon as it sees it trying, which
// may be while the application is still inside the enable that started it.
TEST_P(DisableFromAHandlerTest, ApplicationEnableReturns) {
    Handle([this](lyContext* context, LY_CONNECTIONSTATE state) {
        if (state == kTrying) results_.Add(lyDisableConnection(context));
    });
    StartFrames();
    constexpr size_t kRounds = 5;
    std::vector<LY_CONNECTIONSTATE> expected;
    for (size_t round = 1; round <= kRounds; ++round) {
        ASSERT_EQ(lyEnableConnection(handle_), LY_RESULT_OK);
        ASSERT_TRUE(Await(results_, [&](const std::vector<LY_RESULT>& results) { return results.size() == round; }));
        // A handler on a library thread may not wait for that thread.
        if (GetParam() == LY_SCHEDULINGMODE_DIRECTCALL) ASSERT_EQ(lyDisableConnection(handle_), LY_RESULT_OK);
        expected.push_back(kTrying);
        expected.push_back(kDisconnected);
        ASSERT_TRUE(AwaitSeen(expected));
    }
    const LY_RESULT fromHandler =
        GetParam() == LY_SCHEDULINGMODE_DIRECTCALL ? LY_RESULT_CALLEDFROMCALLBACKTHREAD : LY_RESULT_OK;
    EXPECT_THAT(results_.Values(), Each(fromHandler));
}

INSTANTIATE_TEST_SUITE_P(Modes, DisableFromAHandlerTest,
                         ::testing::Values(LY_SCHEDULINGMODE_DIRECTCALL, LY_SCHEDULINGMODE_USERFRAME,
                                           LY_SCHEDULINGMODE_CUSTOM),
                         [](const ::testing::TestParamInfo<LY_SCHEDULINGMODE>& info) { return ModeName(info.param); });

namespace {

class StopWhileStartingTest : public TransportTest, public ::testing::WithParamInterface<LY_SCHEDULINGMODE> {
protected:
    LY_SCHEDULINGMODE SchedulingMode() const override { return GetParam(); }
};

}  // namespace

// After a version mismatch a new start first joins the thread that ended;
// the handler of the mismatch is let go right then and stops the layer,
// while the start is still at work. The start carries the stop out.
TEST_P(StopWhileStartingTest, StartCarriesOutTheStop) {
    constexpr LY_CONNECTIONSTATE kTooLow = LY_CONNECTIONSTATE_SERVERVERSIONTOOLOW;
    engine_.SetReply("GET_VERSION", LyraSim::Reply::WithText("0"));
    std::promise<void> starting;
    std::shared_future<void> started = starting.get_future().share();
    layer_->RegisterConnectionStateChangedHandler(std::make_shared<Lyra::CallbackHandler<void(LY_CONNECTIONSTATE)>>(
        [this, started](LY_CONNECTIONSTATE state) {
            if (state != kTooLow) return;
            started.wait();
            layer_->Shutdown();
        },
        nullptr, false));
    layer_->Start();
    const uint32_t ended = threads_.Started().back();  // the connection thread
    ASSERT_TRUE(states_.WaitFor({kTrying, kTooLow}, kWaitMs));

    // The new start cannot connect before the stop.
    engine_.Stop();
    threads_.BeforeJoinOf(ended, [&starting] { starting.set_value(); });
    layer_->Start();
    EXPECT_TRUE(states_.WaitFor({kTrying, kTooLow, kTrying, kDisconnected}, kWaitMs))
        << "the stop came after the start";
    EXPECT_EQ(layer_->GetConnectionState(), kDisconnected);
}

INSTANTIATE_TEST_SUITE_P(Modes, StopWhileStartingTest,
                         ::testing::Values(LY_SCHEDULINGMODE_DIRECTCALL, LY_SCHEDULINGMODE_CUSTOM),
                         [](const ::testing::TestParamInfo<LY_SCHEDULINGMODE>& info) { return ModeName(info.param); });
