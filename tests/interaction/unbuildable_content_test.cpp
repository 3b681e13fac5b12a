// Messages from the engine whose content cannot be built, or that cannot
// be routed, never fail an application's call: each is logged and dropped
// in every scheduling mode, the messages behind it are still delivered, and
// a response still completes its request at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "objects/async_data.h"
#include "objects/text_format.h"
#include "tests/interaction/layer_test.h"
#include "tests/support/log_capture.h"

using namespace Lyra;
using namespace LyraTest;

namespace {

// Object types without a class, from -1 to the largest 32-bit value.
constexpr int kUnknownTypes[] = {-1,       0,         13,         14,         15,      16,       17,
                                 18,       19,        20,         50,         100,     255,      256,
                                 1000,     65535,     65536,      1000000,    9999999, 10000002, 10000003,
                                 16777216, 100000000, 1073741824, 2147483646, INT_MAX};
// Pins the number of entries, so a type lost in an edit stops the build instead of quietly
// shortening the loops below.
static_assert(std::size(kUnknownTypes) == 26);

// What a handler or completion saw: the body's "Tag" or "Result", and
// whether typed content came with it.
struct Seen {
    // Recorder also stores -1 when the named property is absent or is no integer, so -1 in an
    // expectation means "nothing readable".
    int value = -1;
    bool hasContent = false;
    bool operator==(const Seen&) const = default;
};

class UnbuildableContentTest : public LayerTest<::testing::TestWithParam<LY_SCHEDULINGMODE>> {
protected:
    void SetUp() override {
        InitializeWith(log_.Model(), {GetParam(), &UnbuildableContentTest::Schedule, nullptr, this});
        OpenLayer();
        transport_->ChangeState(LY_CONNECTIONSTATE_CONNECTED);
    }
    // The jobs refer to the layer, so a test leaves no request pending and
    // runs every job before the layer goes; any still made run as they come.
    void TearDown() override {
        {
            std::lock_guard lock(mutex_);
            runAtOnce_ = true;
        }
        RunJobs();
        CloseLayer();
        lyUninitializeLyra();
    }

    // The application's own scheduler for custom scheduling: a queue that
    // the test thread runs.
    static void Schedule(LY_SCHEDULEDJOB job, void* argument, void* self) {
        auto* test = static_cast<UnbuildableContentTest*>(self);
        {
            std::lock_guard lock(test->mutex_);
            if (!test->runAtOnce_) {
                test->jobs_.emplace_back(job, argument);
                test->changed_.notify_all();
                return;
            }
        }
        // Runs outside the lock, since a job can end in a Recorder handler, which locks the same
        // non-recursive mutex.
        job(argument);
    }

    // What the application runs on its own thread in this mode.
    void RunJobs() {
        if (GetParam() == LY_SCHEDULINGMODE_USERFRAME) {
            // Called without the lock, because the handlers it runs take mutex_ themselves. The
            // result is kept rather than asserted here, so the tests can check the whole series at
            // the end.
            const LY_RESULT result = lyPerformScheduledJobs(handle_);
            std::lock_guard lock(mutex_);
            pumpResults_.push_back(result);
            return;
        }
        for (;;) {
            std::pair<LY_SCHEDULEDJOB, void*> job;
            {
                // The lock covers just the removal from the queue. A job may therefore schedule
                // another one, which a later pass of this loop picks up.
                std::lock_guard lock(mutex_);
                if (jobs_.empty()) return;
                job = jobs_.front();
                jobs_.pop_front();
            }
            job.first(job.second);
        }
    }

