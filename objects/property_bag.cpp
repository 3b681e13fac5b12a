/*
 * Makes property bags and gives array bags their own rule for names: an object bag passes property
 * creation on to the base class, while an array bag refuses given names and numbers each property
 * from its counter. The bag type decides this, not the array flag, so an object bag made with the
 * flag still takes names.
 */
#include "objects/property_bag.h"

#include <utility>

#include "api/common/exceptions.h"

namespace Lyra {

std::shared_ptr<PropertyBag> PropertyBag::Create(std::shared_ptr<IContext> context, LY_PROPERTYBAGTYPE bagType,
                                                 bool isArray) {
    std::shared_ptr<PropertyBag> bag = InteractionObjectBase::Create(std::move(context));
    bag->bagType_ = bagType;
    bag->isArray_ = bagType == LY_PROPERTYBAGTYPE_ARRAY || isArray;
    return bag;
}

Property* PropertyBag::CreateProperty(const std::string& name, LY_PROPERTYFLAGS flags) {
    if (bagType_ != LY_PROPERTYBAGTYPE_ARRAY) return InteractionObjectBase::CreateProperty(name, flags);
    if (!name.empty()) throw APIException("Invalid property name", LY_RESULT_INVALIDPROPERTYNAME);
    // The counter moves on before the base makes the property, so a number is not used again if
    // that throws.
    return InteractionObjectBase::CreateProperty(NextAutoName(), flags);
}

void PropertyBag::CreateProperties(std::span<const char* const> names, LY_PROPERTYFLAGS flags, Property** made) {
    if (bagType_ != LY_PROPERTYBAGTYPE_ARRAY) return InteractionObjectBase::CreateProperties(names, flags, made);
    for (size_t i = 0; i < names.size(); ++i) made[i] = CreateProperty(names[i], flags);
}

void PropertyBag::CompleteCopyFrom(const std::shared_ptr<IInteractionObject>& source) {
    // A source of another type leaves this bag's type and flag as they are; the test also makes
    // the cast below valid.
    if (source->GetType() != LY_INTERACTIONOBJECTTYPE_PROPERTYBAG) return;
    const auto& bag = static_cast<const PropertyBag&>(*source);
    bagType_ = bag.bagType_;
    isArray_ = bag.isArray_;
}

std::string PropertyBag::NextAutoName() { return std::to_string(nextAutoName_++); }

}  // namespace Lyra
