// The transport layer against the engine simulator: connection states and
// their log lines, version checks, reconnection, start and shutdown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/transport/transport_fixture.h"
#include "transport/connector_pipe.h"
#include "transport/frame_writer.h"
#include "transport/named_pipe_connector.h"

using namespace LyraTest;
using LyraSim::Reply;
using ::testing::ElementsAre;

namespace {

// Drives one transport layer against an engine simulator and checks which connection states reach
// its handler, what is logged and which requests the engine saw. The fixture has the engine
// running and the layer built but not started when a test begins, so a test sets replies,
// connectors or extra handlers first and then calls Start or Connect. The states recorder keeps
// the whole history of a test, so expected lists grow with each phase instead of starting over.
// Most of the work happens on library threads, so tests wait for a state, request or frame before
// they check what depends on it.
constexpr LY_CONNECTIONSTATE kConnected = LY_CONNECTIONSTATE_CONNECTED;
constexpr LY_CONNECTIONSTATE kDisconnected = LY_CONNECTIONSTATE_DISCONNECTED;
constexpr LY_CONNECTIONSTATE kTrying = LY_CONNECTIONSTATE_TRYINGTOCONNECT;

double Now() { return Lyra::Platform::PerformanceCounterMilliseconds(); }

}  // namespace

TEST_F(TransportTest, ConnectsShutsDownAndConnectsAgainWithTheirLogLines) {
    ASSERT_TRUE(Connect());
    EXPECT_TRUE(layer_->IsConnected());
    EXPECT_EQ(layer_->GetConnectionState(), kConnected);
    EXPECT_TRUE(Logged(LY_LOGLEVEL_INFO, "TransportLayer", "Connecting..."));
    EXPECT_TRUE(Logged(LY_LOGLEVEL_INFO, "TransportLayer", "Connected!"));

    layer_->Shutdown();
    // Delivered before Shutdown returns.
    EXPECT_THAT(states_.Values(), ElementsAre(kTrying, kConnected, kDisconnected));
    EXPECT_FALSE(layer_->IsConnected());
    for (const char* line : {"Shutting down Transport Layer...", "Transport Layer shutdown completed!"}) {
        EXPECT_TRUE(Logged(LY_LOGLEVEL_INFO, "TransportLayer", line)) << line;
    }
    for (const char* line : {"Closing named pipe connection...", "Named pipe connection closed!"}) {
        EXPECT_TRUE(Logged(LY_LOGLEVEL_INFO, "NamedPipeConnection", line)) << line;
    }
    EXPECT_TRUE(Logged(LY_LOGLEVEL_INFO, "TransportLayer", "Disconnected!"));

    layer_->Start();
    // The first two phases stay in the history, so the second start shows up as entries four and
    // five.
    EXPECT_TRUE(states_.WaitFor({kTrying, kConnected, kDisconnected, kTrying, kConnected}, kWaitMs));
    // Connections count from 0: the one made before the shutdown is 0, the one after it is 1.
    EXPECT_TRUE(engine_.WaitForConnection(1, kWaitMs));
}

// One reply to the version question and the state that must follow kTrying. A non-null errorLine
// also marks the replies after which the layer gives up.
struct VersionCase {
    const char* reply;
    LY_CONNECTIONSTATE state;
    const char* errorLine;  // nullptr: none
};

class VersionTest : public TransportTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, EngineVersionDecidesTheState) {
    const VersionCase& c = GetParam();
    engine_.SetReply("GET_VERSION", Reply::WithText(c.reply));
    layer_->Start();
    // The wait compares the whole history for equality, so it suits only points where no further
    // state can arrive unprompted. Here both outcomes are resting points: connected, or given up.
    ASSERT_TRUE(states_.WaitFor({kTrying, c.state}, kWaitMs));
    if (c.errorLine) {
        EXPECT_TRUE(Logged(LY_LOGLEVEL_ERROR, "TransportLayer", c.errorLine));
        // The version is judged before the engine is asked to connect, so a mismatch leaves no
        // such request.
        EXPECT_EQ(engine_.CountRequests("CONNECT"), 0u);
        // The thread ended by itself; shutting down joins it without a line.
        layer_->Shutdown();
        EXPECT_EQ(CountLogged("Shutting down Transport Layer..."), 0u);
        EXPECT_THAT(states_.Values(), ElementsAre(kTrying, c.state));
        // A new start tries again.
        engine_.SetReply("GET_VERSION", Reply::WithText("1"));
        layer_->Start();
        EXPECT_TRUE(states_.WaitFor({kTrying, c.state, kTrying, kConnected}, kWaitMs));
    }
}

