// The interaction-event family through its entry points, on events rebuilt
// from received data as the interaction layer rebuilds them: the checks in
// their order, the interactor id by the size protocol, and the behaviors
// one by one and as an array.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>

#include "objects/interaction_event.h"
#include "objects/named_properties.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "tests/objects/object_api_fixture.h"
#include "tests/objects/received_query.h"

using namespace LyraTest;

namespace {

// Builds events from property bags laid out like received data and reads them back through the
// event entry points. The helper makes a bag with an interactor id and a list of behaviors, then
// has the context create the event from it, so the tests never fill an event directly. Getting the
// id or the array follows a size protocol: ask with a null buffer and size 0, then call again with
// enough room. Behavior handles handed out belong to the caller, who releases each one, while the
// event keeps its behaviors.
class InteractionEventApi : public ObjectApiTest {
protected:
    // An event for that interactor with one behavior of each type, in order.
    LY_HANDLE Event(const char* interactorId, std::initializer_list<LY_BEHAVIORTYPE> types) {
        // The property names used in this helper are what the event is rebuilt from, so they have
        // to match what the event class looks up.
        auto received = Context()->CreatePropertyBag();
        Lyra::FindOrCreateProperty(*received, "InteractorId").SetStringValue(interactorId);
        auto list = Lyra::PropertyBag::Create(Context(), LY_PROPERTYBAGTYPE_ARRAY, true);
        for (LY_BEHAVIORTYPE type : types) {
            auto behavior = Context()->CreatePropertyBag();
            Lyra::FindOrCreateProperty(*behavior, "BehaviorType").SetIntegerValue(type);
            // Each behavior carries an empty data object beside its type.
            Lyra::SetObjectProperty(*behavior, "Data", Context()->CreatePropertyBag());
            // One property is added per behavior, so the list keeps the order of the types given,
            // which the array test depends on.
            list->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetObjectValue(behavior);
        }
        Lyra::SetObjectProperty(*received, "Behaviors", list);
        return Hold(Context()->CreateObject(LY_INTERACTIONOBJECTTYPE_EVENT, received)->GetHandle());
    }