    // Pumps jobs and polls for up to ten seconds. The condition is evaluated with mutex_ held, so
    // it may read the recorded vectors directly but must not lock the mutex or call RunJobs
    // itself.
    bool WaitUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            RunJobs();
            std::unique_lock lock(mutex_);
            // Tested ahead of the deadline, so a condition met on the last pass still counts as
            // success.
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Library threads queue user-frame jobs without telling anyone.
            changed_.wait_for(lock, std::chrono::milliseconds(2));
        }
    }

    // The handler keeps a reference to the vector and the bare name pointer, so both must outlive
    // its last run.
    IInteractionLayer::Handler Recorder(std::vector<Seen>& seen, const char* name) {
        return [this, &seen, name](const lyInteractionObject* handle) {
            const auto& data = dynamic_cast<const AsyncData&>(*ObjectFromHandle(handle));
            Property* value = nullptr;
            // The kind is tested before the unchecked read. A "Result" of text "2" therefore
            // records -1, not 2.
            const bool found = data.TryGetProperty(value, name) && value->valueType == LY_PROPERTYVALUETYPE_INTEGER;
            std::lock_guard lock(mutex_);
            seen.push_back({found ? value->ReadIntegerUnchecked() : -1, data.GetContent() != nullptr});
            changed_.notify_all();
        };
    }

    std::shared_ptr<PropertyBag> Bag() { return context_->CreatePropertyBag(); }
    // A body whose content has an object type without a class.
    std::shared_ptr<PropertyBag> UnbuildableBody(int type, const char* name, int value) {
        auto body = Integers({{"Type", type}, {name, value}});
        SetObjectProperty(*body, "Data", Bag());
        return body;
    }
    size_t LinesWith(const std::string& start) const {
        size_t count = 0;
        for (const LogLine& line : log_.Lines()) {
            count += line.level == LY_LOGLEVEL_ERROR && line.message.rfind(start, 0) == 0;
        }
        return count;
    }

    LogCapture log_;
    // Guards jobs_, runAtOnce_, pumpResults_ and the vectors that Recorder fills.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<LY_SCHEDULEDJOB, void*>> jobs_;
    bool runAtOnce_ = false;
    // Filled in user-frame mode alone; in the other modes it stays empty, and a check on each
    // element passes.
    std::vector<LY_RESULT> pumpResults_;
};

TEST_P(UnbuildableContentTest, EveryUnknownTypeIsDroppedAndTheMessagesBehindItArrive) {
    std::vector<Seen> events, notifications, queries;
    auto options = Bag();
    SetStringProperty(*options, "TargetProcessId", "1");
    layer_->RegisterMessageHandler(LY_MESSAGETYPE_EVENT, nullptr, Recorder(events, "Tag"), false);
    layer_->RegisterMessageHandler(LY_MESSAGETYPE_NOTIFICATION, nullptr, Recorder(notifications, "Tag"), false);
    layer_->RegisterMessageHandler(LY_MESSAGETYPE_QUERY, options, Recorder(queries, "Tag"), false);

    // Events and notifications share one sequence; queries have their own.
    int serial = 1;
    int querySerial = 1;
    for (const int type : kUnknownTypes) {
        for (const auto kind : {LY_MESSAGETYPE_EVENT, LY_MESSAGETYPE_NOTIFICATION}) {
            // The unbuildable body carries "Tag" 0, so if it were delivered it would show up as an
            // extra entry and break the exact comparison below.
            Receive(kind, Integers({{"SerialNumber", serial++}}), UnbuildableBody(type, "Tag", 0));
            // The serial is used twice in this call and raised in a statement of its own, because
            // the order in which arguments are evaluated is unspecified.
            Receive(kind, Integers({{"SerialNumber", serial}}), Integers({{"Tag", serial}}));
            ++serial;
        }
        // In the loop queries get unbuildable bodies only, so after 26 types querySerial stands at
        // 27, the number of the one good query.
        Receive(LY_MESSAGETYPE_QUERY, Integers({{"SerialNumber", querySerial++}}), UnbuildableBody(type, "Tag", 0));
    }
    // Routing failures: a query without a serial number, serial numbers and
    // message types of the wrong kind.
    Receive(LY_MESSAGETYPE_QUERY, Bag(), Integers({{"Tag", 0}}));
    auto textSerial = Bag();
    SetStringProperty(*textSerial, "SerialNumber", "1");
    Receive(LY_MESSAGETYPE_EVENT, textSerial, Integers({{"Tag", 0}}));
    // Built by hand because Receive takes a valid message type; here the header's type is
    // overwritten with text before the message is serialized.
    auto message = Message::Create(context_, LY_MESSAGETYPE_EVENT);
    message->GetHeader()->messageType->SetStringValue("event");
    BinaryStream stream;
    message->Serialize(stream);
    transport_->Receive(stream);
    // The query without a serial number used none up, so 27 follows directly on the 26 dropped
    // ones.
    Receive(LY_MESSAGETYPE_QUERY, Integers({{"SerialNumber", querySerial}}), Integers({{"Tag", querySerial}}));

    // Events need no condition of their own: they share the notifications' sequence, and the last
    // notification comes after the last event.
    const auto allArrived = [&] {
        return notifications.size() >= std::size(kUnknownTypes) && !queries.empty() &&
               queries.back().value == querySerial;
    };
    ASSERT_TRUE(WaitUntil(allArrived)) << "events " << events.size() << ", notifications " << notifications.size()
                                       << ", queries " << queries.size();
    // The query handler's registration is still waiting for the engine.
    transport_->ChangeState(LY_CONNECTIONSTATE_DISCONNECTED);
    // TearDown needs a layer without pending requests, so the test waits until the log shows that
    // the disconnect has ended the registration.
    EXPECT_TRUE(WaitUntil([&] {
        const auto lines = log_.Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const LogLine& line) { return line.message == "A registration command failed"; });
    }));
    std::vector<Seen> expectedEvents, expectedNotifications;
    for (int i = 0; i < static_cast<int>(std::size(kUnknownTypes)); ++i) {
        // Each type uses four serials: event dropped, event read, notification dropped,
        // notification read. The first type gives 2 and 4, the last, with i at 25, gives 102 and
        // 104.
        expectedEvents.push_back({4 * i + 2, false});
        expectedNotifications.push_back({4 * i + 4, false});
    }
    std::lock_guard lock(mutex_);
    EXPECT_EQ(events, expectedEvents);
    EXPECT_EQ(notifications, expectedNotifications);
    EXPECT_EQ(queries.back(), (Seen{querySerial, false}));
    EXPECT_THAT(pumpResults_, ::testing::Each(LY_RESULT_OK));
    for (const int type : kUnknownTypes) {
        EXPECT_GE(LinesWith("Unknown object type: " + std::to_string(type)), 2u) << type;
    }
    EXPECT_GE(LinesWith("Dropped a message that could not be read: "), 2 * std::size(kUnknownTypes));
    // An exact count, one for each routing failure above, which also shows that unbuildable
    // content is reported under the other message.
    EXPECT_EQ(LinesWith("Dropped a malformed message: "), 3u);
}

