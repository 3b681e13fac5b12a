// The small classes: their types, tags and built-in properties, and how
// each is rebuilt from received data.
#include <gtest/gtest.h>

#include "context/context.h"
#include "objects/async_data.h"
#include "objects/behavior.h"
#include "objects/bounds.h"
#include "objects/command.h"
#include "objects/interaction_event.h"
#include "objects/interactor.h"
#include "objects/literal_names.h"
#include "objects/mask.h"
#include "objects/message.h"
#include "objects/named_properties.h"
#include "objects/notification.h"
#include "objects/object_reader.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "objects/query.h"
#include "objects/snapshot.h"
#include "objects/state_bag.h"
#include "tests/support/log_capture.h"
#include "tests/wire/wire_bytes.h"
#include "tests/wire/wire_context.h"

namespace {

using Lyra::AsyncData;
using Lyra::IInteractionObject;
using Lyra::Property;
using Lyra::PropertyBag;

// Checks the object classes against a table of expected types, tags and built-in properties, then
// follows how each class takes over received data. The table pairs a freshly created object with
// what it must report, and one loop compares them all. The remaining tests build plain bags or
// wire bytes, let CreateFrom, CreateObject or the reader turn them into typed objects, and look at
// what was copied, shared, converted or left empty. Two tests start the library environment first,
// one to read through the public entry points and one to use the library's own context.
struct BuiltIn {
    int32_t literalIndex;
    LY_PROPERTYFLAGS flags;
};

// One row of the table. The object is created while the table is built, so its properties are seen
// in their starting state.
struct ClassCase {
    std::shared_ptr<IInteractionObject> object;
    LY_INTERACTIONOBJECTTYPE type;
    // Stored in the header behind the object's handle, not in the object's properties, and
    // different for each class in the table.
    uint32_t tag;
    const char* typeName;
    // In the order in which the object lists its properties; the comparison goes by position.
    std::vector<BuiltIn> builtIns;
};

constexpr auto kBuiltIn = LY_PROPERTYFLAG_BUILTIN;
// The flag depends on the class as well as on the name: Data, index 9, carries it in AsyncData and
// Notification but not in Command or StateBag.
constexpr auto kCustom = LY_PROPERTYFLAG_BUILTIN | LY_PROPERTYFLAG_CUSTOMCOPY;

class ObjectClassesTest : public ::testing::Test {
protected:
    std::shared_ptr<PropertyBag> Bag() { return context->CreatePropertyBag(); }
    // Finds or creates, so a second call with the same name replaces the value. The notification
    // test uses this to change the type of a bag it has already sent through once.
    static void SetInteger(IInteractionObject& object, const std::string& name, int value) {
        Lyra::FindOrCreateProperty(object, name).SetIntegerValue(value);
    }
    std::shared_ptr<AsyncData> AsyncDataFrom(const std::shared_ptr<IInteractionObject>& body) {
        return AsyncData::CreateFrom(context, body);
    }

