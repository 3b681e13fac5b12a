// A received event's body read straight into the content a handler gets:
// whatever that reading follows must give what reading the body into a bag
// and copying it gives, failures included, and whatever it does not follow
// is left to the bag and the copy.
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "objects/async_data.h"
#include "objects/binary_stream.h"
#include "objects/message.h"
#include "objects/named_properties.h"
#include "objects/object_reader.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "objects/property_copy.h"
#include "tests/wire/object_description.h"
#include "tests/wire/wire_context.h"

namespace {

using Lyra::AsyncData;
using Lyra::BinaryStream;
using Lyra::IInteractionObject;
using Lyra::PropertyBag;

// What one way of reading a message gave.
struct Reading {
    // The text of the exception, empty when the reading succeeded. A failed reading leaves content
    // empty, so comparing both strings covers either outcome.
    std::string failure;
    std::string content;
    // The body became content directly, without a bag that had to be copied.
    bool readAhead = false;
    // Read as an event, with no message made.
    bool readAsEvent = false;
};

// The fixture builds messages out of property bags, serializes them and reads the same bytes in
// three ways. ReadIntoBag gives the reference, while ReadAhead and ReadEvent try the direct
// reading and fall back to Built when it yields no content. Each way reduces its outcome to a
// Reading, so contents and failures can be compared as text.
class EventContentTest : public ::testing::Test {
protected:
    std::shared_ptr<PropertyBag> Bag() { return context->CreatePropertyBag(); }
    // Added even when the name is taken: the engine's bytes may repeat one.
    static Lyra::Property& Add(PropertyBag& bag, const std::string& name) {
        return *bag.AddNamedProperty(name, LY_PROPERTYFLAG_NONE);
    }
    static void AddObject(PropertyBag& bag, const std::string& name, std::shared_ptr<IInteractionObject> object) {
        Add(bag, name).SetObjectValue(std::move(object));
    }
    std::shared_ptr<PropertyBag> List(std::initializer_list<std::shared_ptr<IInteractionObject>> entries) {
        auto list = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_ARRAY, true);
        // List entries have no name, so their order alone tells them apart.
        for (const auto& entry : entries) list->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetObjectValue(entry);
        return list;
    }
    std::shared_ptr<PropertyBag> Behavior(int type) {
        auto data = Bag();
        Add(*data, "HasGaze").SetIntegerValue(1);
        auto behavior = Bag();
        Add(*behavior, "BehaviorType").SetIntegerValue(type);
        AddObject(*behavior, "Data", data);
        return behavior;
    }
    std::shared_ptr<PropertyBag> EventData(std::shared_ptr<IInteractionObject> behaviors) {
        auto data = Bag();
        Add(*data, "InteractorId").SetStringValue("button");
        // A null argument leaves the property out altogether, which is a different shape from an
        // empty list: the empty list is read ahead, the missing one is not.
        if (behaviors) AddObject(*data, "Behaviors", std::move(behaviors));
        return data;
    }
    // Type is added before Data on purpose. The direct reading is expected only when the class is
    // known by the time Data arrives, so changing this order would turn most cases here into the
    // fallback.
    std::shared_ptr<PropertyBag> EventBody(std::shared_ptr<IInteractionObject> data) {
        auto body = Bag();
        Add(*body, "Type").SetIntegerValue(LY_INTERACTIONOBJECTTYPE_EVENT);
        AddObject(*body, "Data", std::move(data));
        Add(*body, "Id").SetIntegerValue(7);
        return body;
    }
    std::shared_ptr<PropertyBag> PlainBody() { return EventBody(EventData(List({Behavior(4), Behavior(3)}))); }
    std::shared_ptr<IInteractionObject> Header() {
        auto metadata = Bag();
        // The same constant is checked in ReadEvent, which ties the number written here to the one
        // handed back beside the content.
        Add(*metadata, "SerialNumber").SetIntegerValue(kSerialNumber);
        auto header = Lyra::Message::Create(context, LY_MESSAGETYPE_EVENT)->GetHeader();
        Lyra::SetObjectProperty(*header, "Metadata", metadata);
        return header;
    }
    // The message as the engine writes it, its properties in this order.
    static BinaryStream Bytes(const std::shared_ptr<PropertyBag>& message) {
        BinaryStream stream;
        message->Serialize(stream);
        // Serializing leaves the position at the end, and every reading has to start at the first
        // byte.
        stream.position = 0;
        return stream;
    }
    BinaryStream Message(const std::vector<std::shared_ptr<IInteractionObject>>& bodies) {
        auto message = Bag();
        AddObject(*message, "Header", Header());
        // Each body is added under the same name, so several of them make a message that repeats
        // Body, always after the header.
        for (const auto& body : bodies) AddObject(*message, "Body", body);
        return Bytes(message);
    }
    BinaryStream Message(std::shared_ptr<IInteractionObject> body) { return Message(std::vector{std::move(body)}); }