    // Reads the type through the public getter. If that fails, the test is marked failed and the
    // zero value comes back, which is not accepted as a behavior type elsewhere in these tests.
    static LY_BEHAVIORTYPE TypeOf(LY_CONSTHANDLE behavior) {
        LY_BEHAVIORTYPE type{};
        EXPECT_EQ(lyGetBehaviorType(behavior, &type), LY_RESULT_OK);
        return type;
    }
};

// The rows with all pointers null show what is checked first: the size pointer for the id and the
// array, the behavior type for the single getter. A null buffer is allowed only with size 0, which
// is why the handle rows pass zero.
TEST_F(InteractionEventApi, ChecksComeInOrderWithTheirTexts) {
    LY_HANDLE event = Event("button", {LY_BEHAVIORTYPE_ACTIVATABLE});
    // A live object of another kind, so the handle check has to look at the type and not just at
    // whether the handle is valid.
    LY_HANDLE query = Hold(NewReceivedQuery(*Context(), nullptr, {}));
    // A second copy of the same handle value, used as an output that is already occupied. The
    // getter refuses it, since writing there would lose the handle the caller still has.
    LY_HANDLE held = query;
    LY_HANDLE out = LY_EMPTY_HANDLE;
    int size = 3;
    int zero = 0;
    const std::string null = "The argument was NULL.";
    const std::string invalidType = "The argument was an invalid LY_BEHAVIORTYPE.";
    const std::string notEmpty = "The argument was not an empty handle which is required for assignment.";
    ExpectRefused({
        {"lyGetEventInteractorId", "pInteractorIdSize", null,
         [&] { return lyGetEventInteractorId(nullptr, nullptr, nullptr); }},
        {"lyGetEventInteractorId", "pInteractorId", "The argument was a NULL string but size was not 0.",
         [&] { return lyGetEventInteractorId(nullptr, nullptr, &size); }},
        {"lyGetEventInteractorId", "hEvent", "The handle must not be LY_EMPTY_HANDLE.",
         [&] { return lyGetEventInteractorId(nullptr, nullptr, &zero); }},
        {"lyGetEventBehavior", "behaviorType", invalidType,
         [&] { return lyGetEventBehavior(nullptr, nullptr, static_cast<LY_BEHAVIORTYPE>(0)); }},
        {"lyGetEventBehavior", "behaviorType", invalidType,
         [&] { return lyGetEventBehavior(nullptr, nullptr, static_cast<LY_BEHAVIORTYPE>(10000003)); }},
        {"lyGetEventBehavior", "phBehavior", null,
         [&] { return lyGetEventBehavior(event, nullptr, LY_BEHAVIORTYPE_ACTIVATABLE); }},
        {"lyGetEventBehavior", "phBehavior", notEmpty,
         [&] { return lyGetEventBehavior(event, &held, LY_BEHAVIORTYPE_ACTIVATABLE); }},
        {"lyGetEventBehavior", "hEvent", "The handle must be a valid InteractionEvent",
         [&] { return lyGetEventBehavior(query, &out, LY_BEHAVIORTYPE_ACTIVATABLE); }},
        {"lyGetEventBehaviors", "pBehaviorsSize", null, [&] { return lyGetEventBehaviors(nullptr, nullptr, nullptr); }},
        {"lyGetEventBehaviors", "phBehaviors", "The argument was a NULL ptr but size was not 0.",
         [&] { return lyGetEventBehaviors(event, nullptr, &size); }},
        {"lyGetEventBehaviors", "hEvent", "The handle must be a valid InteractionEvent",
         [&] { return lyGetEventBehaviors(query, nullptr, &zero); }},
    });
    // Refused calls leave their in and out arguments as they were: the size is not replaced by the
    // needed one and the occupied handle is not overwritten.
    EXPECT_EQ(size, 3);
    EXPECT_EQ(out, LY_EMPTY_HANDLE);
    EXPECT_EQ(held, query);
}

TEST_F(InteractionEventApi, InteractorIdByTheStringProtocol) {
    LY_HANDLE event = Event("seven77", {});
    int size = 0;
    EXPECT_EQ(lyGetEventInteractorId(event, nullptr, &size), LY_RESULT_OK);
    // Seven characters plus the terminating zero.
    EXPECT_EQ(size, 8);
    // The lambda binds the event, leaving just the buffer and size for the shared protocol checks.
    ExpectStringProtocol([&](char* buffer, int* given) { return lyGetEventInteractorId(event, buffer, given); },
                         "seven77");

    // The generic property family can store another kind there.
    Lyra::InteractionEvent::Get(event)->interactorId->SetIntegerValue(7);
    // The marker text shows whether the buffer is touched by the failing call.
    char buffer[4] = "##";
    // Now the full length of the buffer, so the failure cannot be blamed on a bad size argument.
    size = 4;
    EXPECT_EQ(lyGetEventInteractorId(event, buffer, &size), LY_RESULT_INVALIDPROPERTYTYPE);
    EXPECT_EQ(size, 4) << "the size is not written for a value of another kind";
    EXPECT_STREQ(buffer, "##");
    EXPECT_THAT(LogMessages(), ::testing::ElementsAre("Invalid property type @ lyGetEventInteractorId"));
}

// Asking for a type the event does not have is an ordinary answer: LY_RESULT_NOTFOUND comes back,
// but nothing is logged or reported, unlike the refused arguments above.
TEST_F(InteractionEventApi, OneBehaviorByTypeQuietlyMissing) {
    LY_HANDLE event = Event("button", {LY_BEHAVIORTYPE_ACTIVATABLE});
    LY_HANDLE first = LY_EMPTY_HANDLE;
    // A separate variable is needed because the getter accepts only an empty handle as output.
    LY_HANDLE second = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyGetEventBehavior(event, &first, LY_BEHAVIORTYPE_ACTIVATABLE), LY_RESULT_OK);
    ASSERT_EQ(lyGetEventBehavior(event, &second, LY_BEHAVIORTYPE_ACTIVATABLE), LY_RESULT_OK);
    EXPECT_EQ(first, second) << "the event's own behavior, not a copy";
    EXPECT_EQ(TypeOf(first), LY_BEHAVIORTYPE_ACTIVATABLE);
    // Both gets returned the same handle, yet each needs its own release. Releasing also empties
    // the variable, which is what lets first be used as an output again further down.
    EXPECT_EQ(lyReleaseObject(&first), LY_RESULT_OK);
    EXPECT_EQ(lyReleaseObject(&second), LY_RESULT_OK);