// Version 1 is accepted, 0 is too low and 2 too high. Parsing is lenient: " 1x" counts as 1
// despite the space and the trailing letter. "-1" wraps to 4294967295 as an unsigned 32-bit
// number, so it is reported as too high, not too low.
INSTANTIATE_TEST_SUITE_P(
    Replies, VersionTest,
    ::testing::Values(VersionCase{"1", kConnected, nullptr}, VersionCase{" 1x", kConnected, nullptr},
                      VersionCase{"0", LY_CONNECTIONSTATE_SERVERVERSIONTOOLOW,
                                  "Server/client version mismatch. Actual server version: 0"},
                      VersionCase{"2", LY_CONNECTIONSTATE_SERVERVERSIONTOOHIGH,
                                  "Server/client version mismatch. Actual server version: 2"},
                      VersionCase{"-1", LY_CONNECTIONSTATE_SERVERVERSIONTOOHIGH,
                                  "Server/client version mismatch. Actual server version: 4294967295"}));

TEST_F(TransportTest, VersionMismatchThreadIsJoinedByANewStartAndByDestruction) {
    constexpr LY_CONNECTIONSTATE kTooHigh = LY_CONNECTIONSTATE_SERVERVERSIONTOOHIGH;
    engine_.SetReply("GET_VERSION", Reply::WithText("2"));
    layer_->Start();
    ASSERT_TRUE(states_.WaitFor({kTrying, kTooHigh}, kWaitMs));
    // No Shutdown comes in between, so this start has to join the thread that the first mismatch
    // left behind.
    layer_->Start();
    ASSERT_TRUE(states_.WaitFor({kTrying, kTooHigh, kTrying, kTooHigh}, kWaitMs));
    // TearDown checks that both connection threads were joined.
    layer_.reset();
}

class VersionMismatchStopTest : public TransportTest, public ::testing::WithParamInterface<LY_SCHEDULINGMODE> {
protected:
    // SetUp asks for the mode before it initializes the library, so the parameter holds for the
    // whole life of the context.
    LY_SCHEDULINGMODE SchedulingMode() const override { return GetParam(); }
};

// Nothing retries after a mismatch: the connection thread stops the state
// dispatcher at once, without waiting for the application's frame, and
// leaves itself to be joined later. The change still reaches the handlers.
TEST_P(VersionMismatchStopTest, ConnectionThreadStopsTheStateDispatcher) {
    engine_.SetReply("GET_VERSION", Reply::WithText("2"));
    // Threads may already have been started during SetUp, so the new ones are found by position.
    // With 3 earlier threads, started[3] is the dispatcher's worker and started[4] the connection
    // thread.
    const size_t before = threads_.Started().size();
    layer_->Start();
    const std::vector<uint32_t> started = threads_.Started();
    ASSERT_EQ(started.size(), before + 2) << "the dispatcher's worker, then the connection thread";
    // This waits without performing any scheduled jobs, so with user frames it succeeds only if
    // the join does not depend on a frame.
    EXPECT_TRUE(threads_.WaitUntilJoined(started[before], kWaitMs));
    EXPECT_EQ(threads_.Unjoined().count(started[before + 1]), 1u);
    // Await performs the jobs while it waits when user frames are on. With direct calls it only
    // waits.
    EXPECT_TRUE(Await(states_, [](const std::vector<LY_CONNECTIONSTATE>& seen) {
        return seen == std::vector<LY_CONNECTIONSTATE>{kTrying, LY_CONNECTIONSTATE_SERVERVERSIONTOOHIGH};
    }));
}

INSTANTIATE_TEST_SUITE_P(Modes, VersionMismatchStopTest,
                         ::testing::Values(LY_SCHEDULINGMODE_DIRECTCALL, LY_SCHEDULINGMODE_USERFRAME));

class UnusableReplyTest : public TransportTest, public ::testing::WithParamInterface<Reply> {};