    // As the interaction layer builds a body it did not read ahead.
    std::string Built(const Lyra::Message& message) {
        const auto body = message.GetBody();
        // A missing body becomes a text of its own, so that the comparison covers this outcome
        // too.
        if (body == nullptr) return "no body";
        const Lyra::DisposableSourceScope disposable;
        return Text(*AsyncData::CreateFrom(context, body));
    }
    static std::string Text(const AsyncData& content) {
        const auto typed = content.GetContent();
        // The type name is added because two contents may be described alike and still hold
        // objects of different classes.
        return LyraTest::Describe(content) + (typed ? " holding " + typed->GetTypeName() : "");
    }
    // The stream is taken by value: the shared bytes are only read, and the position that moves is
    // the copy's. The same stream can therefore be passed to one reading after another.
    Reading ReadIntoBag(BinaryStream bytes) {
        Reading reading;
        try {
            reading.content = Built(*Lyra::DeserializeMessage(context, bytes));
        } catch (const std::exception& caught) {
            reading.failure = caught.what();
        }
        return reading;
    }
    // The flag wanted is the answer given when the reader asks, with the header in hand, whether
    // to read the body as content. With false, the body has to come back inside the message.
    Reading ReadAhead(BinaryStream bytes, bool wanted = true) {
        Reading reading;
        try {
            std::shared_ptr<AsyncData> content;
            const auto message = Lyra::DeserializeMessage(
                context, bytes, [&](const Lyra::MessageHeader&) { return wanted; }, content);
            // The content is filled through the reference passed in; when it stays null, the
            // message carries the body and Built makes the content from it.
            reading.readAhead = content != nullptr;
            if (content != nullptr) {
                EXPECT_EQ(message->GetBody(), nullptr) << "the content holds what the body held";
                reading.content = Text(*content);
            } else {
                reading.content = Built(*message);
            }
        } catch (const std::exception& caught) {
            reading.failure = caught.what();
        }
        return reading;
    }
    // The event reading's numbers are the header's, as routing reads them
    // from the message the other readings make.
    Reading ReadEvent(BinaryStream bytes, bool wanted = true) {
        Reading reading;
        try {
            std::shared_ptr<AsyncData> content;
            std::optional<Lyra::EventNumbers> numbers;
            const auto message = Lyra::DeserializeMessage(
                context, bytes, [&](const Lyra::MessageHeader&) { return wanted; },
                [&](int messageType) {
                    // The event reading asks by message type alone, since it has no header object
                    // to show at that point.
                    EXPECT_EQ(messageType, LY_MESSAGETYPE_EVENT);
                    return wanted;
                },
                content, numbers);
            // The numbers are set only when no message was made; they stand in for what routing
            // would otherwise take from the header.
            reading.readAsEvent = numbers.has_value();
            if (numbers) {
                EXPECT_EQ(message, nullptr);
                EXPECT_EQ(numbers->messageType, LY_MESSAGETYPE_EVENT);
                EXPECT_EQ(numbers->serialNumber, kSerialNumber);
            }
            reading.readAhead = content != nullptr;
            // With the numbers set the message is null, so the content must be there, or the
            // fallback would have nothing to build from.
            reading.content = content != nullptr ? Text(*content) : Built(*message);
        } catch (const std::exception& caught) {
            reading.failure = caught.what();
        }
        return reading;
    }
    void ExpectSameAsBag(const char* what, const BinaryStream& bytes, bool readAhead, bool readAsEvent) {
        // The reference is read anew for each case, so the expectation is what the bag and the
        // copy really give and not a text written down here.
        const Reading expected = ReadIntoBag(bytes);
        // Both direct readings must agree with the reference in content and in failure, and both
        // must take, or decline, the direct way as the case says. Without that last check a reader
        // that always fell back would pass.
        for (const Reading& read : {ReadAhead(bytes), ReadEvent(bytes)}) {
            EXPECT_EQ(read.readAhead, readAhead) << what;
            EXPECT_EQ(read.failure, expected.failure) << what;
            EXPECT_EQ(read.content, expected.content) << what;
        }
        // This is checked apart from the loop because ReadAhead never sets the flag.
        EXPECT_EQ(ReadEvent(bytes).readAsEvent, readAsEvent) << what;
    }
    // A message of one body and the plain header reads as an event whenever
    // its body reads as content.
    void ExpectSameAsBag(const char* what, const BinaryStream& bytes, bool readAhead) {
        ExpectSameAsBag(what, bytes, readAhead, readAhead);
    }

    static constexpr int kSerialNumber = 1;

    std::shared_ptr<LyraTest::TestContext> context = LyraTest::MakeWireContext();
};

