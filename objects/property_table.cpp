/*
 * Keeps an object's properties in two structures at once: a list that owns the records in
 * insertion order and a map that finds them by name. New records come from AllocateProperty, go
 * through Add into both, and leave through ReleaseProperty. The map's keys are borrowed name
 * pointers, not copies, so a record's name must not change while it is indexed. Create, Remove and
 * Count take the mutex; the other methods take no lock.
 */
#include "objects/property_table.h"

#include <algorithm>

#include "api/common/exceptions.h"
#include "objects/interaction_object.h"
#include "objects/literal_names.h"
#include "objects/property.h"
#include "objects/property_copy.h"

namespace Lyra {

// Takes no lock, since Create calls it while already holding the non-recursive mutex.
Property* PropertyTable::Find(const std::string& name) const {
    const auto found = map_.find(name.c_str());
    return found == map_.end() ? nullptr : found->second;
}

int PropertyTable::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(list_.size());
}

Property* PropertyTable::Create(IContext* context, const std::string& name, LY_PROPERTYFLAGS flags) {
    if (name.empty()) throw APIException("Invalid property name", LY_RESULT_INVALIDPROPERTYNAME);
    // Held across the lookup and the add, so two threads cannot both create the same name.
    std::lock_guard lock(mutex_);
    if (Find(name) != nullptr) throw APIException("Duplicate property", LY_RESULT_DUPLICATEPROPERTY);
    return AddNamed(context, name, flags);
}

void PropertyTable::Remove(const std::string& name) {
    std::lock_guard lock(mutex_);
    const auto found = map_.find(name.c_str());
    if (found == map_.end()) return;
    Property* property = found->second;
    if (HasFlag(property->flags, LY_PROPERTYFLAG_BUILTIN)) {
        property->ClearValue();
        return;
    }
    // Unindexed before the release, because the key may point into the record's own name.
    map_.erase(found);
    list_.erase(std::find(list_.begin(), list_.end(), property));
    ReleaseProperty(property);
}

Property* PropertyTable::AddNamed(IContext* context, const std::string& name, LY_PROPERTYFLAGS flags) {
    Property* property = AllocateProperty(context, flags);
    property->literalIndex = LY_NO_LITERAL_INDEX;
    property->name = name;
    Add(property);
    return property;
}

Property* PropertyTable::AddLiteral(IContext* context, int32_t literalIndex, LY_PROPERTYFLAGS flags) {
    Property* property = AllocateProperty(context, flags);
    property->literalIndex = literalIndex;
    Add(property);
    return property;
}

// Listed first, so the record is owned (and released with the object) even
// if indexing it fails. A name already indexed keeps its first property.
void PropertyTable::Add(Property* property) {
    list_.push_back(property);
    map_.emplace(property->GetName(), property);
}

void PropertyTable::CopyFrom(const std::shared_ptr<IContext>& context, const IInteractionObject& source) {
    for (const Property* from : source.GetProperties()) {
        const std::string name = from->GetName();
        Property* to = Find(name);
        if (to == nullptr) {
            // Source flags are not carried over: a property made here is a plain one.
            to = AddNamed(context.get(), name, LY_PROPERTYFLAG_NONE);
        } else if (HasFlag(to->flags, LY_PROPERTYFLAG_CUSTOMCOPY)) {
            // Left for code such as Query::CompleteCopyFrom, which builds a typed value.
            continue;
        }
        CopyPropertyValue(context, *to, *from);
    }
}

void PropertyTable::ReleaseAll() noexcept {
    for (Property* property : list_) ReleaseProperty(property);
    list_.clear();
    map_.clear();
}

}  // namespace Lyra
