/*
 * Copies values in two ways: CopyPropertyValue gives the target a bag of its own for an object
 * value, unless the source's bag can be taken over, while CopyProperties merges a whole property
 * list and shares the objects held.
 */
#include "objects/property_copy.h"

#include <string>

#include "objects/interaction_object.h"
#include "objects/named_properties.h"
#include "objects/property.h"
#include "objects/property_bag.h"

namespace Lyra {
namespace {

// A count of 1 means the source property is the sole holder; with a second holder it is 2, and the
// bag is copied so that the two stay independent.
bool CanTakeOver(const std::shared_ptr<IContext>& context, const std::shared_ptr<IInteractionObject>& object) {
    return DisposableSourceScope::Innermost() != nullptr && object.use_count() == 1 &&
           object->GetType() == LY_INTERACTIONOBJECTTYPE_PROPERTYBAG && object->GetContext() == context;
}

}  // namespace

void CopyPropertyValue(const std::shared_ptr<IContext>& context, Property& target, const Property& source) {
    if (source.valueType != LY_PROPERTYVALUETYPE_OBJECT) {
        target.CopyValueFrom(source);
        return;
    }
    // An object value may hold no object; it stays that way.
    const std::shared_ptr<IInteractionObject>& object = source.ReadObjectUnchecked();
    if (object != nullptr && CanTakeOver(context, object)) {
        target.CopyValueFrom(source);
        return;
    }
    target.SetObjectValue(object ? PropertyBag::CreateFrom(context, object) : nullptr);
}

// The two must be different objects: removing or making a property during the walk would change
// the list being walked.
void CopyProperties(const IInteractionObject& source, IInteractionObject& destination) {
    for (const Property* from : source.GetProperties()) {
        const std::string name = from->GetName();
        if (from->valueType == LY_PROPERTYVALUETYPE_EMPTY) {
            destination.RemoveProperty(name);
            continue;
        }
        FindOrCreateProperty(destination, name).CopyValueFrom(*from);
    }
}

}  // namespace Lyra
