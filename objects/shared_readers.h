// Readers that several object families share: the object's own kind (its
// first built-in property) and its "Data".
#pragma once

#include <memory>

#include "lyra/client.h"

namespace Lyra {

class IInteractionObject;

// The integer kind ("CommandType", "BehaviorType", ...) of the object.
int32_t ReadKindProperty(LY_CONSTHANDLE handle);
int32_t ReadKindProperty(const IInteractionObject& object);

// The one body of the kind readers (lyGetCommandType_impl,
// lyGetBehaviorType_impl, lyGetNotificationType_impl, ...): the kind stored
// through the caller's pointer, nothing stored when it is no integer (16).
template <class Kind>
LY_RESULT ReadKindProperty(LY_CONSTHANDLE handle, Kind* pKind) {
    *pKind = static_cast<Kind>(ReadKindProperty(handle));
    return LY_RESULT_OK;
}

// A handle of the object held by "Data", with one reference; 8 without one.
LY_RESULT ReadDataProperty(LY_CONSTHANDLE handle, LY_HANDLE* phObject);

// A handle of the object, with one reference; 8 for none. A miss is an
// expected answer: returned, not logged.
LY_RESULT HandOutObject(const std::shared_ptr<IInteractionObject>& object, LY_HANDLE* phObject);

}  // namespace Lyra
