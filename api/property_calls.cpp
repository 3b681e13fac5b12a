/*
 * Reads and adds each take two entry-point calls: find or create the property by name, then read
 * or write its value. ThrowIfFailed raises the first failure, so the value call never runs without
 * a property.
 */
#include "api/property_calls.h"

#include "api/common/exceptions.h"

namespace Lyra {
namespace {

lyProperty* PropertyOf(LY_CONSTHANDLE object, const char* name) {
    lyProperty* property = nullptr;
    ThrowIfFailed(lyGetProperty(object, &property, name));
    return property;
}

lyProperty* AddProperty(LY_HANDLE object, const char* name) {
    lyProperty* property = nullptr;
    ThrowIfFailed(lyCreateProperty(object, &property, name));
    return property;
}

}  // namespace

void ReadIntegerProperty(LY_CONSTHANDLE object, const char* name, int* value) {
    ThrowIfFailed(lyGetPropertyValueAsInteger(PropertyOf(object, name), value));
}

void ReadRealProperty(LY_CONSTHANDLE object, const char* name, double* value) {
    ThrowIfFailed(lyGetPropertyValueAsReal(PropertyOf(object, name), value));
}

void ReadObjectProperty(LY_CONSTHANDLE object, const char* name, ScopedHandle& value) {
    // Out() first releases a handle that value already holds, so one holder can serve several
    // reads. For the same reason, object must not be the handle held in value.
    ThrowIfFailed(lyGetPropertyValueAsObject(PropertyOf(object, name), value.Out()));
}

void AddIntegerProperty(LY_HANDLE object, const char* name, int value) {
    ThrowIfFailed(lySetPropertyValueAsInteger(AddProperty(object, name), value));
}

void AddRealProperty(LY_HANDLE object, const char* name, double value) {
    ThrowIfFailed(lySetPropertyValueAsReal(AddProperty(object, name), value));
}

void AddStringProperty(LY_HANDLE object, const char* name, const char* value) {
    ThrowIfFailed(lySetPropertyValueAsString(AddProperty(object, name), value));
}

void ReplaceDataBag(LY_HANDLE object, ScopedHandle& bag) {
    lyProperty* data = nullptr;
    // Any failed lookup counts as missing; a failure with another cause surfaces only if the
    // creation fails too.
    if (lyGetProperty(object, &data, "Data") != LY_RESULT_OK) data = AddProperty(object, "Data");
    lyContext* context = nullptr;
    ThrowIfFailed(lyGetContext(object, &context));
    ThrowIfFailed(lyCreatePropertyBag(context, bag.Out(), LY_PROPERTYBAGTYPE_OBJECT));
    // Done last, so that an existing "Data" keeps its old value if making the bag fails. The
    // caller's holder keeps its own handle and can fill the bag afterwards.
    ThrowIfFailed(lySetPropertyValueAsObject(data, bag.Get()));
}

}  // namespace Lyra