    // Declared with its initial value, so it is ready before a test body runs, and each test gets
    // its own.
    std::shared_ptr<LyraTest::TestContext> context = LyraTest::MakeWireContext();
};

// The same index stands for the same name across classes: 14 is Bounds in Snapshot, Interactor and
// Query. The numbers say nothing about order, as Mask lists 31 before 30. Inserting, moving or
// reflagging a built-in property in a class means changing its row here.
TEST_F(ObjectClassesTest, TypesTagsAndBuiltInProperties) {
    // clang-format off
    const std::vector<ClassCase> cases = {
        {Lyra::Snapshot::Create(context), LY_INTERACTIONOBJECTTYPE_SNAPSHOT, 0x305D0001, "Snapshot",
         {{14, kCustom}, {8, kBuiltIn}, {91, kBuiltIn}, {92, kCustom}, {26, kBuiltIn}}},
        {Lyra::Interactor::Create(context, "a", "p", "w"), LY_INTERACTIONOBJECTTYPE_INTERACTOR, 0x305D0002,
         "Interactor",
         {{2, kBuiltIn}, {102, kBuiltIn}, {96, kBuiltIn}, {13, kBuiltIn}, {104, kBuiltIn}, {105, kBuiltIn},
          {101, kCustom}, {14, kCustom}, {26, kBuiltIn}, {27, kBuiltIn}, {28, kBuiltIn}}},
        {Lyra::Query::Create(context), LY_INTERACTIONOBJECTTYPE_QUERY, 0x305D0003, "Query",
         {{14, kCustom}, {91, kBuiltIn}}},
        {Lyra::InteractionEvent::Create(context), LY_INTERACTIONOBJECTTYPE_EVENT, 0x305D0004, "InteractionEvent",
         {{103, kBuiltIn}, {101, kCustom}}},
        {Lyra::Mask::Create(context, LY_MASKTYPE_DEFAULT, 0, 0, nullptr), LY_INTERACTIONOBJECTTYPE_MASK, 0x305D000B,
         "Mask", {{29, kBuiltIn}, {31, kBuiltIn}, {30, kBuiltIn}, {9, kBuiltIn}}},
        {Lyra::Behavior::Create(context, LY_BEHAVIORTYPE_PANNABLE), LY_INTERACTIONOBJECTTYPE_BEHAVIOR, 0x305D0005,
         "Behavior", {{100, kBuiltIn}, {9, kBuiltIn}}},
        {Lyra::Bounds::Create(context, LY_BOUNDSTYPE_NONE), LY_INTERACTIONOBJECTTYPE_BOUNDS, 0x305D0006, "Bounds",
         {{15, kBuiltIn}, {9, kBuiltIn}}},
        {Lyra::Command::Create(context, LY_COMMANDTYPE_GETSTATE), LY_INTERACTIONOBJECTTYPE_COMMAND, 0x305D0008,
         "Command", {{97, kBuiltIn}, {9, kBuiltIn}}},
        {AsyncData::Create(context), LY_INTERACTIONOBJECTTYPE_ASYNCDATA, 0x305D000C, "AsyncData", {{9, kCustom}}},
        {Lyra::StateBag::Create(context, "p"), LY_INTERACTIONOBJECTTYPE_STATEBAG, 0x305D0009, "StateBag",
         {{90, kBuiltIn}, {9, kBuiltIn}}},
        {Lyra::Notification::Create(context), LY_INTERACTIONOBJECTTYPE_NOTIFICATION, 0x305D000A, "Notification",
         {{99, kBuiltIn}, {9, kCustom}}},
        {Lyra::Message::Create(context, LY_MESSAGETYPE_EVENT), LY_INTERACTIONOBJECTTYPE_MESSAGE, 0x30DD9680, "Message",
         {{0, kCustom}, {1, kBuiltIn}}},
        {Lyra::MessageHeader::Create(context, LY_MESSAGETYPE_EVENT), LY_INTERACTIONOBJECTTYPE_MESSAGEHEADER,
         0x30DD9681, "MessageHeader", {{95, kBuiltIn}, {93, kBuiltIn}}},
    };
    // clang-format on
    for (const ClassCase& c : cases) {
        EXPECT_EQ(c.object->GetType(), c.type) << c.typeName;
        EXPECT_EQ(c.object->GetTypeName(), c.typeName);
        EXPECT_EQ(HeaderOf(c.object->InternalGetHandle())->tag, c.tag) << c.typeName;
        const std::vector<Property*> properties = c.object->GetProperties();
        // An assertion that ends the test, because the loop below uses the same index for both
        // lists and would run past the shorter one.
        ASSERT_EQ(properties.size(), c.builtIns.size()) << c.typeName;
        for (size_t i = 0; i < properties.size(); ++i) {
            EXPECT_EQ(properties[i]->literalIndex, c.builtIns[i].literalIndex) << c.typeName << " " << i;
            EXPECT_EQ(properties[i]->flags, c.builtIns[i].flags) << c.typeName << " " << i;
        }
    }
}

TEST_F(ObjectClassesTest, CreationSetsTheKind) {
    EXPECT_EQ(Lyra::Behavior::Create(context, LY_BEHAVIORTYPE_ACTIVATABLE)->kind->GetIntegerValue(), 4);
    EXPECT_EQ(Lyra::Bounds::Create(context, LY_BOUNDSTYPE_RECTANGULAR)->kind->GetIntegerValue(), 2);
    const auto command = Lyra::Command::Create(context, LY_COMMANDTYPE_EXECUTEACTION);
    EXPECT_EQ(command->kind->GetIntegerValue(), 1);
    // A new command has its Data property but no object in it, which reads as null.
    EXPECT_EQ(command->GetData(), nullptr);
    command->data->SetIntegerValue(3);
    EXPECT_EQ(command->GetData(), nullptr) << "data that is no object reads as none";
    const auto data = Bag();
    command->data->SetObjectValue(data);
    // The command hands back the very object it was given; setting it makes no copy.
    EXPECT_EQ(command->GetData(), data);
}

TEST_F(ObjectClassesTest, StateBagStartsWithItsOwnBagAndCopiesIt) {
    const auto state = Lyra::StateBag::Create(context, "eyeTracking");
    EXPECT_EQ(state->statePath->GetStringValue(), "eyeTracking");
    const auto data = state->data->GetObjectValue();
    // Unlike a command, a state bag comes with a data bag of its own, so values can be added
    // without creating one first.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetType(), LY_INTERACTIONOBJECTTYPE_PROPERTYBAG);
    EXPECT_EQ(data->GetPropertyCount(), 0);
    SetInteger(*data, "v", 1);
    const auto copy = Lyra::StateBag::CreateFrom(context, state);
    const auto copiedData = copy->data->GetObjectValue();
    // Source and copy must not share the bag, or a later change to one would show in the other.
    // The property "v", set before copying, has to arrive in the new bag.
    EXPECT_NE(copiedData, data);
    EXPECT_EQ(copiedData->GetPropertyCount(), 1);
    EXPECT_EQ(copy->statePath->GetStringValue(), "eyeTracking");
}

TEST_F(ObjectClassesTest, AsyncDataMakesTypedContentFromTheBody) {
    const auto content = Bag();
    Lyra::SetStringProperty(*content, "StatePath", "userPresence");
    const auto body = Bag();
    SetInteger(*body, "Result", LY_RESULT_OK);
    // Type decides which class the content of Data is turned into; Result is carried along
    // independently of it.
    SetInteger(*body, "Type", LY_INTERACTIONOBJECTTYPE_STATEBAG);
    Lyra::SetObjectProperty(*body, "Data", content);
    const auto asyncData = AsyncDataFrom(body);
    int value = 0;
    ASSERT_TRUE(asyncData->GetResultCode(value));
    EXPECT_EQ(value, LY_RESULT_OK);
    ASSERT_TRUE(asyncData->GetContentType(value));
    EXPECT_EQ(value, LY_INTERACTIONOBJECTTYPE_STATEBAG);
    const auto typed = asyncData->GetContent();
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetType(), LY_INTERACTIONOBJECTTYPE_STATEBAG);
    // The cast relies on the type check just above. The path was a property of the plain bag and
    // is now the state bag's built-in one.
    EXPECT_EQ(std::static_pointer_cast<Lyra::StateBag>(typed)->statePath->GetStringValue(), "userPresence");
}

