#include "objects/interaction_event.h"

#include "objects/literal_names.h"
#include "objects/named_properties.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/property_bag.h"

namespace Lyra {

void InteractionEvent::InitializeProperties() {
    interactorId = AddLiteralProperty(LY_LITERAL_INTERACTORID, LY_PROPERTYFLAG_BUILTIN);
    behaviors = AddLiteralProperty(LY_LITERAL_BEHAVIORS, LY_PROPERTYFLAG_BUILTIN | LY_PROPERTYFLAG_CUSTOMCOPY);
    behaviors->SetObjectValue(PropertyBag::Create(GetContext(), LY_PROPERTYBAGTYPE_OBJECT, true));
}

std::string InteractionEvent::GetInteractorId() const { return interactorId->GetStringValue(); }

std::vector<std::shared_ptr<Behavior>> InteractionEvent::GetBehaviors() const {
    return ListEntries<Behavior>(*behaviors);
}

std::shared_ptr<Behavior> InteractionEvent::GetBehavior(LY_BEHAVIORTYPE behaviorType) const {
    return ListEntry<Behavior>(*behaviors, BehaviorKey(behaviorType));
}

// A list that arrived empty holds no behaviors. An entry that holds no
// object cannot be a behavior and refuses the event (16).
void InteractionEvent::CompleteCopyFrom(const std::shared_ptr<IInteractionObject>& source) {
    const std::shared_ptr<IInteractionObject> received = GetObjectProperty(*source, "Behaviors");
    if (received == nullptr) return;
    for (const Property* entry : received->PropertyList()) {
        // Read in place: a copy of the pointer would bounce its count between
        // this thread and the one that lets the message go.
        if (entry->valueType != LY_PROPERTYVALUETYPE_OBJECT) ThrowInvalidPropertyType();
        const std::shared_ptr<IInteractionObject>& raw = entry->ReadObjectUnchecked();
        if (raw == nullptr) ThrowInvalidPropertyType();
        AddReceivedBehavior(Behavior::CreateFrom(GetContext(), raw));
    }
}

void InteractionEvent::AddReceivedBehavior(const std::shared_ptr<Behavior>& behavior) {
    ListForAdding(*behaviors)
        .CreateProperty(BehaviorKey(behavior->kind->GetIntegerValue()), LY_PROPERTYFLAG_NONE)
        ->SetObjectValue(behavior);
}

}  // namespace Lyra
