/*
 * Reads and writes one property by name on an object of any class. The getters go through
 * FindProperty, which throws when the name is missing; the setters go through
 * FindOrCreateProperty, which adds it. A write can therefore make the object grow, while a read
 * can't.
 */
#include "objects/named_properties.h"

#include "api/common/exceptions.h"
#include "objects/interaction_object.h"
#include "objects/property.h"

namespace Lyra {

namespace {

// TryGetProperty gives a non-const pointer even for a const object; returning a const reference
// keeps the getters read-only.
const Property& FindProperty(const IInteractionObject& object, const std::string& name) {
    Property* property = nullptr;
    if (!object.TryGetProperty(property, name)) ThrowPropertyNotFound();
    return *property;
}

}  // namespace

Property& FindOrCreateProperty(IInteractionObject& object, const std::string& name) {
    Property* property = nullptr;
    // The flags apply to a new property only. One that is already there is returned with the flags
    // it has.
    if (!object.TryGetProperty(property, name)) property = object.CreateProperty(name, LY_PROPERTYFLAG_NONE);
    return *property;
}

void ThrowPropertyNotFound() { throw APIException("Property not found", LY_RESULT_NOTFOUND); }

void ThrowInvalidPropertyType() { throw APIException("Invalid property type", LY_RESULT_INVALIDPROPERTYTYPE); }

std::string GetStringProperty(const IInteractionObject& object, const std::string& name) {
    return FindProperty(object, name).GetStringValue();
}

double GetRealProperty(const IInteractionObject& object, const std::string& name) {
    return FindProperty(object, name).GetRealValue();
}

std::shared_ptr<IInteractionObject> GetObjectProperty(const IInteractionObject& object, const std::string& name) {
    // A null result means that the property exists and is empty, since a missing one has thrown
    // before. Message::CompleteCopyFrom relies on this.
    return FindProperty(object, name).GetObjectValueOrEmpty();
}

void SetStringProperty(IInteractionObject& object, const std::string& name, const std::string& value) {
    FindOrCreateProperty(object, name).SetStringValue(value);
}

void SetRealProperty(IInteractionObject& object, const std::string& name, double value) {
    FindOrCreateProperty(object, name).SetRealValue(value);
}

void SetObjectProperty(IInteractionObject& object, const std::string& name,
                       const std::shared_ptr<IInteractionObject>& value) {
    FindOrCreateProperty(object, name).SetObjectValue(value);
}

}  // namespace Lyra