TEST_F(ObjectClassesTest, AsyncDataWithoutUsableContentStaysEmpty) {
    const auto withoutType = Bag();
    SetInteger(*withoutType, "Result", 28);
    Lyra::SetObjectProperty(*withoutType, "Data", Bag());
    const auto withTextType = Bag();
    // Text that looks like a number is still text. It is not converted, so this body counts as
    // having no usable type.
    Lyra::SetStringProperty(*withTextType, "Type", "9");
    Lyra::SetObjectProperty(*withTextType, "Data", Bag());
    const auto withEmptyData = Bag();
    SetInteger(*withEmptyData, "Type", 9);
    // Here Data exists without a value. The next body instead has a value of object type that
    // points to nothing, and the two must lead to the same outcome.
    Lyra::FindOrCreateProperty(*withEmptyData, "Data");
    const auto withNothingInData = Bag();
    SetInteger(*withNothingInData, "Type", 9);
    Lyra::SetObjectProperty(*withNothingInData, "Data", nullptr);
    // The last body has no properties at all. For none of the five is an exception expected:
    // content that cannot be built is simply left out.
    for (const auto& body : {withoutType, withTextType, withEmptyData, withNothingInData, Bag()}) {
        const auto asyncData = AsyncDataFrom(body);
        EXPECT_EQ(asyncData->GetContent(), nullptr);
        // Also for the body whose Data was an object value holding nothing: the result is an empty
        // value, not an object value without an object.
        EXPECT_EQ(asyncData->data->valueType, LY_PROPERTYVALUETYPE_EMPTY);
    }
    int value = 0;
    // The result code is still readable when the content is not, so a failure can be reported
    // without any data.
    EXPECT_TRUE(AsyncDataFrom(withoutType)->GetResultCode(value));
    EXPECT_EQ(value, 28);
    EXPECT_FALSE(AsyncDataFrom(withoutType)->GetContentType(value));
    EXPECT_FALSE(AsyncDataFrom(withTextType)->GetContentType(value));
    // A missing code is answered with false, which keeps it apart from a code that is present,
    // whatever its value.
    EXPECT_FALSE(AsyncDataFrom(Bag())->GetResultCode(value));
}