    LY_HANDLE missing = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyGetEventBehavior(event, &missing, LY_BEHAVIORTYPE_GAZEAWARE), LY_RESULT_NOTFOUND);
    EXPECT_EQ(missing, LY_EMPTY_HANDLE);
    EXPECT_TRUE(LogMessages().empty());
    EXPECT_TRUE(reports.empty());

    // Given back, a behavior stays the event's.
    ASSERT_EQ(lyGetEventBehavior(event, &first, LY_BEHAVIORTYPE_ACTIVATABLE), LY_RESULT_OK);
    lyReleaseObject(&first);
}

// The size goes in as the number of slots and comes out as the number of behaviors, so it must be
// set again before each call.
TEST_F(InteractionEventApi, BehaviorsByTheArrayProtocolInTheOrderReceived) {
    LY_HANDLE event = Event("button", {LY_BEHAVIORTYPE_ACTIVATABLE, LY_BEHAVIORTYPE_GAZEAWARE});
    int size = 0;
    // With no array and size 0 the call only counts.
    EXPECT_EQ(lyGetEventBehaviors(event, nullptr, &size), LY_RESULT_OK);
    EXPECT_EQ(size, 2);

    // One slot more than the event has behaviors, to see that the surplus stays untouched.
    LY_HANDLE behaviors[3] = {LY_EMPTY_HANDLE, LY_EMPTY_HANDLE, LY_EMPTY_HANDLE};
    // One slot for two behaviors: the needed size 2 is written, but no handle is, not even the one
    // that would fit. The caller therefore has nothing to release after this result.
    size = 1;
    EXPECT_EQ(lyGetEventBehaviors(event, behaviors, &size), LY_RESULT_BUFFERTOOSMALL);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(behaviors[0], LY_EMPTY_HANDLE);

    // The failed call left 2 here; 3 is the real capacity.
    size = 3;
    // Fatal on failure, because the handles are used and released below.
    ASSERT_EQ(lyGetEventBehaviors(event, behaviors, &size), LY_RESULT_OK);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(TypeOf(behaviors[0]), LY_BEHAVIORTYPE_ACTIVATABLE);
    EXPECT_EQ(TypeOf(behaviors[1]), LY_BEHAVIORTYPE_GAZEAWARE);
    EXPECT_EQ(behaviors[2], LY_EMPTY_HANDLE);

    // Every handle filled in is the caller's to release; the third slot never received one.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(lyReleaseObject(&behaviors[i]), LY_RESULT_OK);

    // An event without behaviors is valid, and size 0 is then enough even with an array given, so
    // the result is OK and not LY_RESULT_BUFFERTOOSMALL.
    LY_HANDLE empty = Event("none", {});
    size = 0;
    EXPECT_EQ(lyGetEventBehaviors(empty, behaviors, &size), LY_RESULT_OK);
    EXPECT_EQ(size, 0);
    // Covers the whole test, so the too small array earlier was not logged as an error either.
    EXPECT_TRUE(LogMessages().empty());
}

}  // namespace
