// Reading and writing one property of any object by name.
#pragma once

#include <memory>
#include <string>

namespace Lyra {

class IInteractionObject;
struct Property;

[[noreturn]] void ThrowPropertyNotFound();
[[noreturn]] void ThrowInvalidPropertyType();

// Missing: "Property not found" (8); another kind of value: 16.
std::string GetStringProperty(const IInteractionObject& object, const std::string& name);
double GetRealProperty(const IInteractionObject& object, const std::string& name);
// Missing: 8; empty: an empty pointer; a value that is no object: 16.
std::shared_ptr<IInteractionObject> GetObjectProperty(const IInteractionObject& object, const std::string& name);

// The property of that name, made through the object's CreateProperty (flags
// 0) when missing.
Property& FindOrCreateProperty(IInteractionObject& object, const std::string& name);
void SetStringProperty(IInteractionObject& object, const std::string& name, const std::string& value);
void SetRealProperty(IInteractionObject& object, const std::string& name, double value);
void SetObjectProperty(IInteractionObject& object, const std::string& name,
                       const std::shared_ptr<IInteractionObject>& value);

}  // namespace Lyra
