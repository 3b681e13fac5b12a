/*
 * Turns object handles into shared objects and reads one property from them, or hands an object
 * back out as a handle.
 */
#include "objects/shared_readers.h"

#include "objects/interaction_object.h"
#include "objects/property.h"

namespace Lyra {

int32_t ReadKindProperty(LY_CONSTHANDLE handle) {
    const auto object = ObjectFromHandle(handle)->GetSharedPtr();
    // Depends on the kind being the first property added; at() throws if the object has none.
    return object->GetProperties().at(0)->GetIntegerValue();
}

LY_RESULT ReadDataProperty(LY_CONSTHANDLE handle, LY_HANDLE* phObject) {
    const auto object = ObjectFromHandle(handle)->GetSharedPtr();
    Property* data = nullptr;
    if (!object->TryGetProperty(data, "Data")) return LY_RESULT_NOTFOUND;
    // A null object here also ends as 8, like a missing property.
    return HandOutObject(data->GetObjectValueIfAny(), phObject);
}

LY_RESULT HandOutObject(const std::shared_ptr<IInteractionObject>& object, LY_HANDLE* phObject) {
    if (!object) return LY_RESULT_NOTFOUND;
    *phObject = object->GetHandle();
    return LY_RESULT_OK;
}

}  // namespace Lyra