TEST_P(UnbuildableContentTest, AResponseCompletesItsRequestAtOnceWhateverItsContent) {
    std::vector<Seen> completions;
    auto textResult = Bag();
    SetStringProperty(*textResult, "Result", "2");
    struct Case {
        std::shared_ptr<PropertyBag> body;
        Seen expected;
        bool serialOfTheWrongKind = false;
    };
    std::vector<Case> cases;
    for (const int type : kUnknownTypes) {
        // The remainder keeps the sign of the type, so -1 gives 99 and 18 gives 118. The results
        // lie between 99 and 149, clear of the -1 for an unreadable value.
        const int result = 100 + type % 50;
        cases.push_back({UnbuildableBody(type, "Result", result), {result, false}});
    }
    cases.push_back({textResult, {-1, false}});
    cases.push_back({nullptr, {-1, false}});
    // The same text serial gets an event dropped in the test above; a response is still matched by
    // its "RequestId" and completes with 7.
    cases.push_back({Integers({{"Result", 7}}), {7, false}, true});
    for (size_t i = 0; i < cases.size(); ++i) {
        // One request is sent and answered per case, which keeps the case number equal to the
        // index of the sent message.
        ASSERT_TRUE(layer_->SendRequest(LY_REQUESTTYPE_COMMAND, Bag(), Recorder(completions, "Result")));
        auto metadata = Integers({{"RequestId", RequestIdOf(i)}});
        if (cases[i].serialOfTheWrongKind) SetStringProperty(*metadata, "SerialNumber", "1");
        Receive(LY_MESSAGETYPE_RESPONSE, metadata, cases[i].body);
    }
    ASSERT_TRUE(WaitUntil([&] { return completions.size() >= cases.size(); })) << completions.size();
    std::vector<Seen> expected;
    for (const Case& each : cases) expected.push_back(each.expected);
    std::lock_guard lock(mutex_);
    // Comparing whole vectors also catches a completion that ran twice or out of turn.
    EXPECT_EQ(completions, expected) << "each once, in order, and none with 28";
    EXPECT_THAT(pumpResults_, ::testing::Each(LY_RESULT_OK));
    EXPECT_GE(LinesWith("Completing a request without the content of its response: "), std::size(kUnknownTypes));
}

std::string ModeName(const ::testing::TestParamInfo<LY_SCHEDULINGMODE>& info) {
    // The names become part of the test names, so they keep to letters; the default stands for the
    // custom mode, the third value listed below.
    switch (info.param) {
        case LY_SCHEDULINGMODE_DIRECTCALL:
            return "DirectCall";
        case LY_SCHEDULINGMODE_USERFRAME:
            return "UserFrame";
        default:
            return "Custom";
    }
}

INSTANTIATE_TEST_SUITE_P(SchedulingModes, UnbuildableContentTest,
                         ::testing::Values(LY_SCHEDULINGMODE_DIRECTCALL, LY_SCHEDULINGMODE_USERFRAME,
                                           LY_SCHEDULINGMODE_CUSTOM),
                         ModeName);

}  // namespace
