#include "objects/shared_readers.h"

#include <stdexcept>

#include "objects/interaction_object.h"
#include "objects/property.h"

namespace Lyra {

int32_t ReadKindProperty(LY_CONSTHANDLE handle) { return ReadKindProperty(*ObjectFromHandle(handle)->GetSharedPtr()); }

// The kind is the first built-in property, which no removal takes away.
int32_t ReadKindProperty(const IInteractionObject& object) {
    const PropertyRange properties = object.PropertyList();
    if (properties.empty()) throw std::out_of_range("The object holds no kind");
    return properties.front()->GetIntegerValue();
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
