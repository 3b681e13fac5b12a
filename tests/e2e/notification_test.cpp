// State-changed notifications from the engine reach a notification handler
// as typed notifications holding state bags, read through the notification
// family, in every scheduling mode.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/api_calls.h"
#include "tests/e2e/application.h"
#include "tests/e2e/engine.h"
#include "tools/engine-sim/engine_messages.h"

namespace LyraTest {
namespace {

// What the handler read from one notification.
struct ReadNotification {
    // The results start as errors and the id as -1, so a read that was skipped or failed cannot
    // compare equal to an expected notification.
    LY_RESULT typeResult = LY_RESULT_UNKNOWNERROR;
    int type = 0;
    LY_RESULT dataResult = LY_RESULT_UNKNOWNERROR;
    int dataType = 0;
    std::string statePath;
    int id = -1;
    bool operator==(const ReadNotification&) const = default;
};

// GoogleTest finds this function by its argument's type and uses it in failure messages, where it
// would otherwise print the raw bytes of the struct.
void PrintTo(const ReadNotification& read, std::ostream* out) {
    *out << "{type " << read.typeResult << "/" << read.type << ", data " << read.dataResult << "/" << read.dataType
         << ", \"" << read.statePath << "\", id " << read.id << "}";
}

class NotificationTest : public ::testing::TestWithParam<LY_SCHEDULINGMODE> {
protected:
    // A static function, since the C interface takes a plain function pointer; the fixture comes
    // back through the user pointer given at registration. It copies what it reads into a plain
    // struct, so nothing in the recorder depends on a handle after the callback returns.
    static void OnNotification(LY_CONSTHANDLE asyncData, void* self) {
        auto& test = *static_cast<NotificationTest*>(self);
        LY_HANDLE notification = LY_EMPTY_HANDLE;
        ReadNotification read;
        if (lyGetAsyncDataContent(asyncData, &notification) == LY_RESULT_OK) {
            LY_NOTIFICATIONTYPE type{};
            read.typeResult = lyGetNotificationType(notification, &type);
            read.type = type;
            LY_HANDLE state = LY_EMPTY_HANDLE;
            read.dataResult = lyGetNotificationData(notification, &state);
            // A notification without data still gets recorded with its type and data result, so
            // the comparison shows which step went wrong.
            if (state != LY_EMPTY_HANDLE) {
                LY_INTERACTIONOBJECTTYPE dataType{};
                lyGetObjectType(state, &dataType);
                read.dataType = dataType;
                read.statePath = StringOf(state, "StatePath").value_or("");
                read.id = ValueId(state);
                // The state and the notification are separate handles, and each is released after
                // its last read.
                lyReleaseObject(&state);
            }
            lyReleaseObject(&notification);
        }
        // Recorded before the notify, so that the woken test thread finds the value when it checks
        // its condition.
        test.seen_.Add(read);
        test.application_.Notify();
    }

    // The "Id" of the state bag's value.
    static int ValueId(LY_CONSTHANDLE state) {
        lyProperty* data = nullptr;
        LY_HANDLE value = LY_EMPTY_HANDLE;
        // The order matters: the second call runs only if the first one succeeded, so the property
        // pointer is not used while it is null.
        if (lyGetProperty(state, &data, "Data") != LY_RESULT_OK ||
            lyGetPropertyValueAsObject(data, &value) != LY_RESULT_OK) {
            return -1;
        }
        const int id = IntegerOf(value, "Id").value_or(-1);
        lyReleaseObject(&value);
        return id;
    }

    void SetUp() override { ASSERT_TRUE(engine_.Running()); }

    EngineProcess engine_{kEngineSimulator, {}};
    Recorder<ReadNotification> seen_;
    // Last, so that it goes first: the handler's state serves the library
    // until the application has seen the environment end.
    Application application_{GetParam()};
};

// The engine is told to send three notifications, and each must arrive complete and in order. The
// handler only records; the comparisons run on the test's thread, after the wait.
TEST_P(NotificationTest, AStateChangeArrivesAsANotificationHoldingItsStateBag) {
    constexpr int kNotifications = 3;
    lyContext* context = application_.Context();
    int ticket = 0;
    ASSERT_EQ(
        lyRegisterMessageHandler(context, &ticket, LY_MESSAGETYPE_NOTIFICATION, LY_EMPTY_HANDLE, &OnNotification, this),
        LY_RESULT_OK);
    // A registered query handler tells that the engine knows the connection.
    ASSERT_EQ(lyRegisterQueryHandler(
                  context, &ticket, [](LY_CONSTHANDLE, void*) {}, nullptr),
              LY_RESULT_OK);
    application_.Connect();
    ASSERT_EQ(engine_.WaitForRequests(LY_COMMANDTYPE_REGISTERQUERYHANDLER, 1, kWait).size(), 1u);

    engine_.Command("notifications " + std::to_string(kNotifications));
    // Waits for at least three, because the list may grow between two checks. The comparison below
    // then demands exactly three.
    ASSERT_TRUE(application_.WaitUntil(seen_, [](const auto& values) { return values.size() >= kNotifications; }));

    std::vector<ReadNotification> expected;
    for (int id = 1; id <= kNotifications; ++id) {
        // The values follow the order of the struct's members. With a count of three, the expected
        // entries differ only in their ids: 1, 2, 3.
        expected.push_back({LY_RESULT_OK, LY_NOTIFICATIONTYPE_STATECHANGED, LY_RESULT_OK,
                            LY_INTERACTIONOBJECTTYPE_STATEBAG, LyraSim::EngineMessages::kNotifiedStatePath, id});
    }
    EXPECT_THAT(seen_.Values(), ::testing::ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(SchedulingModes, NotificationTest, LY_EVERY_SCHEDULING_MODE, SchedulingModeName);

}  // namespace
}  // namespace LyraTest
