// Events for an interactor committed with one behavior of each configurable
// kind carry each behavior's event data, which the application reads back
// through the behavior family inside its handler, in every scheduling mode.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/e2e/application.h"
#include "tests/e2e/engine.h"

namespace LyraTest {
namespace {

using ::testing::ElementsAre;

// What one event's behaviors reported, read inside the handler.
struct EventReading {
    // Stays -1 when the event could not be read from the asynchronous data.
    int interactorIdResult = -1;
    // types and results grow together: entry i of both belongs to the same behavior.
    std::vector<int> types;
    std::vector<LY_RESULT> results;
    LY_GAZEPOINTDATAEVENTPARAMS gazePoint{};
    LY_GAZEAWAREEVENTPARAMS gazeAware{};
    LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS focus{};
    LY_PANNABLEPANEVENTPARAMS pan{};
    LY_FIXATIONDATAEVENTPARAMS fixation{};
};

// The test body commits a snapshot and asks the engine for events; OnEvent turns each event into
// an EventReading, and the body compares the readings once enough have come.
class BehaviorEventTest : public ::testing::TestWithParam<LY_SCHEDULINGMODE> {
protected:
    // Static because the API takes a plain function, with the test object passed as the user
    // parameter. It checks nothing itself and only records, as it may run on another thread than
    // the test body.
    static void OnEvent(LY_CONSTHANDLE asyncData, void* self) {
        auto& test = *static_cast<BehaviorEventTest*>(self);
        EventReading reading;
        LY_HANDLE event = LY_EMPTY_HANDLE;
        if (lyGetAsyncDataContent(asyncData, &event) == LY_RESULT_OK) {
            char id[32];
            int size = sizeof id;
            reading.interactorIdResult = lyGetEventInteractorId(event, id, &size);
            LY_HANDLE behaviors[8];
            // Goes in as the capacity of the array and comes back as the number of behaviors. The
            // snapshot holds five, so 8 leaves room.
            int count = 8;
            // A failure leaves no handles to read or release; types stays empty and the comparison
            // in the test body fails.
            if (lyGetEventBehaviors(event, behaviors, &count) != LY_RESULT_OK) count = 0;
            for (int i = 0; i < count; ++i) {
                LY_BEHAVIORTYPE type{};
                lyGetBehaviorType(behaviors[i], &type);
                reading.types.push_back(type);
                reading.results.push_back(Read(behaviors[i], type, reading));
                // Each behavior handle is released here and the event after the loop, so the
                // reading must hold copies and no handles.
                lyReleaseObject(&behaviors[i]);
            }
            lyReleaseObject(&event);
        }
        // Recorded even when the event could not be read, so the test fails on the values and not
        // on a timeout. Adding comes before Notify, so the woken wait finds the reading.
        test.events_.Add(reading);
        test.application_.Notify();
    }

    // Each kind fills its own member, so the five reads of one event do not overwrite each other.
    // A type outside the five gives an error, which the check on results then catches.
    static LY_RESULT Read(LY_CONSTHANDLE behavior, LY_BEHAVIORTYPE type, EventReading& reading) {
        switch (type) {
            case LY_BEHAVIORTYPE_GAZEPOINTDATA:
                return lyGetGazePointDataEventParams(behavior, &reading.gazePoint);
            case LY_BEHAVIORTYPE_GAZEAWARE:
                return lyGetGazeAwareBehaviorEventParams(behavior, &reading.gazeAware);
            case LY_BEHAVIORTYPE_ACTIVATABLE:
                return lyGetActivationFocusChangedEventParams(behavior, &reading.focus);
            case LY_BEHAVIORTYPE_PANNABLE:
                return lyGetPannablePanEventParams(behavior, &reading.pan);
            case LY_BEHAVIORTYPE_FIXATIONDATA:
                return lyGetFixationDataEventParams(behavior, &reading.fixation);
            default:
                return LY_RESULT_UNKNOWNERROR;
        }
    }

    // One interactor with a behavior of each kind, added by the shortcuts.
    LY_RESULT CommitInteractorWithBehaviors() {
        LY_HANDLE snapshot = LY_EMPTY_HANDLE;
        LY_HANDLE interactor = LY_EMPTY_HANDLE;
        LY_RECT rect{0, 0, 100, 100};
        // The mode 1 given here and to the fixation behavior is what the test expects back in each
        // event's data.
        const LY_GAZEPOINTDATAPARAMS gazePoint{1};
        const LY_GAZEAWAREPARAMS gazeAware{1, 50.0};
        const LY_ACTIVATABLEPARAMS activatable{LY_TRUE, LY_FALSE};
        const LY_PANNABLEPARAMS pannable{LY_FALSE, 1, 3.0, 15};
        const LY_FIXATIONDATAPARAMS fixation{1};
        LY_RESULT result = lyCreateSnapshot(application_.Context(), &snapshot);
        // The interactor below names this same window id.
        if (result == LY_RESULT_OK) result = lyAddSnapshotWindowId(snapshot, "window");
        if (result == LY_RESULT_OK) {
            result = lyCreateRectangularInteractor(snapshot, &interactor, "target", &rect, "_RootId", "window");
        }
        // The order of these five calls is the order in which the test expects the behaviors in
        // each event.
        if (result == LY_RESULT_OK) result = lyCreateGazePointDataBehavior(interactor, &gazePoint);
        if (result == LY_RESULT_OK) result = lyCreateGazeAwareBehavior(interactor, &gazeAware);
        if (result == LY_RESULT_OK) result = lyCreateActivatableBehavior(interactor, &activatable);
        if (result == LY_RESULT_OK) result = lyCreatePannableBehavior(interactor, &pannable);
        if (result == LY_RESULT_OK) result = lyCreateFixationDataBehavior(interactor, &fixation);
        // No completion callback is given; the test learns of the commit from the request that
        // reaches the engine.
        if (result == LY_RESULT_OK) result = lyCommitSnapshotAsync(snapshot, nullptr, nullptr);
        for (LY_HANDLE* handle : {&interactor, &snapshot}) {
            if (*handle != LY_EMPTY_HANDLE) lyReleaseObject(handle);
        }
        return result;
    }

