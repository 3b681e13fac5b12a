#include "objects/object_factories.h"

#include "objects/property_bag.h"

namespace Lyra {
namespace {

template <class T>
std::shared_ptr<IInteractionObject> CopyInto(const std::shared_ptr<IContext>& context,
                                             const std::shared_ptr<IInteractionObject>& source) {
    return T::CreateFrom(context, source);
}

struct FactoryEntry {
    LY_INTERACTIONOBJECTTYPE type;
    ObjectFactory factory;
};

constexpr FactoryEntry kFactories[] = {
    {LY_INTERACTIONOBJECTTYPE_PROPERTYBAG, &CopyInto<PropertyBag>},
};

}  // namespace

ObjectFactory FindObjectFactory(LY_INTERACTIONOBJECTTYPE type) noexcept {
    for (const FactoryEntry& entry : kFactories) {
        if (entry.type == type) return entry.factory;
    }
    return nullptr;
}

}  // namespace Lyra