TEST_P(UnusableReplyTest, IsAFailedAttemptRetriedAfterThePause) {
    engine_.SetReply("GET_VERSION", GetParam());
    const double started = Now();
    layer_->Start();
    // A second version request is the proof of a retry; the states cannot show it, because a
    // failed attempt reports none.
    ASSERT_TRUE(engine_.WaitForRequests("GET_VERSION", 2, kWaitMs));
    const std::vector<LyraSim::ConnectorRequest> requests = engine_.Requests();
    // The simulator's own arrival times give the pause between attempts, with 20 ms of tolerance.
    // The next check measures it again from before the start, on this thread.
    EXPECT_GE(requests.back().arrivedMs - requests.front().arrivedMs, Lyra::LY_RECONNECT_DELAY_MS - 20);
    EXPECT_GE(Now() - started, Lyra::LY_RECONNECT_DELAY_MS - 20);
    EXPECT_EQ(engine_.CountRequests("CONNECT"), 0u);
    // Retrying repeats no state: kTrying stands once for the whole series of attempts.
    EXPECT_THAT(states_.Values(), ElementsAre(kTrying));
    // Unlike a version mismatch, an unusable reply must not produce an error line from any
    // component.
    for (const LogLine& line : log_.Lines()) EXPECT_NE(line.level, LY_LOGLEVEL_ERROR) << line.message;
}

// BuildFrame is the library's own frame writer, so the framing is well formed and the size is what
// makes this reply unusable.
LyraSim::Bytes OversizedReply() {
    Lyra::BinaryStream payload;
    payload.WriteString(std::string(2000, '1'));
    return Lyra::BuildFrame(*payload.buffer);
}

// Text without a number, empty text and 99999999999, which exceeds the 32-bit maximum of
// 4294967295, all fail as versions. The remaining cases fail before there is a text to parse.
INSTANTIATE_TEST_SUITE_P(Replies, UnusableReplyTest,
                         ::testing::Values(Reply::WithText("abc"), Reply::WithText(""), Reply::WithText("99999999999"),
                                           Reply::Closed(), Reply::WithRaw(OversizedReply()),
                                           Reply::WithRaw({3, 0, 0, 0, '1'})));

TEST_F(TransportTest, UnansweredMinorVersionDelaysConnectByTheWait) {
    engine_.SetReply("GET_MINORVERSION", Reply::Held());
    ASSERT_TRUE(Connect());
    // The unanswered call ends when the client gives it up.
    ASSERT_TRUE(engine_.WaitForExchangesToEnd(kWaitMs));
    double versionAnswered = 0;
    double givenUp = 0;
    double connected = 0;
    // The zeros above are overwritten by the matching requests. If the minor version question
    // never came, givenUp stays 0 and the last check fails.
    for (const LyraSim::ConnectorRequest& request : engine_.Requests()) {
        // The arrival of the question stands in for its answer, which can only come later. The
        // measured gap is therefore never shorter than the real one, and the lower bound below
        // holds.
        if (request.query == "GET_VERSION") versionAnswered = request.arrivedMs;
        if (request.query == "GET_MINORVERSION") givenUp = request.endedMs;
        if (request.query == "CONNECT") connected = request.arrivedMs;
    }
    // The wait began after the version's answer and before the question
    // reached the engine, which may take a while on a loaded machine.
    EXPECT_GE(connected - versionAnswered, Lyra::LY_MINOR_VERSION_WAIT_MS - 20);
    // The connect did not wait for the unanswered call: it came while the
    // call was still open.
    EXPECT_LT(connected, givenUp);
}

TEST_F(TransportTest, EngineRestartIsReportedAndReconnected) {
    ASSERT_TRUE(Connect());
    engine_.Stop();
    // The engine is down, so no reconnect can add a fourth state while this waits.
    ASSERT_TRUE(states_.WaitFor({kTrying, kConnected, kTrying}, kWaitMs));
    EXPECT_TRUE(Logged(LY_LOGLEVEL_INFO, "TransportLayer", "Disconnected!"));
    EXPECT_FALSE(layer_->IsConnected());
    EXPECT_FALSE(layer_->Send(Lyra::BinaryStream()));
    ASSERT_TRUE(engine_.Start());
    EXPECT_TRUE(states_.WaitFor({kTrying, kConnected, kTrying, kConnected}, kWaitMs));
    // The simulator's numbering goes on across its restart, so the new connection is 1.
    EXPECT_TRUE(engine_.WaitForConnection(1, kWaitMs));
}

