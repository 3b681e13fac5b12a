// Everything that travels on the message pipes: a header and a body (the
// payload object: a command, response data, a query, an event or a
// notification). Never handed to the application.
#pragma once

#include <memory>

#include "objects/interaction_object_base.h"
#include "objects/message_header.h"

namespace Lyra {

class BinaryStream;

class Message : public InteractionObjectBase<Message> {
public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_MESSAGE;
    static constexpr const char* kTypeName = "Message";

    // A message with a new header of that type and an empty body.
    static std::shared_ptr<Message> Create(const std::shared_ptr<IContext>& context, LY_MESSAGETYPE messageType);

    // A received message, read from the stream at its position. Malformed
    // bytes fail with WireFormatError, a message without a header with
    // APIException 8.
    static std::shared_ptr<Message> Deserialize(const std::shared_ptr<IContext>& context, BinaryStream& stream);

    // Throws 16 when "Header" holds no header, 8 when it holds nothing.
    std::shared_ptr<MessageHeader> GetHeader() const;
    // Empty when "Body" is empty; 16 when it holds a value that is no object.
    std::shared_ptr<IInteractionObject> GetBody() const;

    // Rebuilds the typed header from the source's "Header".
    void CompleteCopyFrom(const std::shared_ptr<IInteractionObject>& source) override;
    // For the reader: the first "Header" received (NULL for none), judged as
    // CompleteCopyFrom judges it; a message header read as such is kept.
    void AdoptReceivedHeader(const Property* received);

    Property* header = nullptr;
    Property* body = nullptr;

protected:
    void InitializeProperties() override;
};

}  // namespace Lyra
