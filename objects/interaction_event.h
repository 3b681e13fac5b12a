// Something that happened to one of the application's interactors: its id
// and one behavior object per behavior type involved, keyed by the type's
// decimal text. Made only from received data.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "objects/behavior.h"
#include "objects/interaction_object_base.h"

namespace Lyra {

class InteractionEvent : public InteractionObjectBase<InteractionEvent> {
public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_EVENT;
    static constexpr const char* kTypeName = "InteractionEvent";

    std::string GetInteractorId() const;
    // In the order received.
    std::vector<std::shared_ptr<Behavior>> GetBehaviors() const;
    // Empty when the event has no behavior of that type.
    std::shared_ptr<Behavior> GetBehavior(LY_BEHAVIORTYPE behaviorType) const;

    // The received behaviors become typed behaviors under their keys; two
    // of one type refuse the event (10), as does a missing list (8).
    void CompleteCopyFrom(const std::shared_ptr<IInteractionObject>& source) override;
    // One received behavior under its key, as the copy adds each: a second
    // of one type fails with 10, a behavior without an integer type with 16.
    void AddReceivedBehavior(const std::shared_ptr<Behavior>& behavior);

    Property* interactorId = nullptr;
    Property* behaviors = nullptr;

protected:
    void InitializeProperties() override;
};

}  // namespace Lyra
