/*
 * Puts a newly created bounds object into a property supplied by the caller, or clears that
 * property.
 */
#include "objects/bounds.h"

#include <utility>

#include "api/common/exceptions.h"

namespace Lyra {

std::shared_ptr<Bounds> PlaceNewBounds(Property& holder, std::shared_ptr<IContext> context, LY_BOUNDSTYPE boundsType) {
    // Creation comes first, so a failure here leaves the holder's previous value.
    std::shared_ptr<Bounds> created = Bounds::Create(std::move(context), boundsType);
    holder.SetObjectValue(created);
    return created;
}

void DeleteBounds(Property& holder) {
    if (holder.valueType == LY_PROPERTYVALUETYPE_EMPTY) throw APIException("Bounds not found", LY_RESULT_NOTFOUND);
    holder.ClearValue();
}

}  // namespace Lyra
