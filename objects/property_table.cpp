#include "objects/property_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "api/common/exceptions.h"
#include "objects/interaction_object.h"
#include "objects/literal_names.h"
#include "objects/property.h"
#include "objects/property_copy.h"

namespace Lyra {
namespace {

// FNV-1a up to the terminator, so that names equal as C strings meet.
size_t HashName(const char* name) noexcept {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const auto* byte = reinterpret_cast<const unsigned char*>(name); *byte != 0; ++byte) {
        hash = (hash ^ *byte) * 0x100000001B3ull;
    }
    return static_cast<size_t>(hash ^ (hash >> 32));
}

constexpr auto kLiteralNames = [] {
    std::array<std::string_view, LY_LITERAL_COUNT> names{};
    for (size_t i = 0; i < names.size(); ++i) names[i] = LiteralNameTable[i];
    return names;
}();

// The entry of the literal table that spells the name, for a name too long
// to be kept inside the record: behavior parameters and event values carry
// such names as their own, and refer to the table's text instead of a copy.
const char* LastingNameOf(std::string_view name) noexcept {
    if (name.size() <= CompactText::kInlineCapacity) return nullptr;
    for (size_t i = 0; i < kLiteralNames.size(); ++i) {
        if (kLiteralNames[i] == name) return LiteralNameTable[i];
    }
    return nullptr;
}

}  // namespace

Property* PropertyTable::Find(const char* name) const {
    if (const IndexSlot* index = list_.IndexSlots()) return EntryOf(index[SlotOf(name)]);
    for (Property* property : View()) {
        if (std::strcmp(property->GetName(), name) == 0) return property;
    }
    return nullptr;
}

std::vector<Property*> PropertyTable::List() const {
    const PropertyRange properties = View();
    std::vector<Property*> list;
    list.reserve(properties.size());
    for (Property* property : properties) list.push_back(property);
    return list;
}

int PropertyTable::Count() const {
    std::lock_guard lock(spinLock_);
    return static_cast<int>(Size());
}

Property* PropertyTable::Create(IContext* context, const std::string& name, LY_PROPERTYFLAGS flags) {
    std::lock_guard lock(spinLock_);
    return CreateLocked(context, name, flags);
}

void PropertyTable::CreateEach(IContext* context, std::span<const char* const> names, LY_PROPERTYFLAGS flags,
                               Property** made) {
    std::lock_guard lock(spinLock_);
    for (size_t i = 0; i < names.size(); ++i) made[i] = CreateLocked(context, names[i], flags);
}

Property* PropertyTable::CreateLocked(IContext* context, std::string_view name, LY_PROPERTYFLAGS flags) {
    if (name.empty()) throw APIException("Invalid property name", LY_RESULT_INVALIDPROPERTYNAME);
    // With an index, the one probe that finds no such name also finds the
    // slot where the new property goes.
    size_t freeSlot = kNoSlot;
    bool taken = false;
    if (const IndexSlot* index = list_.IndexSlots()) {
        freeSlot = SlotOf(name.data());
        taken = index[freeSlot] != kNoEntry;
    } else {
        taken = Find(name.data()) != nullptr;
    }
    if (taken) throw APIException("Duplicate property", LY_RESULT_DUPLICATEPROPERTY);
    Property* record = Named(context, AllocateProperty(context, flags), name);
    Add(context, record, freeSlot);
    return record;
}

// The removed record goes back after the lock: its value may be an object
// whose end takes long.
void PropertyTable::Remove(IContext* context, const std::string& name) {
    Property* removed = nullptr;
    {
        std::lock_guard lock(spinLock_);
        removed = Find(name);
        if (removed == nullptr) return;
        if (HasFlag(removed->flags, LY_PROPERTYFLAG_BUILTIN)) {
            removed->ClearValue();
            return;
        }
        list_.Erase(removed);
        RebuildIndex();
    }
    ReleaseProperty(context, removed);
}

Property* PropertyTable::AddNamed(IContext* context, const std::string& name, LY_PROPERTYFLAGS flags) {
    return AddNamed(context, AllocateProperty(context, flags), name);
}

