/*
 * Turns the property tree of a commit into plain structs that hold no reference to it.
 * ReadCommittedSnapshot reads the top level and passes the objects under "Interactors" to
 * InteractorOf; both read "Bounds" through BoundsOf. Named lookups go through Find, and a property
 * that is missing or of another type gives zero, an empty string or an absent optional rather than
 * an error, so a partly filled commit still yields a snapshot.
 */
#include "tools/engine-sim/committed_snapshot.h"

#include <memory>

#include "objects/interaction_object.h"
#include "objects/property.h"

namespace LyraSim {
namespace {

using Lyra::IInteractionObject;
using Lyra::Property;

const Property* Find(const IInteractionObject& object, const char* name) {
    Property* property = nullptr;
    return object.TryGetProperty(property, name) ? property : nullptr;
}

std::shared_ptr<IInteractionObject> ObjectOf(const IInteractionObject& object, const char* name) {
    const Property* property = Find(object, name);
    return property ? property->GetObjectValueIfAny() : nullptr;
}

template <class T>
T Read(const IInteractionObject& object, const char* name, LY_PROPERTYVALUETYPE type, T (Property::*read)() const) {
    // The type must match exactly before the getter runs, and nothing is converted: a "Z" stored
    // as the integer 3 reads as 0.0.
    const Property* property = Find(object, name);
    return property && property->valueType == type ? (property->*read)() : T{};
}

int Integer(const IInteractionObject& object, const char* name) {
    return Read<int>(object, name, LY_PROPERTYVALUETYPE_INTEGER, &Property::GetIntegerValue);
}
double Real(const IInteractionObject& object, const char* name) {
    return Read<double>(object, name, LY_PROPERTYVALUETYPE_REAL, &Property::GetRealValue);
}
std::string Text(const IInteractionObject& object, const char* name) {
    return Read<std::string>(object, name, LY_PROPERTYVALUETYPE_STRING, &Property::GetStringValue);
}

std::optional<CommittedBounds> BoundsOf(const IInteractionObject& holder) {
    const auto bounds = ObjectOf(holder, "Bounds");
    if (!bounds) return std::nullopt;
    // Bounds without a "Data" object keep their type and have no rectangle, while a "Data" object
    // that lacks a side gives 0 for that side.
    CommittedBounds read{Integer(*bounds, "BoundsType"), std::nullopt};
    if (const auto data = ObjectOf(*bounds, "Data")) {
        read.rectangle = Rectangle{Real(*data, "X"), Real(*data, "Y"), Real(*data, "Width"), Real(*data, "Height")};
    }
    return read;
}

// The entries of a list, objects only.
std::vector<std::shared_ptr<IInteractionObject>> ObjectsIn(const IInteractionObject& holder, const char* name) {
    std::vector<std::shared_ptr<IInteractionObject>> objects;
    if (const auto list = ObjectOf(holder, name)) {
        for (const Property* entry : list->GetProperties()) {
            // Entries without an object are dropped, so an index in the result can differ from the
            // index in the list.
            if (auto object = entry->GetObjectValueIfAny()) objects.push_back(std::move(object));
        }
    }
    return objects;
}

CommittedInteractor InteractorOf(const IInteractionObject& data) {
    CommittedInteractor interactor;
    interactor.id = Text(data, "Id");
    interactor.parentId = Text(data, "ParentId");
    interactor.windowId = Text(data, "WindowId");
    interactor.z = Real(data, "Z");
    interactor.enabled = Integer(data, "IsEnabled");
    interactor.deleted = Integer(data, "IsDeleted");
    interactor.bounds = BoundsOf(data);
    for (const auto& behavior : ObjectsIn(data, "Behaviors")) {
        // A behavior without an integer "BehaviorType" is still added, as 0, so the vector is
        // empty only when no behavior objects were committed.
        interactor.behaviorTypes.push_back(Integer(*behavior, "BehaviorType"));
    }
    if (const auto mask = ObjectOf(data, "Mask")) {
        interactor.maskSize = std::make_pair(Integer(*mask, "ColumnCount"), Integer(*mask, "RowCount"));
    }
    return interactor;
}

}  // namespace

CommittedSnapshot ReadCommittedSnapshot(const IInteractionObject& data) {
    CommittedSnapshot snapshot;
    snapshot.timestamp = Real(data, "Timestamp");
    snapshot.bounds = BoundsOf(data);
    if (const auto list = ObjectOf(data, "WindowIds")) {
        for (const Property* entry : list->GetProperties()) {
            // Entries of other types are skipped here, since Text looks values up by name and list
            // entries are visited by position.
            if (entry->valueType == LY_PROPERTYVALUETYPE_STRING) snapshot.windowIds.push_back(entry->GetStringValue());
        }
    }
    for (const auto& interactor : ObjectsIn(data, "Interactors"))
        snapshot.interactors.push_back(InteractorOf(*interactor));
    return snapshot;
}

}  // namespace LyraSim
