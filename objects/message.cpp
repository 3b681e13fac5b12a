/*
 * Gives each message a typed header: a new message gets one at once, while a received or copied
 * one has its header rebuilt as a MessageHeader or, if already of that class, adopted. GetHeader
 * still checks the class before its cast, since the property can hold other values.
 */
#include "objects/message.h"

#include "api/common/exceptions.h"
#include "objects/literal_names.h"
#include "objects/named_properties.h"
#include "objects/object_reader.h"
#include "objects/property.h"

namespace Lyra {
namespace {

[[noreturn]] void ThrowNoHeader() { throw APIException("Message header holds no object", LY_RESULT_NOTFOUND); }

}  // namespace

std::shared_ptr<Message> Message::Create(const std::shared_ptr<IContext>& context, LY_MESSAGETYPE messageType) {
    std::shared_ptr<Message> message = InteractionObjectBase::Create(context);
    message->header->SetObjectValue(MessageHeader::Create(context, messageType));
    return message;
}

std::shared_ptr<Message> Message::Deserialize(const std::shared_ptr<IContext>& context, BinaryStream& stream) {
    return DeserializeMessage(context, stream);
}

void Message::InitializeProperties() {
    // The reader's merge puts nothing into a property marked for a custom copy, so a second
    // "Header" in the received bytes is read and dropped instead of replacing the first.
    header = AddLiteralProperty(LY_LITERAL_HEADER, LY_PROPERTYFLAG_BUILTIN | LY_PROPERTYFLAG_CUSTOMCOPY);
    body = AddLiteralProperty(LY_LITERAL_BODY, LY_PROPERTYFLAG_BUILTIN);
}

std::shared_ptr<MessageHeader> Message::GetHeader() const {
    const std::shared_ptr<IInteractionObject> object = header->GetObjectValue();
    if (object == nullptr) ThrowNoHeader();
    if (object->GetType() != LY_INTERACTIONOBJECTTYPE_MESSAGEHEADER) {
        throw APIException("Invalid property type", LY_RESULT_INVALIDPROPERTYTYPE);
    }
    return std::static_pointer_cast<MessageHeader>(object);
}

// The body's class is not checked here, so a caller must look at its type before casting it.
std::shared_ptr<IInteractionObject> Message::GetBody() const { return body->GetObjectValueOrEmpty(); }

// A header that is present but empty has nothing to rebuild from; refusing
// it like a missing one lets the dispatcher drop the message.
void Message::CompleteCopyFrom(const std::shared_ptr<IInteractionObject>& source) {
    const std::shared_ptr<IInteractionObject> sourceHeader = GetObjectProperty(*source, "Header");
    if (sourceHeader == nullptr) ThrowNoHeader();
    header->SetObjectValue(MessageHeader::CreateFrom(GetContext(), sourceHeader));
}

void Message::AdoptReceivedHeader(const Property* received) {
    if (received == nullptr) ThrowPropertyNotFound();
    std::shared_ptr<IInteractionObject> object = received->GetObjectValueOrEmpty();
    if (object == nullptr) ThrowNoHeader();
    // A "Header" sent as a list arrives as a property bag and is turned into a message header
    // here; one sent as an object was already read into that class.
    if (object->GetType() != LY_INTERACTIONOBJECTTYPE_MESSAGEHEADER) {
        object = MessageHeader::CreateFrom(GetContext(), object);
    }
    header->SetObjectValue(std::move(object));
}

}  // namespace Lyra
