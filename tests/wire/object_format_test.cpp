// The serialised object format: exact bytes of small fixtures, and every
// kind of object and value read back the way it was written.
#include <gtest/gtest.h>

#include "api/common/exceptions.h"
#include "objects/async_data.h"
#include "objects/behavior.h"
#include "objects/bounds.h"
#include "objects/command.h"
#include "objects/message.h"
#include "objects/named_properties.h"
#include "objects/notification.h"
#include "objects/object_reader.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "objects/property_copy.h"
#include "objects/state_bag.h"
#include "tests/wire/object_description.h"
#include "tests/wire/sample_messages.h"
#include "tests/wire/wire_bytes.h"
#include "tests/wire/wire_context.h"

namespace {

using Lyra::BinaryStream;
using Lyra::IInteractionObject;
using Lyra::Property;
using Lyra::PropertyBag;
using LyraTest::Bytes;
using LyraTest::Describe;
using LyraTest::WireBytes;

// Builds objects in one wire context and moves them to and from bytes. Serialized only writes,
// Read takes hand-made bytes into a plain bag, and RoundTrip writes an object and reads it back as
// its own class. GoogleTest makes a new fixture for each test, so each starts with a fresh
// context.
class ObjectFormatTest : public ::testing::Test {
protected:
    // The flag marks a bag as a list apart from its type. The keyed lists below use this: they
    // have the object type and are still written as lists.
    std::shared_ptr<PropertyBag> Bag(LY_PROPERTYBAGTYPE type = LY_PROPERTYBAGTYPE_OBJECT, bool isArray = false) {
        return PropertyBag::Create(context, type, isArray);
    }
    static Bytes Serialized(const IInteractionObject& object) {
        BinaryStream stream;
        object.Serialize(stream);
        return *stream.buffer;
    }
    // The properties go into a plain object bag, so the description shows what the bytes said and
    // nothing a class would add. The check on remaining bytes catches a reader that stops early,
    // which equal contents alone would not show.
    std::shared_ptr<PropertyBag> Read(const Bytes& bytes) {
        BinaryStream stream(std::make_shared<Bytes>(bytes));
        auto bag = Bag();
        Lyra::DeserializeProperties(*bag, stream);
        EXPECT_EQ(stream.Remaining(), 0);
        return bag;
    }
    // The bytes of an object do not name its class, so the type has to be handed to the reader
    // beside them.
    std::shared_ptr<IInteractionObject> RoundTrip(const IInteractionObject& object) {
        BinaryStream stream;
        object.Serialize(stream);
        // The same stream serves for writing and reading, so reading has to start again at the
        // first byte.
        stream.position = 0;
        auto copy = Lyra::DeserializeObject(context, object.GetType(), stream);
        EXPECT_EQ(stream.Remaining(), 0);
        EXPECT_EQ(copy->GetType(), object.GetType());
        return copy;
    }

