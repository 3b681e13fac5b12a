/*
 * Keeps a message's type and its optional metadata as built-in properties; Create sets the type
 * and leaves the metadata unset.
 */
#include "objects/message_header.h"

#include "objects/literal_names.h"
#include "objects/property.h"

namespace Lyra {

std::shared_ptr<MessageHeader> MessageHeader::Create(const std::shared_ptr<IContext>& context,
                                                     LY_MESSAGETYPE messageType) {
    std::shared_ptr<MessageHeader> header = InteractionObjectBase::Create(context);
    // The member pointer starts as null and is set in InitializeProperties, so it may be used only
    // after the base Create.
    header->messageType->SetIntegerValue(messageType);
    return header;
}

void MessageHeader::InitializeProperties() {
    messageType = AddLiteralProperty(LY_LITERAL_MESSAGETYPE, LY_PROPERTYFLAG_BUILTIN);
    metadata = AddLiteralProperty(LY_LITERAL_METADATA, LY_PROPERTYFLAG_BUILTIN);
}

std::shared_ptr<IInteractionObject> MessageHeader::GetMetadata() const { return metadata->GetObjectValueIfAny(); }

}  // namespace Lyra