TEST_F(ObjectClassesTest, SetResultCodeMakesOrUpdatesAnOwnNamedResult) {
    const auto asyncData = AsyncData::Create(context);
    asyncData->SetResultCode(LY_RESULT_CANCELLED);
    asyncData->SetResultCode(LY_RESULT_OK);
    // Two calls leave two properties, the built-in Data and one Result: the first call created
    // Result and the second only changed its value.
    ASSERT_EQ(asyncData->GetPropertyCount(), 2);
    const Property* result = asyncData->GetProperties()[1];
    EXPECT_STREQ(result->GetName(), "Result");
    // Result is not one of the class's built-in properties. It is stored under its own text,
    // without an index and without flags, and comes after Data.
    EXPECT_EQ(result->literalIndex, Lyra::LY_NO_LITERAL_INDEX);
    EXPECT_EQ(result->flags, LY_PROPERTYFLAG_NONE);
    EXPECT_EQ(result->GetIntegerValue(), LY_RESULT_OK);
}

TEST_F(ObjectClassesTest, NotificationsShareTheirDataUnlessTheStateChanged) {
    const auto data = Bag();
    Lyra::SetStringProperty(*data, "StatePath", "eyeTracking.state");
    const auto received = Bag();
    SetInteger(*received, "NotificationType", 7);
    Lyra::SetObjectProperty(*received, "Data", data);
    const auto other = Lyra::Notification::CreateFrom(context, received);
    // For this type the notification points to the same data object as the received bag, so
    // nothing is copied and a change made through one is visible through the other.
    EXPECT_EQ(other->data->GetObjectValue(), data);

    // Only the type changes, from 7 to 1, so the different treatment of the same data can come
    // from nothing else.
    SetInteger(*received, "NotificationType", 1);
    const auto stateChanged = Lyra::Notification::CreateFrom(context, received);
    const auto stateBag = stateChanged->data->GetObjectValue();
    ASSERT_NE(stateBag, nullptr);
    // The plain bag is replaced by a new state bag, which takes over its StatePath.
    EXPECT_NE(stateBag, data);
    EXPECT_EQ(stateBag->GetType(), LY_INTERACTIONOBJECTTYPE_STATEBAG);
    EXPECT_EQ(std::static_pointer_cast<Lyra::StateBag>(stateBag)->statePath->GetStringValue(), "eyeTracking.state");
}

