// Engine state against the simulator: a state written by the application
// is announced to its state-changed handler and read back asynchronously
// and blocking, in every scheduling mode; observers return after the
// engine restarts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/api_calls.h"
#include "tests/e2e/application.h"
#include "tests/e2e/engine.h"

namespace LyraTest {
namespace {

using ::testing::SizeIs;

// What a handler or completion read from the state bag it received.
struct ReadState {
    // Both results start as errors, so a field that was never read differs from one read
    // successfully.
    LY_RESULT result = LY_RESULT_UNKNOWNERROR;
    std::string statePath;
    LY_RESULT rectResult = LY_RESULT_UNKNOWNERROR;
    std::vector<double> rect;
    // Compares the rectangle's doubles exactly. That works here because the test writes whole
    // numbers, which a double holds without rounding.
    bool operator==(const ReadState&) const = default;
};

void PrintTo(const ReadState& read, std::ostream* out) {
    *out << "{" << read.result << " \"" << read.statePath << "\" " << read.rectResult << " [";
    for (double value : read.rect) *out << value << " ";
    *out << "]}";
}

// Turns a bag into plain values that outlive its handle; the caller keeps the handle and releases
// it. The given result is passed through unchanged. An empty handle or an object of another type
// ends the read early, so a result of OK without a bag gives OK, an empty path, an unknown error
// and no rectangle.
ReadState ReadBag(LY_RESULT result, LY_CONSTHANDLE bag) {
    ReadState read{result};
    LY_INTERACTIONOBJECTTYPE type{};
    if (bag == LY_EMPTY_HANDLE || lyGetObjectType(bag, &type) != LY_RESULT_OK ||
        type != LY_INTERACTIONOBJECTTYPE_STATEBAG) {
        return read;
    }
    char path[128];
    // Goes in as the capacity of the buffer. The buffer itself is not initialised, so it is read
    // only after the call has succeeded.
    int size = sizeof path;
    if (lyGetStateBagPath(bag, path, &size) == LY_RESULT_OK) read.statePath = path;
    LY_RECT rect{};
    // The path is fixed, whatever the bag was made for. If there is no such rectangle to read, the
    // result says so and the list stays empty.
    read.rectResult = lyGetStateValueAsRectangle(bag, "eyeTracking.screenBounds", &rect);
    if (read.rectResult == LY_RESULT_OK) read.rect = {rect.X, rect.Y, rect.Width, rect.Height};
    return read;
}

class StateTest : public ::testing::TestWithParam<LY_SCHEDULINGMODE> {
protected:
    // A completion or handler: the result and the content's state bag.
    static void OnAsyncData(LY_CONSTHANDLE asyncData, void* recorder) {
        auto& test = *static_cast<std::pair<StateTest*, Recorder<ReadState>*>*>(recorder);
        LY_RESULT result{};
        lyGetAsyncDataResultCode(asyncData, &result);
        LY_HANDLE bag = LY_EMPTY_HANDLE;
        lyGetAsyncDataContent(asyncData, &bag);
        // The bag is read before its release on the next line, and the entry is stored before the
        // notify wakes the waiting test.
        test.second->Add(ReadBag(result, bag));
        if (bag != LY_EMPTY_HANDLE) lyReleaseObject(&bag);
        test.first->application_.Notify();
    }

    void SetUp() override { ASSERT_TRUE(engine_.Running()); }

    EngineProcess engine_{kEngineSimulator, {}};
    Application application_{GetParam()};
    Recorder<ReadState> changes_;
    Recorder<ReadState> completions_;
    // Two user pointers for the same callback: they share the fixture and differ in the recorder
    // that they fill.
    std::pair<StateTest*, Recorder<ReadState>*> toChanges_{this, &changes_};
    std::pair<StateTest*, Recorder<ReadState>*> toCompletions_{this, &completions_};
};

// The handler watches "eyeTracking" while the test writes "eyeTracking.screenBounds", so this also
// shows that a watched path covers the paths below it. Completions are told apart by position:
// write, read, second write, second read.
TEST_P(StateTest, AWrittenStateIsAnnouncedAndReadsBack) {
    lyContext* context = application_.Context();
    int ticket = 0;
    ASSERT_EQ(lyRegisterStateChangedHandler(context, &ticket, LY_STATEPATH_EYETRACKING, &OnAsyncData, &toChanges_),
              LY_RESULT_OK);
    application_.Connect();
    // The write must wait until the engine knows the observer, or the change could pass
    // unannounced.
    const auto observers = engine_.WaitForRequests(LY_COMMANDTYPE_REGISTERSTATEOBSERVER, 1, kWait);
    ASSERT_THAT(observers, SizeIs(1));
    EXPECT_EQ(observers[0].data.at("StatePath"), "eyeTracking");

    LY_HANDLE bag = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateStateBag(context, &bag, LY_STATEPATH_EYETRACKINGSCREENBOUNDS), LY_RESULT_OK);
    const LY_RECT bounds{10, 20, 1920, 1080};
    ASSERT_EQ(lySetStateValueAsRectangle(bag, LY_STATEPATH_EYETRACKINGSCREENBOUNDS, &bounds), LY_RESULT_OK);
    ASSERT_EQ(lySetStateAsync(bag, &OnAsyncData, &toCompletions_), LY_RESULT_OK);
    // The handle can go as soon as the asynchronous call has returned; the written values still
    // arrive below.
    lyReleaseObject(&bag);