TEST_F(EventContentTest, AnEventBodyReadAheadIsWhatItsCopyWouldBe) {
    ExpectSameAsBag("two behaviors", Message(PlainBody()), true);
    // An empty list is still a list and is read ahead, unlike a missing one.
    ExpectSameAsBag("no behaviors", Message(EventBody(EventData(List({})))), true);

    const auto twoData = PlainBody();
    // The second Data holds one behavior of type 2, the first holds types 4 and 3. A direct
    // reading that took the later one would describe different behaviors and fail the comparison.
    AddObject(*twoData, "Data", EventData(List({Behavior(2)})));
    ExpectSameAsBag("a second Data, which the copy ignores", Message(twoData), true);

    const auto twoLists = EventData(List({Behavior(4)}));
    AddObject(*twoLists, "Behaviors", List({Behavior(2)}));
    ExpectSameAsBag("a second list of behaviors", Message(EventBody(twoLists)), true);

    const auto extras = PlainBody();
    Add(*extras, "Result").SetIntegerValue(0);
    Add(*extras, "Type").SetIntegerValue(LY_INTERACTIONOBJECTTYPE_EVENT);
    // Id was written as the integer 7 and now repeats as text, so the later value changes the kind
    // of the property and not only what it holds.
    Add(*extras, "Id").SetStringValue("again");
    ExpectSameAsBag("properties that repeat, the last value kept", Message(extras), true);

    // Names are looked up where they lie in the frame: cut at their first
    // NUL, and the long ones, which take another way, repeated.
    const std::string longName(40, 'n');
    const auto oddData = EventData(List({Behavior(4)}));
    // The explicit length of 14 keeps the NUL and the z in the string: 12 letters, the NUL and one
    // more. Cut at the NUL, the name is InteractorId again and repeats the one EventData wrote.
    Add(*oddData, std::string("InteractorId\0z", 14)).SetStringValue("renamed");
    Add(*oddData, longName).SetIntegerValue(2);
    const auto oddNames = EventBody(oddData);
    Add(*oddNames, std::string("Type\0x", 6)).SetIntegerValue(LY_INTERACTIONOBJECTTYPE_EVENT);
    Add(*oddNames, longName).SetIntegerValue(1);
    // Cut at its NUL, this name equals the 40-letter one just added, so a long name is repeated as
    // well, first with a number and then with text.
    Add(*oddNames, longName + std::string("\0y", 2)).SetStringValue("again");
    // After the cut this is a second Data holding an empty bag, which must not replace the first.
    AddObject(*oddNames, std::string("Data\0w", 6), Bag());
    ExpectSameAsBag("names cut at NUL, and long ones", Message(oddNames), true);
}

TEST_F(EventContentTest, ShapesTheReadingDoesNotFollowAreLeftToTheCopy) {
    // When Data arrives, nothing has yet said which class it belongs to.
    const auto dataFirst = Bag();
    AddObject(*dataFirst, "Data", EventData(List({Behavior(4)})));
    Add(*dataFirst, "Type").SetIntegerValue(LY_INTERACTIONOBJECTTYPE_EVENT);
    ExpectSameAsBag("Data ahead of Type", Message(dataFirst), false);

    const auto retyped = PlainBody();
    // By the time this second Type is read, Data has already gone by under the first one. The
    // direct result must not be handed out, and the outcome has to be the one the copy gives for
    // the changed type.
    Add(*retyped, "Type").SetIntegerValue(LY_INTERACTIONOBJECTTYPE_QUERY);
    ExpectSameAsBag("a later Type naming another class", Message(retyped), false);

    const auto notification = Bag();
    Add(*notification, "Type").SetIntegerValue(LY_INTERACTIONOBJECTTYPE_NOTIFICATION);
    AddObject(*notification, "Data", Bag());
    ExpectSameAsBag("another class", Message(notification), false);

    // The behavior has Data but no BehaviorType, so nothing says what its Data is.
    const auto withoutType = Bag();
    AddObject(*withoutType, "Data", Bag());
    const auto objectList = Bag();
    // The entry is a sound behavior, but it sits under a name in an ordinary bag, where a list is
    // expected.
    AddObject(*objectList, "1", Behavior(4));
    const auto emptyEntry = List({});
    // The list holds a single integer instead of an object.
    emptyEntry->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetIntegerValue(4);
    const struct {
        const char* what;
        std::shared_ptr<IInteractionObject> behaviors;
    } refused[] = {
        {"two behaviors of one type", List({Behavior(4), Behavior(4)})},
        {"a behavior without its type", List({withoutType})},
        {"an entry that is no object", emptyEntry},
        {"behaviors in an object, not a list", objectList},
        {"no list", nullptr},
    };
    // For each of these the reference may be a content or a failure; the test asks only that the
    // direct readings decline and end the same way.
    for (const auto& each : refused) ExpectSameAsBag(each.what, Message(EventBody(EventData(each.behaviors))), false);
}

