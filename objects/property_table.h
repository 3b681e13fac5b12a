// The properties of one object in insertion order: the built-in properties
// its class keeps inside it, which lie right after the table, one after the
// other, and the list of the rest that it owns; once there are many, a name
// index over them all. Most objects hold a handful of properties, which a
// scan finds sooner than any index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "environment/thread_spin.h"
#include "lyra/client.hpp"
#include "objects/inline_property_list.h"
#include "objects/property.h"

namespace Lyra {

class IInteractionObject;

class PropertyTable {
public:
    // Lists up to this long are scanned; an object keeps fewer slots.
    static constexpr size_t kIndexedFrom = 16;

    // The list's first entries lie in the owner's slots.
    PropertyTable(Property** slots, uint32_t slotCount) noexcept : list_(slots, slotCount) {}
    PropertyTable(const PropertyTable&) = delete;
    PropertyTable& operator=(const PropertyTable&) = delete;

    // The first property of that name; names compare as C strings.
    Property* Find(const std::string& name) const { return Find(name.c_str()); }
    Property* Find(const char* name) const;
    std::vector<Property*> List() const;
    PropertyRange View() const noexcept { return {Inside(), inside_, list_.begin(), list_.size()}; }
    int Count() const;

    // Checked and locked: an empty name fails with 17, a taken one with 10.
    Property* Create(IContext* context, const std::string& name, LY_PROPERTYFLAGS flags);
    // Each name made as Create makes it, one after the other under one lock,
    // into made[i] as it is listed: after a failure the ones before it stay.
    void CreateEach(IContext* context, std::span<const char* const> names, LY_PROPERTYFLAGS flags, Property** made);
    // A built-in property stays, emptied: its class still refers to it.
    void Remove(IContext* context, const std::string& name);

    Property* AddNamed(IContext* context, const std::string& name, LY_PROPERTYFLAGS flags);
    // Takes over a record prepared for the table's context.
    Property* AddNamed(IContext* context, Property* record, const std::string& name);
    Property* AddLiteral(IContext* context, int32_t literalIndex, LY_PROPERTYFLAGS flags);
    // A built-in property made inside the object that owns the table: the
    // next one after the table, before any other property.
    Property* AddInObject(Property& record, int32_t literalIndex, LY_PROPERTYFLAGS flags);
    // Room for that many more properties, so adding them moves nothing.
    void Reserve(size_t more) { list_.Reserve(list_.size() + more); }

    // Copies each source property into the property of that name, made when
    // missing; properties marked for a custom copy are left alone.
    void CopyFrom(const std::shared_ptr<IContext>& context, const IInteractionObject& source);

    // Every record back to the pool of the table's context. Its object
    // calls it before it ends: the records do not know their context.
    void ReleaseAll(IContext* context) noexcept;

private:
    using IndexSlot = InlinePropertyList::IndexSlot;
    static constexpr size_t kNoSlot = SIZE_MAX;
    static constexpr IndexSlot kNoEntry = 0;

    Property* EntryOf(IndexSlot slot) const noexcept { return slot == kNoEntry ? nullptr : View()[slot - 1]; }
    size_t Size() const noexcept { return inside_ + list_.size(); }
    // Where the built-in properties kept inside the object begin.
    Property* Inside() const noexcept {
        return reinterpret_cast<Property*>(reinterpret_cast<uintptr_t>(this) + sizeof(PropertyTable));
    }

    // `freeSlot`, when known, is the empty slot of the index where the
    // property's name would go, found under the lock held since.
    void Add(IContext* context, Property* property, size_t freeSlot = kNoSlot);
    // Under the lock; the name's text ends with a NUL past its view.
    Property* CreateLocked(IContext* context, std::string_view name, LY_PROPERTYFLAGS flags);
    // The record with the name as its own; released when that fails.
    Property* Named(IContext* context, Property* record, std::string_view name);
    // Slot of the name's entry, or of the empty slot where it would go.
    size_t SlotOf(const char* name) const noexcept;
    // The entry at that place in the list (counted from 1).
    void IndexFirstOfName(IndexSlot entry) noexcept;
    void RebuildIndex();

    // The name index of a long list is open addressing over its names, at
    // most half full: each slot holds the first property of its name, or
    // nothing. The lock lies in the rest of the list's last word, and the
    // object's own small fields after it.
    [[no_unique_address]] InlinePropertyList list_;
    uint8_t inside_ = 0;
    mutable SpinLock spinLock_;
};

}  // namespace Lyra