    // Holds the factories that turn a type number into an object of its class; RoundTrip depends
    // on them.
    std::shared_ptr<LyraTest::TestContext> context = LyraTest::MakeWireContext();
};

TEST_F(ObjectFormatTest, SmallObjectsSerializeToTheExpectedBytes) {
    const auto empty = Bag();
    EXPECT_EQ(Serialized(*empty), WireBytes().U32(0).Get());

    const auto number = Bag();
    Lyra::FindOrCreateProperty(*number, "a").SetIntegerValue(5);
    EXPECT_EQ(Serialized(*number), WireBytes().U32(1).Str("a").Int(5).Get());

    // An array bag is its count and its values, without names or marker.
    const auto list = Bag(LY_PROPERTYBAGTYPE_ARRAY);
    // List entries have no names of their own, so each is added with CreateProperty. A lookup by
    // name would have nothing to tell the second entry from the first.
    list->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetStringValue("x");
    list->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetStringValue("y");
    const auto holder = Bag();
    Lyra::SetObjectProperty(*holder, "L", list);
    EXPECT_EQ(Serialized(*holder), WireBytes().U32(1).Str("L").U32(2).Typed(5).Str("x").Typed(5).Str("y").Get());

    // Literal names go by index; an object value holding nothing is empty.
    const auto behavior = Lyra::Behavior::Create(context, LY_BEHAVIORTYPE_ACTIVATABLE);
    // The two properties are the behavior type, 4, and the data, which has not been set yet.
    EXPECT_EQ(Serialized(*behavior), WireBytes().U32(2).Literal(100).Int(4).Literal(9).Empty().Get());
    // A null object gives the same bytes as a value that was never set, so a reader cannot tell
    // them apart. The test of long lists allows for this when it compares descriptions.
    behavior->data->SetObjectValue(nullptr);
    EXPECT_EQ(Serialized(*behavior), WireBytes().U32(2).Literal(100).Int(4).Literal(9).Empty().Get());
}

// Properties are written in the order they were created, so the expected bytes depend on the order
// of these calls.
TEST_F(ObjectFormatTest, ValuesOfEveryKindSerializeToTheExpectedBytes) {
    const auto bag = Bag();
    Lyra::FindOrCreateProperty(*bag, "r").SetRealValue(2.5);
    Lyra::FindOrCreateProperty(*bag, "s").SetStringValue("");
    // The zero inside the blob shows that its length comes from the written count, 2, and not from
    // a terminator. The expected text is given its length for the same reason: without it the
    // string would end after the first byte.
    const unsigned char bytes[] = {7, 0};
    Lyra::FindOrCreateProperty(*bag, "b").SetBlobValue(bytes, 2);
    // Created but never given a value. It is written as an empty value and still counts among the
    // six.
    Lyra::FindOrCreateProperty(*bag, "e");
    auto nested = Bag();
    Lyra::FindOrCreateProperty(*nested, "n").SetIntegerValue(-2);
    Lyra::SetObjectProperty(*bag, "o", nested);
    // Keyed lists (bag type 1 with the array flag) go as plain lists.
    auto keyed = Bag(LY_PROPERTYBAGTYPE_OBJECT, true);
    // The name "key" is absent from the expected bytes: the list is its count, 1, and the integer.
    // A reader cannot get the key back.
    Lyra::FindOrCreateProperty(*keyed, "key").SetIntegerValue(1);
    Lyra::SetObjectProperty(*bag, "k", keyed);
    // clang-format off
    EXPECT_EQ(Serialized(*bag), WireBytes()
                                    .U32(6)
                                    .Str("r").Typed(4).F64(2.5)
                                    .Str("s").Typed(5).U32(0)
                                    .Str("b").Typed(6).U32(2).Raw(std::string("\x07\0", 2))
                                    .Str("e").Empty()
                                    .Str("o").Typed(2).U32(1).Str("n").Int(-2)
                                    .Str("k").U32(1).Int(1)
                                    .Get());
    // clang-format on
}

// Even an untouched message writes both of its properties: a header with message type 1 and empty
// metadata, then an empty body.
TEST_F(ObjectFormatTest, NewMessageSerializesToItsHeaderAndEmptyBody) {
    const auto message = Lyra::Message::Create(context, LY_MESSAGETYPE_QUERY);
    // clang-format off
    EXPECT_EQ(Serialized(*message), WireBytes()
                                        .U32(2)
                                        .Literal(0).Typed(2).U32(2)
                                        .Literal(95).Int(1)
                                        .Literal(93).Empty()
                                        .Literal(1).Empty()
                                        .Get());
    // clang-format on
}

// Header names by index; metadata names are own names, written as strings.
TEST_F(ObjectFormatTest, RequestCarryingACommandIs148Bytes) {
    const auto message = Lyra::Message::Create(context, LY_MESSAGETYPE_REQUEST);
    const auto metadata = Bag();
    Lyra::FindOrCreateProperty(*metadata, "RequestType").SetIntegerValue(1);
    Lyra::FindOrCreateProperty(*metadata, "RequestId").SetIntegerValue(42);
    // Takes the place of the empty metadata a new header already has, so the header still counts
    // two properties, the type first.
    Lyra::SetObjectProperty(*message->GetHeader(), "Metadata", metadata);
    // The body is marked as an object in the same way as the header and the metadata. That it is a
    // command shows only in its own first property, the command type 14.
    message->body->SetObjectValue(Lyra::Command::Create(context, LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL));

    // clang-format off
    const Bytes expected = WireBytes()
                               .U32(2)
                               .Literal(0).Typed(2).U32(2)
                               .Literal(95).Int(10000001)
                               .Literal(93).Typed(2).U32(2)
                               .Str("RequestType").Int(1)
                               .Str("RequestId").Int(42)
                               .Literal(1).Typed(2).U32(2)
                               .Literal(97).Int(14)
                               .Literal(9).Empty()
                               .Get();
    // clang-format on
    EXPECT_EQ(expected.size(), 148u);
    EXPECT_EQ(Serialized(*message), expected);
}

// A name followed directly by a count, not by a typed value, is a list. Zero gives an empty list,
// and a negative count such as -7 reads as an empty one too instead of failing. Equal names are
// both kept, in order, and index 97 becomes the text CommandType.
TEST_F(ObjectFormatTest, ReaderTurnsNamesListsAndIndexNamesIntoBags) {
    // clang-format off
    const auto bag = Read(WireBytes()
                              .U32(5)
                              .Str("zero").U32(0)
                              .Str("negative").I32(-7)
                              .Str("dup").Int(1)
                              .Str("dup").Int(2)
                              .Literal(97).Int(3)
                              .Get());
    // clang-format on
    EXPECT_EQ(Describe(*bag), "{zero=[],negative=[],dup=i1,dup=i2,CommandType=i3}");
    // The index serves only to find the name. The property made from it keeps none, so it looks
    // the same as one whose name came as text.
    for (const Property* property : bag->GetProperties()) {
        EXPECT_EQ(property->literalIndex, Lyra::LY_NO_LITERAL_INDEX);
        EXPECT_EQ(property->flags, LY_PROPERTYFLAG_NONE);
    }
    // The unchecked cast relies on "zero" being the first property, as properties keep the order
    // in which they were read.
    const auto list = std::static_pointer_cast<PropertyBag>(bag->GetProperties()[0]->GetObjectValue());
    EXPECT_EQ(list->GetBagType(), LY_PROPERTYBAGTYPE_ARRAY);
    EXPECT_TRUE(list->IsArray());
    Property* first = nullptr;
    // Ends the test when nothing is found, because the next check follows the pointer.
    ASSERT_TRUE(bag->TryGetProperty(first, "dup"));
    EXPECT_EQ(first->GetIntegerValue(), 1) << "the first of two equal names is the one found";
}

TEST_F(ObjectFormatTest, ListsComeBackAsArrayBagsNumberedFromOne) {
    const auto bag = Read(WireBytes().U32(1).Str("L").U32(2).Typed(5).Str("x").Typed(5).Str("y").Get());
    EXPECT_EQ(Describe(*bag), "{L=[1=\"x\",2=\"y\"]}");
    const auto keyed = Bag(LY_PROPERTYBAGTYPE_OBJECT, true);
    // "b" is added before "a" to show that creation order is kept and names are not sorted: the
    // empty bag comes back as 1, the integer as 2.
    Lyra::SetObjectProperty(*keyed, "b", Bag());
    Lyra::FindOrCreateProperty(*keyed, "a").SetIntegerValue(1);
    const auto holder = Bag();
    Lyra::SetObjectProperty(*holder, "Interactors", keyed);
    const auto read = Read(Serialized(*holder));
    EXPECT_EQ(Describe(*read), "{Interactors=[1={},2=i1]}");
    // The keyed list had the object type when written. The bytes do not carry that difference, so
    // it comes back with the array type.
    EXPECT_EQ(std::static_pointer_cast<PropertyBag>(read->GetProperties()[0]->GetObjectValue())->GetBagType(),
              LY_PROPERTYBAGTYPE_ARRAY);
}

// A long list is written while the trees of the entries ahead are asked
// for: entries of every shape, trees deep and wide enough to overrun what is
// asked for ahead, and lists long and nested, read back as they were.
TEST_F(ObjectFormatTest, LongListsOfMixedTreesReadBackAsWritten) {
    const auto list = Bag(LY_PROPERTYBAGTYPE_ARRAY);
    // Six shapes take turns, so the 600 entries hold 100 of each and neighbours always differ in
    // shape.
    for (int entry = 0; entry < 600; ++entry) {
        Property* element = list->CreateProperty("", LY_PROPERTYFLAG_NONE);
        switch (entry % 6) {
            case 0: {
                auto deep = Bag();
                Lyra::FindOrCreateProperty(*deep, "leaf").SetIntegerValue(entry);
                // Wraps the leaf five times, which makes a chain of six bags. Entry 0 becomes
                // {in={in={in={in={in={leaf=i0}}}}}}.
                for (int level = 0; level < 5; ++level) {
                    auto outer = Bag();
                    Lyra::SetObjectProperty(*outer, "in", deep);
                    deep = outer;
                }
                element->SetObjectValue(deep);
                break;
            }
            case 1: {
                auto wide = Bag();
                // Thirty bags side by side, c0 to c29, under one parent: 31 bags in all, but only
                // two levels deep.
                for (int child = 0; child < 30; ++child) {
                    auto held = Bag();
                    Lyra::FindOrCreateProperty(*held, "n").SetIntegerValue(child);
                    Lyra::SetObjectProperty(*wide, "c" + std::to_string(child), held);
                }
                element->SetObjectValue(wide);
                break;
            }
            case 2:
                element->SetObjectValue(nullptr);
                break;
            case 3:
                // Comes back as a plain bag, since nested bytes name no class. The descriptions
                // still match because they compare names and values, not classes.
                element->SetObjectValue(Lyra::Behavior::Create(context, LY_BEHAVIORTYPE_GAZEAWARE));
                break;
            case 4: {
                auto inner = Bag(LY_PROPERTYBAGTYPE_ARRAY);
                // A list directly inside the list. It is written as its count, 20, and its
                // entries, with no type in front as other values have.
                for (int item = 0; item < 20; ++item) {
                    inner->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetObjectValue(Bag());
                }
                element->SetObjectValue(inner);
                break;
            }
            default:
                element->SetStringValue("s" + std::to_string(entry));
                break;
        }
    }
    const auto holder = Bag();
    Lyra::SetObjectProperty(*holder, "L", list);
    // An object value holding nothing is written as an empty value.
    std::string expected = Describe(*holder);
    // Works on the text, seven letters at a time, and searches on from the replacement, which
    // cannot match again. No name or string built above may contain "nothing", or it would be
    // changed as well.
    for (size_t at = expected.find("nothing"); at != std::string::npos; at = expected.find("nothing", at)) {
        expected.replace(at, 7, "empty");
    }
    EXPECT_EQ(Describe(*Read(Serialized(*holder))), expected);
}

// Each class comes back as itself, with every value it held.
TEST_F(ObjectFormatTest, EveryClassRoundTrips) {
    auto rectangle = Bag();
    for (const char* name : {"X", "Y", "Width", "Height"}) {
        Lyra::FindOrCreateProperty(*rectangle, name).SetRealValue(0.125);
    }
    auto bounds = Lyra::Bounds::Create(context, LY_BOUNDSTYPE_RECTANGULAR);
    bounds->data->SetObjectValue(rectangle);
    auto behavior = Lyra::Behavior::Create(context, LY_BEHAVIORTYPE_GAZEAWARE);
    Lyra::FindOrCreateProperty(*behavior, "Extra").SetStringValue("text");
    auto command = Lyra::Command::Create(context, LY_COMMANDTYPE_SETSTATE);
    // Puts an object of one class inside another, three objects deep with the rectangle, so the
    // comparison reaches through nested data.
    command->data->SetObjectValue(bounds);
    auto stateBag = Lyra::StateBag::Create(context, "eyeTracking.state");
    // Create has already given the state bag's data an object, so a value can be added to it
    // directly.
    Lyra::FindOrCreateProperty(*stateBag->data->GetObjectValue(), "value").SetIntegerValue(9);
    auto notification = Lyra::Notification::Create(context);
    notification->notificationType->SetIntegerValue(7);
    notification->data->SetObjectValue(Bag());
    auto asyncData = Lyra::AsyncData::Create(context);
    asyncData->SetResultCode(LY_RESULT_OK);
    // States the class of the content, which the bytes of a nested object do not. The checks at
    // the end of the test expect the content back as a state bag.
    Lyra::FindOrCreateProperty(*asyncData, "Type").SetIntegerValue(LY_INTERACTIONOBJECTTYPE_STATEBAG);
    asyncData->data->SetObjectValue(stateBag);
    auto header = Lyra::MessageHeader::Create(context, LY_MESSAGETYPE_RESPONSE);
    auto message = Lyra::Message::Create(context, LY_MESSAGETYPE_NOTIFICATION);
    message->body->SetObjectValue(asyncData);

    const std::vector<std::shared_ptr<IInteractionObject>> objects = {bounds,       behavior,  command, stateBag,
                                                                      notification, asyncData, header,  message};
    // The description says nothing of the class, so the type check inside RoundTrip is what shows
    // that each object came back as itself.
    for (const auto& object : objects) {
        const auto copy = RoundTrip(*object);
        EXPECT_EQ(Describe(*copy), Describe(*object)) << object->GetTypeName();
        // Without this, a reader that handed back the source object would pass the comparison
        // above.
        EXPECT_NE(copy, object);
    }
    const auto copiedState = std::static_pointer_cast<Lyra::AsyncData>(RoundTrip(*asyncData))->GetContent();
    ASSERT_NE(copiedState, nullptr);
    EXPECT_EQ(copiedState->GetType(), LY_INTERACTIONOBJECTTYPE_STATEBAG);
}

// What was just read is dropped after the copy into its class, so its
// nested bags are taken over; every other copy stays deep.
TEST_F(ObjectFormatTest, OnlyCopiesOfDisposableSourcesTakeOverNestedBags) {
    const auto source = Bag();
    Lyra::SetObjectProperty(*source, "held", Bag());
    const auto shared = Bag();
    // The local pointer is a second owner of this bag, while "held" is owned by the source alone.
    // That is the difference the last two checks turn on.
    Lyra::SetObjectProperty(*source, "shared", shared);
    const auto nestedOf = [](const IInteractionObject& object, const char* name) {
        Property* property = nullptr;
        EXPECT_TRUE(object.TryGetProperty(property, name));
        return property->GetObjectValue();
    };
    // Kept as a raw pointer on purpose: a shared pointer here would be another owner, and the bag
    // would then count as held elsewhere and be copied.
    const auto held = nestedOf(*source, "held").get();

    // Has to come before the scope below, which lasts to the end of the test. The source still
    // owns its bag here, so a differing address does mean a separate bag.
    EXPECT_NE(nestedOf(*PropertyBag::CreateFrom(context, source), "held").get(), held);
    const Lyra::DisposableSourceScope disposable;
    const auto copy = PropertyBag::CreateFrom(context, source);
    EXPECT_EQ(nestedOf(*copy, "held").get(), held);
    EXPECT_NE(nestedOf(*copy, "shared"), shared) << "a bag held elsewhere is copied";
}

// Bytes read from the engine and written again are the same bytes.
TEST_F(ObjectFormatTest, SampleMessagesReadAndWriteBackUnchanged) {
    // A reference that is not const, because reading moves the position in the sample's own
    // stream.
    for (LyraTest::SampleMessage& sample : LyraTest::SampleMessages(context)) {
        const Bytes original = *sample.bytes.buffer;
        const auto message = Lyra::Message::Deserialize(context, sample.bytes);
        EXPECT_EQ(sample.bytes.Remaining(), 0) << sample.name;
        EXPECT_EQ(message->GetHeader()->GetType(), LY_INTERACTIONOBJECTTYPE_MESSAGEHEADER);
        // A message writes its own names by index, while the samples have each name as text.
        // Copying into a plain bag gives the text form again, so the bytes can be compared.
        const auto asReceived = PropertyBag::CreateFrom(context, message);
        EXPECT_EQ(Serialized(*asReceived), original) << sample.name;
    }
}

}  // namespace
