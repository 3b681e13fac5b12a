// A notification the engine sends unasked, such as a change of state.
#pragma once

#include <memory>

#include "objects/interaction_object_base.h"

namespace Lyra {

class Notification : public InteractionObjectBase<Notification> {
public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_NOTIFICATION;
    static constexpr const char* kTypeName = "Notification";

    // A state-changed notification gets a typed StateBag copy of the
    // source's "Data"; any other shares the source's data object.
    void CompleteCopyFrom(const std::shared_ptr<IInteractionObject>& source) override;

    Property* notificationType = nullptr;
    Property* data = nullptr;

protected:
    void InitializeProperties() override;
};

}  // namespace Lyra