    void SetUp() override { ASSERT_TRUE(engine_.Running()); }

    // Declared before the application, so the engine is started first and is still there while the
    // application shuts down.
    EngineProcess engine_{kEngineSimulator, {}};
    Application application_{GetParam()};
    Recorder<EventReading> events_;
};

TEST_P(BehaviorEventTest, EveryBehaviorReadsItsEventData) {
    constexpr int kEvents = 3;
    int ticket = 0;
    // Registered before connecting, so no event can arrive without a handler.
    ASSERT_EQ(lyRegisterEventHandler(application_.Context(), &ticket, &OnEvent, this), LY_RESULT_OK);
    application_.Connect();
    ASSERT_EQ(CommitInteractorWithBehaviors(), LY_RESULT_OK);
    // The events are to carry the committed behaviors, so the engine must have received the
    // snapshot before it is told to send them.
    ASSERT_EQ(engine_.WaitForRequests(LY_COMMANDTYPE_COMMITSNAPSHOT, 1, kWait).size(), 1u);
    engine_.Command("events " + std::to_string(kEvents));
    ASSERT_TRUE(application_.WaitUntil(events_, [&](const auto& seen) { return seen.size() >= kEvents; }));

    const std::vector<EventReading> readings = events_.Values();
    for (int id = 1; id <= kEvents; ++id) {
        // Ids start at 1 and the readings at index 0, so this also checks that events arrive in
        // the order sent.
        const EventReading& reading = readings[static_cast<size_t>(id - 1)];
        EXPECT_EQ(reading.interactorIdResult, LY_RESULT_OK);
        EXPECT_THAT(reading.types,
                    ElementsAre(LY_BEHAVIORTYPE_GAZEPOINTDATA, LY_BEHAVIORTYPE_GAZEAWARE, LY_BEHAVIORTYPE_ACTIVATABLE,
                                LY_BEHAVIORTYPE_PANNABLE, LY_BEHAVIORTYPE_FIXATIONDATA))
            << id;
        EXPECT_THAT(reading.results, ::testing::Each(LY_RESULT_OK)) << id;
        EXPECT_EQ(reading.gazePoint.GazePointDataMode, 1);
        // Exact comparison works for these doubles because whole numbers, halves and quarters of
        // this size have exact binary forms.
        EXPECT_EQ(reading.gazePoint.Timestamp, 1000.0 + id);
        EXPECT_EQ(reading.gazePoint.X, 10.0 * id);
        EXPECT_EQ(reading.gazePoint.Y, 20.5);
        // Alternates 1, 0, 1 over the three events. The tentative focus follows it and the
        // activation focus is its opposite, 0, 1, 0, so swapping the two fields would show.
        EXPECT_EQ(reading.gazeAware.HasGaze, id % 2);
        EXPECT_EQ(reading.focus.HasTentativeActivationFocus, id % 2);
        EXPECT_EQ(reading.focus.HasActivationFocus, 1 - id % 2);
        // Grows with the id, 1.5, 3.0 and 4.5, so a reading that repeats an earlier event's data
        // fails.
        EXPECT_EQ(reading.pan.PanVelocityX, 1.5 * id);
        EXPECT_EQ(reading.pan.PanVelocityY, -2.0);
        // Gives 2, 3 and 1 for ids 1, 2 and 3, so three event types are covered in one run.
        EXPECT_EQ(reading.fixation.EventType, 1 + id % 3);
        EXPECT_EQ(reading.fixation.FixationDataMode, 1);
        EXPECT_EQ(reading.fixation.Timestamp, 1000.0 + id);
        EXPECT_EQ(reading.fixation.X, 5.0 * id);
        EXPECT_EQ(reading.fixation.Y, 7.25);
    }
}

// Runs the test once for each scheduling mode, with the mode's name at the end of the test name,
// such as EveryBehaviorReadsItsEventData/UserFrame.
INSTANTIATE_TEST_SUITE_P(SchedulingModes, BehaviorEventTest, LY_EVERY_SCHEDULING_MODE, SchedulingModeName);

}  // namespace
}  // namespace LyraTest
