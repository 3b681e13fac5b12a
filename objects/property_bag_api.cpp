// The property bag and property list family: make bags, read their type,
// and create, remove, find, list and merge the properties of any object.
#include <algorithm>
#include <string>

#include "api/common/size_protocol.h"
#include "api/frame.h"
#include "api/hooks.h"
#include "api/validators.h"
#include "context/context.h"
#include "objects/interaction_object.h"
#include "objects/property_bag.h"
#include "objects/property_copy.h"
#include "objects/property_handle.h"
#include "objects/text_format.h"

using namespace Lyra;

// The function name goes to Enter from outside the lambda, because __func__ inside it would name
// the lambda's own operator. No check's result is looked at, so a check can stop the call only by
// throwing; the hook therefore comes last.
LY_RESULT lyCreatePropertyBag(lyContext* hContext, LY_HANDLE* phBag, LY_PROPERTYBAGTYPE type) {
    return Enter(__func__, [&](const char* fn) {
        CheckPropertyBagTypeRange(type, fn);
        CheckEmptyOutHandle(phBag, fn, "phBag");
        ValidateContextHandle(hContext, fn);
        return Hooks::CreatePropertyBag(hContext, phBag, type);
    });
}

LY_RESULT lyCreatePropertyBag_impl(lyContext* hContext, LY_HANDLE* phBag, LY_PROPERTYBAGTYPE type) {
    // isArray is false even for an array bag, since Create sets the flag itself when the type is
    // ARRAY.
    const auto bag = PropertyBag::Create(GetContext(hContext), type, false);
    *phBag = bag->GetHandle();
    return LY_RESULT_OK;
}

LY_RESULT lyGetPropertyBagType(LY_CONSTHANDLE hBag, LY_PROPERTYBAGTYPE* pType) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pType, fn, "pType");
        ValidatePropertyBagHandle(hBag, fn);
        return Hooks::GetPropertyBagType(hBag, pType);
    });
}

// Writes through pType without a test of its own and so relies on the entry point's null check.
LY_RESULT lyGetPropertyBagType_impl(LY_CONSTHANDLE hBag, LY_PROPERTYBAGTYPE* pType) {
    *pType = PropertyBag::Get(hBag)->GetBagType();
    return LY_RESULT_OK;
}

LY_RESULT lyCreateProperty(LY_HANDLE hObject, lyProperty** phProperty, const char* propertyName) {
    return Enter(__func__, [&](const char* fn) {
        // An empty name passes, unlike in lyRemoveProperty, because an array bag takes no other
        // and numbers the property itself.
        CheckArgumentNotNull(propertyName, fn, "propertyName");
        CheckArgumentNotNull(phProperty, fn, "phProperty");
        ValidateInteractionObjectHandle(hObject, fn, "hObject");
        return Hooks::CreateProperty(hObject, phProperty, propertyName);
    });
}

LY_RESULT lyCreateProperty_impl(LY_HANDLE hObject, lyProperty** phProperty, const char* propertyName) {
    // The shared pointer keeps the object alive until the property is made. If CreateProperty
    // throws, as it does for a named property in an array bag, phProperty is not written.
    const auto object = ObjectFromHandle(hObject)->GetSharedPtr();
    *phProperty = PropertyHandleOf(object->CreateProperty(propertyName, LY_PROPERTYFLAG_NONE));
    return LY_RESULT_OK;
}

LY_RESULT lyRemoveProperty(LY_HANDLE hObject, const char* propertyName) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(propertyName, fn, "propertyName");
        CheckArgumentNotEmpty(propertyName, fn, "propertyName");
        ValidateInteractionObjectHandle(hObject, fn, "hObject");
        return Hooks::RemoveProperty(hObject, propertyName);
    });
}

LY_RESULT lyRemoveProperty_impl(LY_HANDLE hObject, const char* propertyName) {
    // The temporary shared pointer lives to the end of the statement, so the object outlasts the
    // removal.
    ObjectFromHandle(hObject)->GetSharedPtr()->RemoveProperty(propertyName);
    return LY_RESULT_OK;
}

LY_RESULT lyGetProperty(LY_CONSTHANDLE hObject, lyProperty** phProperty, const char* propertyName) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(propertyName, fn, "propertyName");
        CheckArgumentNotEmpty(propertyName, fn, "propertyName");
        CheckArgumentNotNull(phProperty, fn, "phProperty");
        ValidateInteractionObjectHandle(hObject, fn, "hObject");
        return Hooks::GetProperty(hObject, phProperty, propertyName);
    });
}

// A miss is an expected answer, not a failure: no exception, no log line.
LY_RESULT lyGetProperty_impl(LY_CONSTHANDLE hObject, lyProperty** phProperty, const char* propertyName) {
    const auto object = ObjectFromHandle(hObject)->GetSharedPtr();
    Property* property = nullptr;
    // On a miss phProperty keeps what the caller had in it, so it is meaningful only after
    // LY_RESULT_OK.
    if (!object->TryGetProperty(property, propertyName)) return LY_RESULT_NOTFOUND;
    *phProperty = PropertyHandleOf(property);
    return LY_RESULT_OK;
}

LY_RESULT lyGetProperties(LY_CONSTHANDLE hObject, lyProperty** phProperties, int* pPropertiesSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentBuffer(phProperties, pPropertiesSize, fn, "phProperties", "pPropertiesSize");
        ValidateInteractionObjectHandle(hObject, fn, "hObject");
        return Hooks::GetProperties(hObject, phProperties, pPropertiesSize);
    });
}

LY_RESULT lyGetProperties_impl(LY_CONSTHANDLE hObject, lyProperty** phProperties, int* pPropertiesSize) {
    // A local copy of the list, so that the size negotiated and the handles written below agree.
    const std::vector<Property*> properties = ObjectFromHandle(hObject)->GetSharedPtr()->GetProperties();
    const SizeOutcome outcome = NegotiateSize(properties.size(), phProperties, pPropertiesSize);
    // Handles are written in list order for this outcome alone; otherwise only the outcome is
    // turned into a result code. Three properties that fit fill phProperties[0] to
    // phProperties[2].
    if (outcome == SizeOutcome::Fits)
        std::transform(properties.begin(), properties.end(), phProperties, PropertyHandleOf);
    return ToResult(outcome);
}

LY_RESULT lyCopyProperties(LY_CONSTHANDLE hSourceObject, LY_HANDLE hTargetObject) {
    return Enter(__func__, [&](const char* fn) {
        // The target is checked before the source, so when both are bad the target is the one
        // reported.
        ValidateInteractionObjectHandle(hTargetObject, fn, "hTargetObject");
        ValidateInteractionObjectHandle(hSourceObject, fn, "hSourceObject");
        return Hooks::CopyProperties(hSourceObject, hTargetObject);
    });
}

LY_RESULT lyCopyProperties_impl(LY_CONSTHANDLE hSourceObject, LY_HANDLE hTargetObject) {
    // Both objects are held for the whole copy, which changes the target one property at a time; a
    // throw midway leaves the earlier changes in place.
    const auto source = ObjectFromHandle(hSourceObject)->GetSharedPtr();
    const auto target = ObjectFromHandle(hTargetObject)->GetSharedPtr();
    CopyProperties(*source, *target);
    return LY_RESULT_OK;
}