namespace {

using Numbered = std::pair<std::string, Lyra::ConnectionNumber>;

// Records every frame with the number of its connection, and every
// replacement with the new connection's number.
struct ReplacementRecorder {
    // Tests create this before they start the layer, so the handlers are in place for the first
    // frame and the first replacement.
    explicit ReplacementRecorder(Lyra::TransportLayer& layer) {
        layer.SetNumberedDataReceivedHandler(
            [this](const Lyra::BinaryStream& frame, Lyra::ConnectionNumber connection) {
                frames.Add({TextOf(frame), connection});
            });
        layer.RegisterConnectionReplacedHandler(std::make_shared<Lyra::CallbackHandler<void(Lyra::ConnectionNumber)>>(
            [this](Lyra::ConnectionNumber connection) { replaced.Add(connection); }, nullptr, false));
    }
    Recorder<Numbered> frames;
    Recorder<Lyra::ConnectionNumber> replaced;
};

}  // namespace

TEST_F(TransportTest, SilentReconnectIsAnnouncedWithTheNewConnectionsNumber) {
    ReplacementRecorder recorder(*layer_);
    const auto first = Connect();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->SendFrame(BytesOf("old")));
    // The old frame has to arrive before the drop; otherwise it could be lost with its connection
    // and its number would never be known.
    ASSERT_TRUE(recorder.frames.WaitForCount(1, kWaitMs));
    // Only the connection ends while the engine keeps serving, so the layer can connect again at
    // once.
    first->Drop();
    const auto second = engine_.WaitForConnection(1, kWaitMs);
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->SendFrame(BytesOf("new")));
    ASSERT_TRUE(recorder.frames.WaitForCount(2, kWaitMs));
    ASSERT_TRUE(recorder.replaced.WaitForCount(1, kWaitMs));

    // The first number is read from the frame, not assumed. Only the step matters: if the old
    // connection is 7, the new one must be 8.
    const Lyra::ConnectionNumber old = recorder.frames.Values()[0].second;
    EXPECT_THAT(recorder.frames.Values(), ElementsAre(Numbered{"old", old}, Numbered{"new", old + 1}));
    EXPECT_THAT(recorder.replaced.Values(), ElementsAre(old + 1));
    // No second kTrying appears, in contrast to an engine restart: a quick reconnect is told only
    // through the replacement handler.
    EXPECT_THAT(states_.Values(), ElementsAre(kTrying, kConnected));
}

TEST_F(TransportTest, ShutdownDuringThePauseEndsWithDisconnected) {
    // Without an engine each attempt fails, which keeps the layer between attempts.
    engine_.Stop();
    layer_->Start();
    ASSERT_TRUE(states_.WaitFor({kTrying}, kWaitMs));
    // Gives the first attempt time to fail, so that the shutdown falls into the pause before the
    // next one.
    Lyra::Platform::SleepMilliseconds(50);
    layer_->Shutdown();
    EXPECT_THAT(states_.Values(), ElementsAre(kTrying, kDisconnected));
    EXPECT_EQ(CountLogged("Connected!"), 0u);

    ASSERT_TRUE(engine_.Start());
    layer_->Start();
    EXPECT_TRUE(states_.WaitFor({kTrying, kDisconnected, kTrying, kConnected}, kWaitMs));
}

TEST_F(TransportTest, StartWithoutConnectorThrowsAndLeavesTheLayerStopped) {
    layer_->SetConnector(nullptr);
    try {
        layer_->Start();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Connector not set.");
    }
    EXPECT_EQ(layer_->GetConnectionState(), kDisconnected);
    layer_->SetConnector(context_->GetConnector());
    // Connect expects exactly kTrying and kConnected, so it also shows that the failed start
    // reported no state.
    EXPECT_TRUE(Connect());
}

TEST_F(TransportTest, SecondStartAndRepeatedShutdownsDoNothing) {
    layer_->Shutdown();
    // Shutting down a layer that was never started must not leave a single line in its scope.
    for (const LogLine& line : log_.Lines()) EXPECT_NE(line.scope, Scope("TransportLayer")) << line.message;
    ASSERT_TRUE(Connect());
    layer_->Start();
    layer_->Shutdown();
    layer_->Shutdown();
    EXPECT_EQ(CountLogged("Connecting..."), 1u);
    EXPECT_EQ(CountLogged("Shutting down Transport Layer..."), 1u);
    // The second start opened no connection of its own.
    EXPECT_EQ(engine_.ConnectionCount(), 1u);
}