    // One expected value serves three ways of reading: the announcement, the asynchronous read and
    // the blocking read.
    const ReadState written{LY_RESULT_OK, "eyeTracking.screenBounds", LY_RESULT_OK, {10, 20, 1920, 1080}};
    // The announcement and the completion are awaited separately, so the test does not depend on
    // which comes first.
    ASSERT_TRUE(application_.WaitUntil(changes_, [](const auto& seen) { return !seen.empty(); }));
    EXPECT_THAT(changes_.Values(), ::testing::ElementsAre(written));
    ASSERT_TRUE(application_.WaitUntil(completions_, [](const auto& seen) { return !seen.empty(); }));
    EXPECT_EQ(completions_.Values()[0].result, LY_RESULT_OK);

    ASSERT_EQ(lyGetStateAsync(context, LY_STATEPATH_EYETRACKINGSCREENBOUNDS, &OnAsyncData, &toCompletions_),
              LY_RESULT_OK);
    ASSERT_TRUE(application_.WaitUntil(completions_, [](const auto& seen) { return seen.size() >= 2; }));
    EXPECT_EQ(completions_.Values()[1], written);

    LY_HANDLE read = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyGetState(context, LY_STATEPATH_EYETRACKINGSCREENBOUNDS, &read), LY_RESULT_OK);
    // The blocking call has no async data to take a result from, so the OK checked above is passed
    // in.
    EXPECT_EQ(ReadBag(LY_RESULT_OK, read), written);
    lyReleaseObject(&read);

    // A path nobody watches is written without a word to this handler.
    ASSERT_EQ(lyCreateStateBag(context, &bag, "eyeTrackingX"), LY_RESULT_OK);
    ASSERT_EQ(lySetStateValueAsInteger(bag, "eyeTrackingX", 1), LY_RESULT_OK);
    ASSERT_EQ(lySetStateAsync(bag, &OnAsyncData, &toCompletions_), LY_RESULT_OK);
    lyReleaseObject(&bag);
    ASSERT_TRUE(application_.WaitUntil(completions_, [](const auto& seen) { return seen.size() >= 3; }));
    // Comes after the write has completed, so the handler was still registered while the engine
    // dealt with it.
    EXPECT_EQ(lyUnregisterStateChangedHandler(context, ticket), LY_RESULT_OK);
    EXPECT_THAT(engine_.WaitForRequests(LY_COMMANDTYPE_UNREGISTERSTATEOBSERVER, 1, kWait), SizeIs(1));
    // Responses complete in the order they arrive: once this read is done,
    // nothing is pending any more.
    ASSERT_EQ(lyGetStateAsync(context, "eyeTrackingX", &OnAsyncData, &toCompletions_), LY_RESULT_OK);
    ASSERT_TRUE(application_.WaitUntil(completions_, [](const auto& seen) { return seen.size() >= 4; }));
    // Still the one change from the first write.
    EXPECT_THAT(changes_.Values(), SizeIs(1));
}

INSTANTIATE_TEST_SUITE_P(SchedulingModes, StateTest, LY_EVERY_SCHEDULING_MODE, SchedulingModeName);

// An observer can be registered without a handler, and the library must remember it by itself. The
// first engine has to receive it before it dies, so that the second request is known to be a
// repeat.
TEST(StateRestartTest, ObserversAreSentAgainAfterTheEngineReturns) {
    auto engine = std::make_unique<EngineProcess>(kEngineSimulator, std::vector<std::string>{});
    ASSERT_TRUE(engine->Running());
    Application application(LY_SCHEDULINGMODE_DIRECTCALL);
    ASSERT_EQ(lyRegisterStateObserver(application.Context(), LY_STATEPATH_USERPRESENCE), LY_RESULT_OK);
    application.Connect();
    ASSERT_THAT(engine->WaitForRequests(LY_COMMANDTYPE_REGISTERSTATEOBSERVER, 1, kWait), SizeIs(1));

    engine->Kill();
    ASSERT_TRUE(application.WaitUntil(
        application.states, [](const auto& states) { return states.back() == LY_CONNECTIONSTATE_TRYINGTOCONNECT; }));
    engine = std::make_unique<EngineProcess>(kEngineSimulator, std::vector<std::string>{});
    ASSERT_TRUE(engine->Running());
    // Asked of the new process, which starts with no requests of its own, so one entry means one
    // repeat.
    const auto again = engine->WaitForRequests(LY_COMMANDTYPE_REGISTERSTATEOBSERVER, 1, kWait);
    ASSERT_THAT(again, SizeIs(1));
    EXPECT_EQ(again[0].data.at("StatePath"), "userPresence");
}

}  // namespace
}  // namespace LyraTest
