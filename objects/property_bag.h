// An interaction object that is nothing but properties: an object bag with
// named properties, or an array bag whose properties are numbered "1", "2", ...
#pragma once

#include <memory>
#include <span>
#include <string>

#include "objects/interaction_object_base.h"

namespace Lyra {

class PropertyBag : public InteractionObjectBase<PropertyBag> {
public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_PROPERTYBAG;
    static constexpr const char* kTypeName = "PropertyBag";

    // An array bag always carries the array flag.
    static std::shared_ptr<PropertyBag> Create(std::shared_ptr<IContext> context, LY_PROPERTYBAGTYPE bagType,
                                               bool isArray);

    // An array bag takes only empty names and numbers the property itself.
    Property* CreateProperty(const std::string& name, LY_PROPERTYFLAGS flags) override;
    // An array bag's properties one at a time, each numbered as it comes.
    void CreateProperties(std::span<const char* const> names, LY_PROPERTYFLAGS flags, Property** made) override;
    // Takes the type and array flag of a source bag; the counter starts over.
    void CompleteCopyFrom(const std::shared_ptr<IInteractionObject>& source) override;

    std::string NextAutoName();
    LY_PROPERTYBAGTYPE GetBagType() const noexcept { return bagType_; }
    bool IsArray() const noexcept { return isArray_; }

private:
    // The two bytes first, in the rest of the base's last word.
    bool isArray_ = false;
    SmallEnum<LY_PROPERTYBAGTYPE> bagType_ = LY_PROPERTYBAGTYPE_OBJECT;
    int nextAutoName_ = 1;
};

}  // namespace Lyra
