// The header of every message on the pipes: its type and a metadata bag
// (request id, request type, serial number).
#pragma once

#include <memory>

#include "objects/interaction_object_base.h"

namespace Lyra {

class MessageHeader : public InteractionObjectBase<MessageHeader> {
public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_MESSAGEHEADER;
    static constexpr const char* kTypeName = "MessageHeader";

    static std::shared_ptr<MessageHeader> Create(const std::shared_ptr<IContext>& context, LY_MESSAGETYPE messageType);

    // The metadata bag, or an empty pointer when "Metadata" holds none.
    std::shared_ptr<IInteractionObject> GetMetadata() const;

    Property* messageType = nullptr;
    Property* metadata = nullptr;

protected:
    void InitializeProperties() override;
};

}  // namespace Lyra
