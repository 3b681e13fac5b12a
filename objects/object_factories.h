// The factory of each object type: a copy of a source's properties in a new
// object of that class. This is how received data becomes typed objects.
#pragma once

#include <memory>

#include "objects/interaction_object.h"

namespace Lyra {

using ObjectFactory = std::shared_ptr<IInteractionObject> (*)(const std::shared_ptr<IContext>& context,
                                                              const std::shared_ptr<IInteractionObject>& source);

// NULL for a type without a class.
ObjectFactory FindObjectFactory(LY_INTERACTIONOBJECTTYPE type) noexcept;

}  // namespace Lyra
