// Messages and their headers: what a new one holds, and how a received bag
// becomes a message with a typed header.
#include <gtest/gtest.h>

#include "objects/literal_names.h"
#include "objects/message.h"
#include "objects/named_properties.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "tests/support/api_result.h"
#include "tests/wire/wire_context.h"

namespace {

using Lyra::Message;
using Lyra::Property;
using Lyra::PropertyBag;
using LyraTest::ResultOf;

// Each test gets its own context from a new fixture, and the objects of a test are all made
// through it.
class MessageTest : public ::testing::Test {
protected:
    std::shared_ptr<LyraTest::TestContext> context = LyraTest::MakeWireContext();
};

TEST_F(MessageTest, NewMessageHasATypedHeaderAndAnEmptyBody) {
    const auto message = Message::Create(context, LY_MESSAGETYPE_RESPONSE);
    const auto header = message->GetHeader();
    EXPECT_EQ(header->messageType->GetIntegerValue(), LY_MESSAGETYPE_RESPONSE);
    // The property for the metadata exists from the start but has no value, and GetMetadata turns
    // that into null. A missing body reads as null in the same way, so neither needs a check for
    // an error.
    EXPECT_EQ(header->metadata->valueType, LY_PROPERTYVALUETYPE_EMPTY);
    EXPECT_EQ(header->GetMetadata(), nullptr);
    EXPECT_EQ(message->GetBody(), nullptr);
    EXPECT_EQ(header->GetContext(), context);
}

TEST_F(MessageTest, ReceivedBagBecomesAMessageWithATypedHeader) {
    const auto metadata = context->CreatePropertyBag();
    Lyra::FindOrCreateProperty(*metadata, "RequestId").SetIntegerValue(5);
    const auto receivedHeader = context->CreatePropertyBag();
    Lyra::FindOrCreateProperty(*receivedHeader, "MessageType").SetIntegerValue(LY_MESSAGETYPE_RESPONSE);
    Lyra::SetObjectProperty(*receivedHeader, "Metadata", metadata);
    const auto body = context->CreatePropertyBag();
    const auto received = context->CreatePropertyBag();
    Lyra::SetObjectProperty(*received, "Header", receivedHeader);
    Lyra::SetObjectProperty(*received, "Body", body);
    // This property belongs to no part of a message. It goes in last, so it should come out after
    // the header and the body.
    Lyra::FindOrCreateProperty(*received, "X").SetStringValue("extra");

    const auto message = Message::CreateFrom(context, received);
    const auto header = message->GetHeader();
    // The cast brings both pointers to their common interface, so that they can be compared. They
    // must differ, because the plain bag was replaced by a typed header.
    EXPECT_NE(std::shared_ptr<Lyra::IInteractionObject>(header), receivedHeader);
    EXPECT_EQ(header->messageType->GetIntegerValue(), LY_MESSAGETYPE_RESPONSE);
    const auto copiedMetadata = header->GetMetadata();
    ASSERT_NE(copiedMetadata, nullptr);
    // Copying goes all the way down: the metadata is two levels below the message and is a new bag
    // as well, with the request id 5 carried over. Later changes to the received objects do not
    // reach the message.
    EXPECT_NE(copiedMetadata, metadata);
    EXPECT_EQ(copiedMetadata->GetType(), LY_INTERACTIONOBJECTTYPE_PROPERTYBAG);
    Property* requestId = nullptr;
    ASSERT_TRUE(copiedMetadata->TryGetProperty(requestId, "RequestId"));
    EXPECT_EQ(requestId->GetIntegerValue(), 5);
    ASSERT_NE(message->GetBody(), nullptr);
    EXPECT_NE(message->GetBody(), body) << "the body is a deep copy";

    // The count is asserted first because the next line reads index 2. The header and the body
    // take indexes 0 and 1, so the extra property follows them.
    ASSERT_EQ(message->GetPropertyCount(), 3);
    const Property* extra = message->GetProperties()[2];
    EXPECT_STREQ(extra->GetName(), "X");
    // "X" is not among the names known by index, so the property keeps its name as text and has no
    // index.
    EXPECT_EQ(extra->literalIndex, Lyra::LY_NO_LITERAL_INDEX);
    EXPECT_EQ(extra->GetStringValue(), "extra");
}

// Both getters check what the property holds at the time of the call, since an application can
// overwrite it after creation. Each step below replaces the value set before it.
TEST_F(MessageTest, HeaderAndBodyOfTheWrongKindAreRefused) {
    const auto message = Message::Create(context, LY_MESSAGETYPE_EVENT);
    message->body->SetIntegerValue(1);
    EXPECT_EQ(ResultOf([&] { message->GetBody(); }), LY_RESULT_INVALIDPROPERTYTYPE);
    // A plain bag is an object but not a typed header, and it is refused instead of being
    // converted. The conversion belongs to building a message from received data.
    message->header->SetObjectValue(context->CreatePropertyBag());
    EXPECT_EQ(ResultOf([&] { message->GetHeader(); }), LY_RESULT_INVALIDPROPERTYTYPE);
    // An object value that holds nothing counts as a missing header and gives NOTFOUND, while
    // values of another kind give INVALIDPROPERTYTYPE. A message cannot do without its header, so
    // there is no null result as there is for the body.
    message->header->SetObjectValue(nullptr);
    EXPECT_EQ(ResultOf([&] { message->GetHeader(); }), LY_RESULT_NOTFOUND);
    message->header->SetStringValue("header");
    EXPECT_EQ(ResultOf([&] { message->GetHeader(); }), LY_RESULT_INVALIDPROPERTYTYPE);
}

}  // namespace