class FailedThreadStartTest : public TransportTest, public ::testing::WithParamInterface<int> {};

// The first start is the dispatcher's worker, the second the connection thread.
TEST_P(FailedThreadStartTest, LeavesTheLayerStoppedAndStartable) {
    // The countdown begins after SetUp, so only threads of the layer count. With 2, the worker's
    // start lowers it to 1 and succeeds, and the connection thread's start lowers it to 0 and
    // throws.
    threads_.FailStart(GetParam());
    EXPECT_ANY_THROW(layer_->Start());
    EXPECT_EQ(layer_->GetConnectionState(), kDisconnected);
    layer_->Shutdown();
    EXPECT_EQ(CountLogged("Shutting down Transport Layer..."), 0u);
    // The countdown has reached 0, which disables it, so this start gets both threads. With 2,
    // TearDown also checks that the worker of the failed start was joined.
    EXPECT_TRUE(Connect());
}

INSTANTIATE_TEST_SUITE_P(Starts, FailedThreadStartTest, ::testing::Values(1, 2));

class UserFrameTransportTest : public TransportTest {
protected:
    LY_SCHEDULINGMODE SchedulingMode() const override { return LY_SCHEDULINGMODE_USERFRAME; }
};

// The replacement waits for the application's frame; the new connection
// is read without it.
TEST_F(UserFrameTransportTest, NewConnectionIsReadBeforeItsReplacementIsDelivered) {
    ReplacementRecorder recorder(*layer_);
    layer_->Start();
    ASSERT_TRUE(Await(states_, [](const std::vector<LY_CONNECTIONSTATE>& seen) { return seen.size() == 2; }));
    const auto first = engine_.WaitForConnection(0, kWaitMs);
    ASSERT_TRUE(first);
    first->Drop();
    const auto second = engine_.WaitForConnection(1, kWaitMs);
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->SendFrame(BytesOf("new")));
    // Waits on the recorder directly, not through Await: performing jobs here would deliver the
    // replacement and defeat the test.
    EXPECT_TRUE(recorder.frames.WaitForCount(1, kWaitMs)) << "the new connection waits for the application";
    EXPECT_THAT(recorder.replaced.Values(), ::testing::IsEmpty());
    // Now the jobs run, and the held replacement arrives.
    EXPECT_TRUE(
        Await(recorder.replaced, [](const std::vector<Lyra::ConnectionNumber>& seen) { return !seen.empty(); }));
    EXPECT_THAT(states_.Values(), ElementsAre(kTrying, kConnected));
}

TEST_F(UserFrameTransportTest, ShutdownRunsTheDeliveryItWaitsFor) {
    layer_->Start();
    // State changes reach the handlers only through this thread.
    for (int round = 0; round < 500 && states_.Values().size() < 2; ++round) {
        // Up to 500 rounds of 10 ms give about the same five seconds as kWaitMs.
        context_->PerformScheduledJobs();
        Lyra::Platform::SleepMilliseconds(10);
    }
    ASSERT_THAT(states_.Values(), ElementsAre(kTrying, kConnected));

    // Only this thread runs the jobs: the last state arrives only if the
    // shutdown ran its delivery instead of waiting for it.
    layer_->Shutdown();
    EXPECT_THAT(states_.Values(), ElementsAre(kTrying, kConnected, kDisconnected));
}

class CustomTransportTest : public TransportTest {
protected:
    // For this mode SetUp creates the job thread, so jobs_ is set in these tests.
    LY_SCHEDULINGMODE SchedulingMode() const override { return LY_SCHEDULINGMODE_CUSTOM; }
};

// The application holds its jobs back: the stop gives up waiting, says
// what becomes of the changes, and they do reach the handlers later.
TEST_F(CustomTransportTest, ChangesNotDeliveredInTimeFollowWhenTheJobsRun) {
    engine_.Stop();
    layer_->Start();
    // kTrying must be delivered before the jobs are held, so that kDisconnected is the only change
    // left waiting.
    ASSERT_TRUE(states_.WaitFor({kTrying}, kWaitMs));
    jobs_->Hold();
    layer_->Shutdown();
    EXPECT_TRUE(Logged(LY_LOGLEVEL_WARNING, "TransportLayer",
                       "Connection state changes were not delivered in time; they reach the handlers when the "
                       "scheduled jobs run."));
    // Shutdown has returned although its last change is still queued.
    EXPECT_THAT(states_.Values(), ElementsAre(kTrying));
    jobs_->Resume();
    EXPECT_TRUE(states_.WaitFor({kTrying, kDisconnected}, kWaitMs));
}

