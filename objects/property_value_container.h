// Immutable holders of property values. A setter always installs a new
// container, so two properties can share one safely.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Lyra {

class IInteractionObject;

using Blob = std::shared_ptr<std::vector<unsigned char>>;

class IPropertyValueContainer {
public:
    virtual const void* GetValuePointer() const = 0;
    virtual std::shared_ptr<IPropertyValueContainer> Clone() const = 0;

protected:
    // Owned through shared pointers made for the concrete container.
    ~IPropertyValueContainer() = default;
};

template <class T>
std::shared_ptr<IPropertyValueContainer> MakePropertyValueContainer(T value);

// T is int, double, std::string, std::shared_ptr<IInteractionObject> or Blob.
// Cloning copies the value, so the pointer kinds keep referring to the same
// object or bytes.
template <class T>
class PropertyValueContainer final : public IPropertyValueContainer {
public:
    explicit PropertyValueContainer(T value) : value_(std::move(value)) {}

    const void* GetValuePointer() const override { return &value_; }
    std::shared_ptr<IPropertyValueContainer> Clone() const override { return MakePropertyValueContainer(value_); }

private:
    const T value_;
};

template <class T>
std::shared_ptr<IPropertyValueContainer> MakePropertyValueContainer(T value) {
    return std::make_shared<PropertyValueContainer<T>>(std::move(value));
}

}  // namespace Lyra
