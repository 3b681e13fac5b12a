// The notification family on notifications made from received data, as
// the library makes them when the engine sends one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "api/common/address_text.h"
#include "lyra/client.h"
#include "objects/notification.h"
#include "tests/objects/object_api_fixture.h"

namespace LyraTest {
namespace {

// A notification is built in two steps: a source bag is filled through the exported calls, then
// CreateFrom turns it into the object under test.
class NotificationApiTest : public ObjectApiTest {
protected:
    // What the engine sent: {"NotificationType": type, "Data": data}; an
    // empty data handle leaves "Data" without a value.
    LY_HANDLE Received(int type, LY_HANDLE data) {
        LY_HANDLE source = MakeBag();
        EXPECT_EQ(lySetPropertyValueAsInteger(AddProperty(source, "NotificationType"), type), LY_RESULT_OK);
        // The property is added even when there is no data, so the notification sees a "Data" that
        // exists without a value, not one that is absent.
        lyProperty* dataProperty = AddProperty(source, "Data");
        if (data != LY_EMPTY_HANDLE) EXPECT_EQ(lySetPropertyValueAsObject(dataProperty, data), LY_RESULT_OK);
        const auto notification =
            Lyra::Notification::CreateFrom(Context(), Lyra::ObjectFromHandle(source)->GetSharedPtr());
        // The local shared pointer ends with this call; the held handle is what the test goes on
        // using.
        return Hold(notification->GetHandle());
    }

    static int HandleCount(LY_CONSTHANDLE handle) { return Lyra::ObjectFromHandle(handle)->GetHandleCount(); }
};

TEST_F(NotificationApiTest, AStateChangeHoldsAStateBag) {
    // The data goes in as an ordinary property bag. That it comes out below as a state bag is
    // decided by the notification's type.
    const LY_HANDLE notification = Received(LY_NOTIFICATIONTYPE_STATECHANGED, MakeBag());
    LY_NOTIFICATIONTYPE type{};
    EXPECT_EQ(lyGetNotificationType(notification, &type), LY_RESULT_OK);
    EXPECT_EQ(type, LY_NOTIFICATIONTYPE_STATECHANGED);

    LY_HANDLE data = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyGetNotificationData(notification, &data), LY_RESULT_OK);
    LY_INTERACTIONOBJECTTYPE dataType{};
    EXPECT_EQ(lyGetObjectType(data, &dataType), LY_RESULT_OK);
    EXPECT_EQ(dataType, LY_INTERACTIONOBJECTTYPE_STATEBAG);
    // The getter hands out a reference that belongs to the caller. It was not passed to Hold, so
    // it is released here.
    EXPECT_EQ(lyReleaseObject(&data), LY_RESULT_OK);
}

TEST_F(NotificationApiTest, AnyOtherTypePassesThroughWithTheReceivedObject) {
    const LY_HANDLE received = MakeBag();
    const LY_HANDLE notification = Received(7, received);
    LY_NOTIFICATIONTYPE type{};
    EXPECT_EQ(lyGetNotificationType(notification, &type), LY_RESULT_OK);
    EXPECT_EQ(type, 7);

    // Each call gives the same object with one more handle reference.
    const int before = HandleCount(received);
    LY_HANDLE first = LY_EMPTY_HANDLE;
    LY_HANDLE second = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyGetNotificationData(notification, &first), LY_RESULT_OK);
    // A second variable is needed, since the call refuses an output handle that is already filled.
    ASSERT_EQ(lyGetNotificationData(notification, &second), LY_RESULT_OK);
    EXPECT_EQ(first, received);
    EXPECT_EQ(second, received);
    EXPECT_EQ(HandleCount(received), before + 2);
    EXPECT_EQ(lyReleaseObject(&first), LY_RESULT_OK);
    EXPECT_EQ(lyReleaseObject(&second), LY_RESULT_OK);
    // Releasing both handles brings the count back to where it began, so the getter leaves no
    // further reference behind.
    EXPECT_EQ(HandleCount(received), before);
}

TEST_F(NotificationApiTest, DataThatArrivedEmptyIsAQuietMiss) {
    const LY_HANDLE notification = Received(7, LY_EMPTY_HANDLE);
    // The count is taken after the notification is built, so only lines logged by the getter
    // itself can make the last check fail.
    const size_t logged = environment.log.Lines().size();
    LY_HANDLE data = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyGetNotificationData(notification, &data), LY_RESULT_NOTFOUND);
    EXPECT_EQ(data, LY_EMPTY_HANDLE);
    EXPECT_EQ(environment.log.Lines().size(), logged);
}

TEST_F(NotificationApiTest, ATypeThatIsNoIntegerIsRefusedAndNothingIsWritten) {
    // Made directly and not from received data, so its type holds no integer. The getter reports a
    // wrong property type here and not a missing value.
    const LY_HANDLE notification = Hold(Lyra::Notification::Create(Context())->GetHandle());
    // -5 is a marker: finding it unchanged afterwards shows that the failed call did not write to
    // the output.
    auto type = static_cast<LY_NOTIFICATIONTYPE>(-5);
    EXPECT_EQ(lyGetNotificationType(notification, &type), LY_RESULT_INVALIDPROPERTYTYPE);
    EXPECT_EQ(type, -5);
    EXPECT_EQ(LogMessages().back(), "Invalid property type @ lyGetNotificationType");
}

TEST_F(NotificationApiTest, ChecksComeLastParameterFirstWithTheirTexts) {
    LY_HANDLE command = LY_EMPTY_HANDLE;
    // A live object of another type gets past the empty and alive checks, so only the check for a
    // Notification can refuse it.
    ASSERT_EQ(lyCreateCommand(context, &command, LY_COMMANDTYPE_EXECUTEACTION), LY_RESULT_OK);
    Hold(command);
    // The tag is that of a real notification, so the type would match and only the cleared alive
    // flag can cause the refusal.
    DeadHeader dead(LY_OBJECT_TAG_BASE | LY_INTERACTIONOBJECTTYPE_NOTIFICATION);
    LY_NOTIFICATIONTYPE type{};
    LY_HANDLE empty = LY_EMPTY_HANDLE;
    LY_HANDLE occupied = MakeBag();
    // The rows with a bad output also pass the command as the notification. Two arguments are
    // wrong at once, and the one named in the log shows that the output is checked first.
    ExpectRefused({
        {"lyGetNotificationType", "pNotificationType", "The argument was NULL.",
         [&] { return lyGetNotificationType(command, nullptr); }},
        {"lyGetNotificationType", "hNotification", "The handle must not be LY_EMPTY_HANDLE.",
         [&] { return lyGetNotificationType(LY_EMPTY_HANDLE, &type); }},
        {"lyGetNotificationType", "hNotification", "The handle must be a valid Notification",
         [&] { return lyGetNotificationType(command, &type); }},
        {"lyGetNotificationData", "phObject", "The argument was NULL.",
         [&] { return lyGetNotificationData(command, nullptr); }},
        {"lyGetNotificationData", "phObject", "The argument was not an empty handle which is required for assignment.",
         [&] { return lyGetNotificationData(command, &occupied); }},
        {"lyGetNotificationData", "hNotification",
         "The object is no longer alive! handle: " + Lyra::FormatAddress(&dead) + ", type: Notification",
         [&] { return lyGetNotificationData(dead.Handle<LY_HANDLE>(), &empty); }},
        {"lyGetNotificationData", "hNotification", "The handle must be a valid Notification",
         [&] { return lyGetNotificationData(command, &empty); }},
    });
    EXPECT_EQ(empty, LY_EMPTY_HANDLE);
}

}  // namespace
}  // namespace LyraTest
