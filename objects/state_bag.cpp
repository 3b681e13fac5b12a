/*
 * Builds a state bag in two steps: its built-in properties are added first, with an empty object
 * bag as the data, and then the path is filled in.
 */
#include "objects/state_bag.h"

#include "objects/literal_names.h"
#include "objects/property.h"
#include "objects/property_bag.h"

namespace Lyra {

std::shared_ptr<StateBag> StateBag::Create(const std::shared_ptr<IContext>& context, const std::string& path) {
    std::shared_ptr<StateBag> bag = InteractionObjectBase::Create(context);
    // statePath is null until InitializeProperties has run within the base Create.
    bag->statePath->SetStringValue(path);
    return bag;
}

void StateBag::InitializeProperties() {
    statePath = AddLiteralProperty(LY_LITERAL_STATEPATH, LY_PROPERTYFLAG_BUILTIN);
    data = AddLiteralProperty(LY_LITERAL_DATA, LY_PROPERTYFLAG_BUILTIN);
    data->SetObjectValue(PropertyBag::Create(GetContext(), LY_PROPERTYBAGTYPE_OBJECT, false));
}

}  // namespace Lyra
