/*
 * Maps an object type to the function that copies a source object into a new object of the
 * matching class. CopyInto is instantiated for each class in the table, and FindObjectFactory
 * picks the instance by type. The table is constant, so lookups share no changing state.
 */
#include "objects/object_factories.h"

#include "objects/async_data.h"
#include "objects/behavior.h"
#include "objects/bounds.h"
#include "objects/command.h"
#include "objects/interaction_event.h"
#include "objects/interactor.h"
#include "objects/mask.h"
#include "objects/message.h"
#include "objects/message_header.h"
#include "objects/notification.h"
#include "objects/property_bag.h"
#include "objects/query.h"
#include "objects/snapshot.h"
#include "objects/state_bag.h"

namespace Lyra {
namespace {

// Returning the interface pointer gives every instance the same signature, so one function pointer
// type fits all classes.
template <class T>
std::shared_ptr<IInteractionObject> CopyInto(const std::shared_ptr<IContext>& context,
                                             const std::shared_ptr<IInteractionObject>& source) {
    return T::CreateFrom(context, source);
}

struct FactoryEntry {
    LY_INTERACTIONOBJECTTYPE type;
    ObjectFactory factory;
};

// Each type must stand beside its own class, because code such as Message::GetHeader compares
// GetType and then casts unchecked. A type without a row here has no factory.
constexpr FactoryEntry kFactories[] = {
    {LY_INTERACTIONOBJECTTYPE_SNAPSHOT, &CopyInto<Snapshot>},
    {LY_INTERACTIONOBJECTTYPE_INTERACTOR, &CopyInto<Interactor>},
    {LY_INTERACTIONOBJECTTYPE_QUERY, &CopyInto<Query>},
    {LY_INTERACTIONOBJECTTYPE_EVENT, &CopyInto<InteractionEvent>},
    {LY_INTERACTIONOBJECTTYPE_PROPERTYBAG, &CopyInto<PropertyBag>},
    {LY_INTERACTIONOBJECTTYPE_BEHAVIOR, &CopyInto<Behavior>},
    {LY_INTERACTIONOBJECTTYPE_BOUNDS, &CopyInto<Bounds>},
    {LY_INTERACTIONOBJECTTYPE_COMMAND, &CopyInto<Command>},
    {LY_INTERACTIONOBJECTTYPE_STATEBAG, &CopyInto<StateBag>},
    {LY_INTERACTIONOBJECTTYPE_NOTIFICATION, &CopyInto<Notification>},
    {LY_INTERACTIONOBJECTTYPE_MASK, &CopyInto<Mask>},
    {LY_INTERACTIONOBJECTTYPE_ASYNCDATA, &CopyInto<AsyncData>},
    {LY_INTERACTIONOBJECTTYPE_MESSAGE, &CopyInto<Message>},
    {LY_INTERACTIONOBJECTTYPE_MESSAGEHEADER, &CopyInto<MessageHeader>},
};

}  // namespace

// The first match wins, so a second row for the same type would never be reached. Callers must
// test for null before calling the result.
ObjectFactory FindObjectFactory(LY_INTERACTIONOBJECTTYPE type) noexcept {
    for (const FactoryEntry& entry : kFactories) {
        if (entry.type == type) return entry.factory;
    }
    return nullptr;
}

}  // namespace Lyra
