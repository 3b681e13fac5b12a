// The lists that classes keep in a built-in property: a bag whose entries
// are typed objects (named by a key) or strings, in list order. The
// application can reach these bags through the generic property family, so
// every entry is checked for its kind and class before it is used.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "objects/interaction_object.h"
#include "objects/named_properties.h"
#include "objects/property.h"

namespace Lyra {

// The object a property holds as one of class T; empty when it holds none,
// 16 for a value of another kind or an object of another class.
template <class T>
std::shared_ptr<T> ObjectOfClass(const Property& property) {
    std::shared_ptr<IInteractionObject> object = property.GetObjectValueOrEmpty();
    if (object == nullptr) return nullptr;
    if (object->GetType() != T::kObjectType) ThrowInvalidPropertyType();
    return std::static_pointer_cast<T>(std::move(object));
}

// The bag a list property holds; empty when it holds none (received data
// may lack the list), 16 when it holds a value of another kind.
inline std::shared_ptr<IInteractionObject> ListIn(const Property& list) { return list.GetObjectValueOrEmpty(); }

// The same without a reference of its own, for a step that only looks at
// the bag or adds to it, which cannot drop the bag while it runs: a
// reference would cost two atomic steps on the bag's count, where a
// builder makes a few lists' entries for every interactor.
inline IInteractionObject* ListInPlace(const Property& list) {
    if (list.valueType == LY_PROPERTYVALUETYPE_EMPTY) return nullptr;
    if (list.valueType != LY_PROPERTYVALUETYPE_OBJECT) ThrowInvalidPropertyType();
    return list.ReadObjectUnchecked().get();
}

inline int ListCount(const Property& list) {
    const IInteractionObject* bag = ListInPlace(list);
    return bag ? bag->GetPropertyCount() : 0;
}

// Every entry as an object of class T, in list order; 16 for any other entry.
template <class T>
std::vector<std::shared_ptr<T>> ListEntries(const Property& list) {
    std::vector<std::shared_ptr<T>> entries;
    const IInteractionObject* bag = ListInPlace(list);
    if (bag == nullptr) return entries;
    for (const Property* entry : bag->GetProperties()) {
        std::shared_ptr<T> object = ObjectOfClass<T>(*entry);
        if (object == nullptr) ThrowInvalidPropertyType();
        entries.push_back(std::move(object));
    }
    return entries;
}

// The entry under key, or an empty pointer when there is none or it holds
// no object.
template <class T>
std::shared_ptr<T> ListEntry(const Property& list, const std::string& key) {
    const IInteractionObject* bag = ListInPlace(list);
    Property* entry = nullptr;
    if (bag == nullptr || !bag->TryGetProperty(entry, key) || entry->valueType != LY_PROPERTYVALUETYPE_OBJECT) {
        return nullptr;
    }
    return ObjectOfClass<T>(*entry);
}

// The list's bag for adding entries, in place; 16 when the list holds no
// object.
inline IInteractionObject& ListForAdding(const Property& list) {
    IInteractionObject* bag = ListInPlace(list);
    if (bag == nullptr) ThrowInvalidPropertyType();
    return *bag;
}

// The window ids that snapshots and queries keep: strings in list order.
// An index at or past the end fails with 8 "Window ID not found".
std::string WindowIdAt(const Property& windowIds, int index);

}  // namespace Lyra