// Received bytes go through the reader; what they made is read through the
// entry points, as an application sees it.
TEST_F(ObjectClassesTest, NotificationDataThatArrivedEmptyIsAnObjectValueHoldingNothing) {
    LyraTest::ScopedEnvironment environment;
    ASSERT_EQ(environment.result, LY_RESULT_OK);
    // The leading 2 is the number of properties that follow, each as a name and a value. It has to
    // agree with the pairs written, since the reader depends on it to know where the object ends.
    Lyra::BinaryStream stream(std::make_shared<LyraTest::Bytes>(
        LyraTest::WireBytes().U32(2).Str("NotificationType").Int(7).Str("Data").Empty().Get()));
    const auto notification = Lyra::DeserializeObject(context, LY_INTERACTIONOBJECTTYPE_NOTIFICATION, stream);
    const LY_HANDLE handle = notification->GetHandle();
    lyProperty* data = nullptr;
    ASSERT_EQ(lyGetProperty(handle, &data, "Data"), LY_RESULT_OK);
    LY_PROPERTYVALUETYPE type = LY_PROPERTYVALUETYPE_EMPTY;
    EXPECT_EQ(lyGetPropertyValueType(data, &type), LY_RESULT_OK);
    // The value type alone does not tell a caller that there is an object to fetch: it says
    // object, yet the fetch below answers LY_RESULT_NOTFOUND and leaves the handle empty.
    // AsyncData differs, as its Data stays an empty value in such a case.
    EXPECT_EQ(type, LY_PROPERTYVALUETYPE_OBJECT);
    LY_HANDLE object = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyGetPropertyValueAsObject(data, &object), LY_RESULT_NOTFOUND);
    EXPECT_EQ(object, LY_EMPTY_HANDLE);
    // Gives back the handle taken by GetHandle above.
    notification->ReleaseHandle();
}

// The library's own context finds every class through its factory table.
TEST(ObjectClassesInContextTest, TheContextMakesEveryClassAndRefusesUnknownTypes) {
    LyraTest::ScopedEnvironment environment;
    ASSERT_EQ(environment.result, LY_RESULT_OK);
    lyContext* handle = Lyra::Context::Create(false);
    {
        // The inner block ends the life of this pointer and of the bags made from it before the
        // context is released below.
        const std::shared_ptr<Lyra::Context> context = GetContext(handle);
        const auto source = context->CreatePropertyBag();
        // One source serves all the types, so it must satisfy the most demanding: an event is
        // refused without Behaviors. The types that have no use for these two properties still
        // have to accept them.
        Lyra::FindOrCreateProperty(*source, "Header").SetObjectValue(context->CreatePropertyBag());
        Lyra::FindOrCreateProperty(*source, "Behaviors").SetObjectValue(context->CreatePropertyBag());
        for (const auto type :
             {LY_INTERACTIONOBJECTTYPE_SNAPSHOT, LY_INTERACTIONOBJECTTYPE_INTERACTOR, LY_INTERACTIONOBJECTTYPE_QUERY,
              LY_INTERACTIONOBJECTTYPE_EVENT, LY_INTERACTIONOBJECTTYPE_BEHAVIOR, LY_INTERACTIONOBJECTTYPE_BOUNDS,
              LY_INTERACTIONOBJECTTYPE_COMMAND, LY_INTERACTIONOBJECTTYPE_STATEBAG, LY_INTERACTIONOBJECTTYPE_MASK,
              LY_INTERACTIONOBJECTTYPE_ASYNCDATA, LY_INTERACTIONOBJECTTYPE_MESSAGE,
              LY_INTERACTIONOBJECTTYPE_MESSAGEHEADER}) {
            EXPECT_EQ(context->CreateObject(type, source)->GetType(), type);
        }
        const auto body = context->CreatePropertyBag();
        // The requested type is a known one; the unknown 77 sits inside the body. The failure
        // therefore comes from creating the content, one level further down.
        Lyra::FindOrCreateProperty(*body, "Type").SetIntegerValue(77);
        Lyra::SetObjectProperty(*body, "Data", context->CreatePropertyBag());
        // The exception is that of calling an empty std::function, not an APIException, so code
        // that catches only the latter would let it through.
        EXPECT_THROW(context->CreateObject(LY_INTERACTIONOBJECTTYPE_ASYNCDATA, body), std::bad_function_call);
    }
    bool logged = false;
    // Looks through all captured lines, as the message need not be the last or the only one. Level
    // and text must match on the same line.
    for (const LyraTest::LogLine& line : environment.log.Lines()) {
        logged = logged || (line.level == LY_LOGLEVEL_ERROR && line.message == "Unknown object type: 77");
    }
    EXPECT_TRUE(logged);
    ASSERT_EQ(lyReleaseContext(&handle), LY_RESULT_OK);
}

}  // namespace