Property* PropertyTable::AddNamed(IContext* context, Property* record, const std::string& name) {
    Add(context, Named(context, record, name));
    return record;
}

Property* PropertyTable::Named(IContext* context, Property* record, std::string_view name) {
    record->literalIndex = LY_NO_LITERAL_INDEX;
    try {
        if (const char* lasting = LastingNameOf(name)) {
            record->OwnName().AssignLasting(lasting);
        } else {
            record->OwnName() = name;
        }
    } catch (...) {
        ReleaseProperty(context, record);
        throw;
    }
    return record;
}

Property* PropertyTable::AddLiteral(IContext* context, int32_t literalIndex, LY_PROPERTYFLAGS flags) {
    Property* property = AllocateProperty(context, flags);
    property->literalIndex = literalIndex;
    Add(context, property);
    return property;
}

Property* PropertyTable::AddInObject(Property& record, int32_t literalIndex, LY_PROPERTYFLAGS flags) {
    // Only a built-in property stays listed for the object's life.
    if (&record != Inside() + inside_ || list_.size() != 0 || !HasFlag(flags, LY_PROPERTYFLAG_BUILTIN) ||
        size_t{inside_} + 1 >= kIndexedFrom) {
        throw std::logic_error("A built-in property inside an object is not the next one after its table");
    }
    record.flags = flags;
    record.literalIndex = static_cast<int16_t>(literalIndex);
    ++inside_;
    return &record;
}

// Listed first, so the record is owned (and released with the object) even
// if indexing it fails; a record that cannot be listed goes back at once. A
// name already indexed keeps its first property.
void PropertyTable::Add(IContext* context, Property* property, size_t freeSlot) {
    try {
        list_.Append(property);
    } catch (...) {
        ReleaseProperty(context, property);
        throw;
    }
    if (Size() < kIndexedFrom) return;
    if (Size() * 2 > list_.IndexSize()) {
        RebuildIndex();
    } else if (freeSlot != kNoSlot) {
        list_.IndexSlots()[freeSlot] = static_cast<IndexSlot>(Size());
    } else {
        IndexFirstOfName(static_cast<IndexSlot>(Size()));
    }
}

size_t PropertyTable::SlotOf(const char* name) const noexcept {
    const IndexSlot* index = list_.IndexSlots();
    const size_t mask = list_.IndexSize() - 1;
    for (size_t slot = HashName(name) & mask;; slot = (slot + 1) & mask) {
        const Property* held = EntryOf(index[slot]);
        if (held == nullptr || std::strcmp(held->GetName(), name) == 0) return slot;
    }
}

void PropertyTable::IndexFirstOfName(IndexSlot entry) noexcept {
    IndexSlot& slot = list_.IndexSlots()[SlotOf(EntryOf(entry)->GetName())];
    if (slot == kNoEntry) slot = entry;
}

void PropertyTable::RebuildIndex() {
    list_.DropIndex();
    if (Size() < kIndexedFrom || !list_.OnHeap()) return;
    size_t capacity = kIndexedFrom * 4;
    while (capacity < Size() * 4) capacity *= 2;
    // Without an index the list is scanned, which stays right: a failure
    // here leaves none.
    list_.SetIndex(std::unique_ptr<IndexSlot[]>(new IndexSlot[capacity]()), static_cast<uint32_t>(capacity));
    for (size_t entry = 1; entry <= Size(); ++entry) IndexFirstOfName(static_cast<IndexSlot>(entry));
}

void PropertyTable::CopyFrom(const std::shared_ptr<IContext>& context, const IInteractionObject& source) {
    for (const Property* from : source.PropertyList()) {
        const std::string name = from->GetName();
        Property* to = Find(name);
        if (to == nullptr) {
            to = AddNamed(context.get(), name, LY_PROPERTYFLAG_NONE);
        } else if (HasFlag(to->flags, LY_PROPERTYFLAG_CUSTOMCOPY)) {
            continue;
        }
        CopyPropertyValue(context, *to, *from);
    }
}

void PropertyTable::ReleaseAll(IContext* context) noexcept {
    ReleaseProperties(context, View());
    list_.Clear();
    list_.DropIndex();
    inside_ = 0;
}

}  // namespace Lyra
