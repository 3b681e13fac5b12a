// The interface every interaction object implements, and the way from a
// handle back to its object.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lyra/client.hpp"
#include "objects/property.h"
#include "objects/property_table.h"

// The opaque structure behind every interaction-object handle.
struct lyInteractionObject {};

namespace Lyra {

class BinaryStream;

class IInteractionObject : public lyInteractionObject {
public:
    virtual ~IInteractionObject() = default;

    // Adds one handle reference; the object stays alive until it is released.
    virtual LY_HANDLE GetHandle() const = 0;
    virtual std::shared_ptr<IContext> GetContext() const = 0;
    virtual void ReleaseHandle() const = 0;
    virtual LY_INTERACTIONOBJECTTYPE GetType() const = 0;
    virtual std::string GetTypeName() const = 0;
    virtual int32_t GetHandleCount() const = 0;
    virtual std::shared_ptr<const IInteractionObject> GetSharedPtr() const = 0;
    virtual std::shared_ptr<IInteractionObject> GetSharedPtr() = 0;
    virtual Property* CreateProperty(const std::string& name, LY_PROPERTYFLAGS flags) = 0;
    // As CreateProperty for each name in turn, into made[i], with the table
    // locked once for all: after a failure the ones before it stay made.
    virtual void CreateProperties(std::span<const char* const> names, LY_PROPERTYFLAGS flags, Property** made) = 0;
    virtual void RemoveProperty(const std::string& name) = 0;
    virtual int GetPropertyCount() const = 0;
    virtual std::vector<Property*> GetProperties() const = 0;
    // The same without copying the list: only for walking it while nothing
    // adds or removes a property of this object.
    PropertyRange PropertyList() const noexcept { return Properties().View(); }
    // The table itself, which the walks above read in place.
    virtual const PropertyTable& Properties() const noexcept = 0;
    virtual bool TryGetProperty(Property*& property, const std::string& name) const = 0;
    // Writes the object's serialised form at the stream's position.
    virtual void Serialize(BinaryStream& stream) const = 0;
    // About how many bytes Serialize writes, cheap to tell, for reserving a
    // stream ahead of a large write: never exact, 0 where there is no guess.
    virtual size_t SerializedSizeHint() const = 0;
    // The class's last step of a copy, after the properties are in place.
    virtual void CompleteCopyFrom(const std::shared_ptr<IInteractionObject>& source) = 0;
    // The handle, without adding a reference.
    virtual LY_HANDLE InternalGetHandle() const = 0;
};

// Every class places its header right after this interface, so the handle
// (the header's address) is this far from the interface in every object.
inline constexpr std::ptrdiff_t kHandleOffset = sizeof(IInteractionObject);

inline IInteractionObject* ObjectFromHandle(LY_HANDLE handle) noexcept {
    if (handle == nullptr) return nullptr;
    return reinterpret_cast<IInteractionObject*>(reinterpret_cast<char*>(handle) - kHandleOffset);
}

inline const IInteractionObject* ObjectFromHandle(LY_CONSTHANDLE handle) noexcept {
    if (handle == nullptr) return nullptr;
    return reinterpret_cast<const IInteractionObject*>(reinterpret_cast<const char*>(handle) - kHandleOffset);
}

// Calls back with a handle that is valid for the call; whatever the callback
// throws is swallowed, and the handle reference is given back either way.
void InvokeWithHandle(const IInteractionObject& object,
                      const std::function<void(const lyInteractionObject*)>& callback);

}  // namespace Lyra
