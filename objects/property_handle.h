// A property handle is the address of the record's header.
#pragma once

#include "lyra/client.h"
#include "objects/property.h"

namespace Lyra {

inline lyProperty* PropertyHandleOf(Property* property) noexcept {
    return reinterpret_cast<lyProperty*>(static_cast<ObjectHeaderBase*>(property));
}

// The handle must have passed the property check.
inline Property* PropertyFromHandle(lyProperty* handle) noexcept {
    return static_cast<Property*>(reinterpret_cast<ObjectHeaderBase*>(handle));
}

inline const Property* PropertyFromHandle(const lyProperty* handle) noexcept {
    return static_cast<const Property*>(reinterpret_cast<const ObjectHeaderBase*>(handle));
}

}  // namespace Lyra