TEST_F(EventContentTest, TheMessageAroundTheBodyDecidesAsItDoesForTheCopy) {
    // The body that counts is the last one, and it can be read as content. The event reading still
    // makes a message here, because it is expected to do without one only for a single body.
    ExpectSameAsBag("two bodies, the event last", Message({Bag(), PlainBody()}), true, false);
    const auto dataFirst = Bag();
    AddObject(*dataFirst, "Data", Bag());
    // The first body could be read ahead, but the later one replaces it and has Data without a
    // Type, so content made from the first must not survive.
    ExpectSameAsBag("two bodies, the event first", Message({PlainBody(), dataFirst}), false);

    const auto headerLast = Bag();
    // The question whether the body is wanted is asked with the header, which has not been read
    // when the body comes first.
    AddObject(*headerLast, "Body", PlainBody());
    AddObject(*headerLast, "Header", Header());
    ExpectSameAsBag("the header after the body", Bytes(headerLast), false);

    // The same bytes are read ahead when wanted, so here the refusal alone sends both readings to
    // the bag, and the content must still be equal.
    for (const Reading& unwanted : {ReadAhead(Message(PlainBody()), false), ReadEvent(Message(PlainBody()), false)}) {
        EXPECT_FALSE(unwanted.readAhead);
        EXPECT_FALSE(unwanted.readAsEvent);
        EXPECT_EQ(unwanted.content, ReadIntoBag(Message(PlainBody())).content);
    }
}

// Only a header of an integer type and a metadata of an integer serial
// number alone reads as an event; any other is read into a message, and
// its body as content where it can be, as before.
TEST_F(EventContentTest, OnlyThePlainHeaderOfAnEventMakesNoMessage) {
    // Each flag is one departure from the plain header, and the last one is the expected outcome.
    // Flags left out of a row are false.
    struct Shape {
        const char* what;
        bool metadataFirst = false;
        bool headerExtra = false;
        bool metadataExtra = false;
        bool textSerialNumber = false;
        bool realType = false;
        bool readAsEvent = false;
    };
    // The order of the two header properties does not matter, so the first shape still reads as an
    // event. Each of the others differs from the plain header in one property, which is enough to
    // need a message.
    const Shape shapes[] = {
        {"the metadata ahead of the type", true, false, false, false, false, true},
        {"another header property", false, true},
        {"another metadata property", false, false, true},
        {"a serial number in text", false, false, false, true},
        {"a type that is no integer", false, false, false, false, true},
    };
    for (const Shape& shape : shapes) {
        auto metadata = Bag();
        if (shape.metadataExtra) Add(*metadata, "Origin").SetIntegerValue(2);
        if (shape.textSerialNumber) {
            Add(*metadata, "SerialNumber").SetStringValue("1");
        } else {
            Add(*metadata, "SerialNumber").SetIntegerValue(kSerialNumber);
        }
        // The header is put together by hand, because Header() gives no control over the order or
        // the kinds of its properties.
        auto header = Bag();
        if (shape.metadataFirst) AddObject(*header, "Metadata", metadata);
        if (shape.realType) {
            // The number is the same and only its kind differs, so the body is still read as
            // content while the event reading declines.
            Add(*header, "MessageType").SetRealValue(LY_MESSAGETYPE_EVENT);
        } else {
            Add(*header, "MessageType").SetIntegerValue(LY_MESSAGETYPE_EVENT);
        }
        if (!shape.metadataFirst) AddObject(*header, "Metadata", metadata);
        if (shape.headerExtra) Add(*header, "Sender").SetStringValue("engine");
        auto message = Bag();
        AddObject(*message, "Header", header);
        AddObject(*message, "Body", PlainBody());
        // The body is read ahead for every shape; only whether a message is made around it varies.
        ExpectSameAsBag(shape.what, Bytes(message), true, shape.readAsEvent);
    }
}

// Each cut fails the same way, wherever in the body it falls.
TEST_F(EventContentTest, ACutMessageFailsAsTheBagReadingFails) {
    const BinaryStream whole = Message(PlainBody());
    // Steps of three keep the run short. The size stays below the whole, so each reading meets a
    // message with at least one byte missing.
    for (size_t size = 0; size < whole.buffer->size(); size += 3) {
        BinaryStream cut(
            std::make_shared<std::vector<unsigned char>>(whole.buffer->begin(), whole.buffer->begin() + size));
        const Reading expected = ReadIntoBag(cut);
        // Without this check, two readings that both succeeded would compare as two empty failures
        // and pass.
        ASSERT_FALSE(expected.failure.empty()) << size;
        EXPECT_EQ(ReadAhead(cut).failure, expected.failure) << size;
        EXPECT_EQ(ReadEvent(cut).failure, expected.failure) << size;
    }
}

}  // namespace