class SchedulingModeTest : public TransportTest, public ::testing::WithParamInterface<LY_SCHEDULINGMODE> {
protected:
    LY_SCHEDULINGMODE SchedulingMode() const override { return GetParam(); }
};

// The handler runs where the deliveries run (the dispatcher's worker, or the
// thread that performs the jobs), so the stop must not wait for them there.
TEST_P(SchedulingModeTest, ShutdownFromAStateHandlerDoesNotWaitForItself) {
    // Atomic because the handler may run on the dispatcher's worker while this thread reads it.
    std::atomic<bool> stopped{false};
    layer_->RegisterConnectionStateChangedHandler(std::make_shared<Lyra::CallbackHandler<void(LY_CONNECTIONSTATE)>>(
        [&](LY_CONNECTIONSTATE state) {
            // The shutdown below causes a further state, kDisconnected, which comes back to this
            // handler and must not start another shutdown.
            if (state != kConnected) return;
            layer_->Shutdown();
            stopped = true;
        },
        nullptr, false));
    layer_->Start();
    for (int round = 0; round < 500 && states_.Values().size() < 3; ++round) {
        // Needed for deliveries with user frames; with direct calls the dispatcher's worker makes
        // them.
        context_->PerformScheduledJobs();
        Lyra::Platform::SleepMilliseconds(10);
    }
    EXPECT_TRUE(stopped);
    EXPECT_THAT(states_.Values(), ElementsAre(kTrying, kConnected, kDisconnected));
    EXPECT_EQ(CountLogged("Connection state changes were not delivered in time; stopping without them."), 0u)
        << "the stop waited for its own delivery";
}

INSTANTIATE_TEST_SUITE_P(Modes, SchedulingModeTest,
                         ::testing::Values(LY_SCHEDULINGMODE_DIRECTCALL, LY_SCHEDULINGMODE_USERFRAME));

namespace {

// Raises from every attempt and counts the attempts.
class FailingConnector final : public Lyra::IConnector {
public:
    explicit FailingConnector(std::function<bool()> attempt) : attempt_(std::move(attempt)) {}
    bool Connect(std::shared_ptr<Lyra::IConnection>&, const std::string&) override {
        // Recorded before the attempt throws, so a waiting test can see an attempt whose error is
        // not logged yet.
        attempts.Add(Now());
        return attempt_();
    }
    Recorder<double> attempts;

private:
    std::function<bool()> attempt_;
};

struct FailureCase {
    const char* name;
    std::function<bool()> attempt;
    const char* errorLine;
};

}  // namespace

class ConnectorFailureTest : public TransportTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ConnectorFailureTest, IsLoggedAndRetriedAfterThePause) {
    auto connector = std::make_shared<FailingConnector>(GetParam().attempt);
    layer_->SetConnector(connector);
    layer_->Start();
    ASSERT_TRUE(connector->attempts.WaitForCount(2, kWaitMs));
    const std::vector<double> attempts = connector->attempts.Values();
    // Both times are taken as an attempt begins, so the gap contains the whole pause.
    EXPECT_GE(attempts[1] - attempts[0], Lyra::LY_RECONNECT_DELAY_MS - 20);
    // Comes before the log is counted: it ends the connection thread, so the second attempt's line
    // has been written by then.
    layer_->Shutdown();
    EXPECT_THAT(states_.Values(), ElementsAre(kTrying, kDisconnected));
    // Once per attempt.
    EXPECT_GE(CountLogged(GetParam().errorLine), 2u);
    EXPECT_TRUE(Logged(LY_LOGLEVEL_ERROR, "TransportLayer", GetParam().errorLine));
}

// The lambdas only throw, so without the explicit bool their return type would be void and they
// would not fit std::function<bool()>. The int is no std::exception and carries no message, hence
// the fixed text. The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Failures, ConnectorFailureTest,
    ::testing::Values(FailureCase{"StandardError", []() -> bool { throw std::runtime_error("pipe trouble"); },
                                  "pipe trouble"},
                      FailureCase{"OtherError", []() -> bool { throw 42; }, "Unknown connection error!"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });
