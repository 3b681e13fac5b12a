// The property value family: one property through its handle: its name,
// value type and flags, and its value of every kind.
#include <string>

#include "api/common/size_protocol.h"
#include "api/frame.h"
#include "api/hooks.h"
#include "api/validators.h"
#include "objects/interaction_object.h"
#include "objects/property.h"
#include "objects/property_handle.h"
#include "objects/text_format.h"

using namespace Lyra;

// Follows the pattern shared by the public calls here: Enter runs the lambda, the checks come
// first, and only then is the hook called. Argument checks precede the property handle check, so
// with both wrong the argument is the one reported. The lambda uses no result of the checks, so a
// failed check has to leave by exception.
LY_RESULT lyGetPropertyName(const lyProperty* hProperty, char* pName, int* pNameSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentStringBuffer(pName, pNameSize, fn, "pName", "pNameSize");
        ValidatePropertyHandle(hProperty, fn);
        return Hooks::GetPropertyName(hProperty, pName, pNameSize);
    });
}

// Relies on checks already made: PropertyFromHandle is a bare cast, so a handle of another kind
// would be read as a property. The other _impl functions here have the same precondition.
LY_RESULT lyGetPropertyName_impl(const lyProperty* hProperty, char* pName, int* pNameSize) {
    return CopyStringToBuffer(PropertyFromHandle(hProperty)->GetName(), pName, pNameSize);
}

// Tells a caller which typed getter will answer, since each getter accepts just one value type.
LY_RESULT lyGetPropertyValueType(const lyProperty* hProperty, LY_PROPERTYVALUETYPE* pPropertyType) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pPropertyType, fn, "pPropertyType");
        ValidatePropertyHandle(hProperty, fn);
        return Hooks::GetPropertyValueType(hProperty, pPropertyType);
    });
}

LY_RESULT lyGetPropertyValueType_impl(const lyProperty* hProperty, LY_PROPERTYVALUETYPE* pPropertyType) {
    *pPropertyType = PropertyFromHandle(hProperty)->valueType;
    return LY_RESULT_OK;
}

LY_RESULT lyGetPropertyFlags(const lyProperty* hProperty, LY_PROPERTYFLAGS* pFlags) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pFlags, fn, "pFlags");
        ValidatePropertyHandle(hProperty, fn);
        return Hooks::GetPropertyFlags(hProperty, pFlags);
    });
}

// The flags are one combined bit set, so a caller tests bits instead of comparing for equality;
// the Bounds property of a Query, for example, is made with BUILTIN and CUSTOMCOPY together.
LY_RESULT lyGetPropertyFlags_impl(const lyProperty* hProperty, LY_PROPERTYFLAGS* pFlags) {
    *pFlags = PropertyFromHandle(hProperty)->flags;
    return LY_RESULT_OK;
}

LY_RESULT lyClearPropertyValue(lyProperty* hProperty) {
    return Enter(__func__, [&](const char* fn) {
        ValidatePropertyHandle(hProperty, fn);
        return Hooks::ClearPropertyValue(hProperty);
    });
}

// Empties the value alone; the record stays in its object, so the same handle can be used again to
// set a value of another kind.
LY_RESULT lyClearPropertyValue_impl(lyProperty* hProperty) {
    PropertyFromHandle(hProperty)->ClearValue();
    return LY_RESULT_OK;
}

// The setters make no check of the current value type, so a property that held text can take an
// integer next.
LY_RESULT lySetPropertyValueAsInteger(lyProperty* hProperty, int value) {
    return Enter(__func__, [&](const char* fn) {
        ValidatePropertyHandle(hProperty, fn);
        return Hooks::SetPropertyValueAsInteger(hProperty, value);
    });
}

LY_RESULT lySetPropertyValueAsInteger_impl(lyProperty* hProperty, int value) {
    PropertyFromHandle(hProperty)->SetIntegerValue(value);
    return LY_RESULT_OK;
}

LY_RESULT lySetPropertyValueAsReal(lyProperty* hProperty, double value) {
    return Enter(__func__, [&](const char* fn) {
        ValidatePropertyHandle(hProperty, fn);
        return Hooks::SetPropertyValueAsReal(hProperty, value);
    });
}

// Stores a real even for a whole number: after 3.0 the real getter answers and the integer getter
// returns 16.
LY_RESULT lySetPropertyValueAsReal_impl(lyProperty* hProperty, double value) {
    PropertyFromHandle(hProperty)->SetRealValue(value);
    return LY_RESULT_OK;
}

// Null is refused, while an empty string passes the check; lyClearPropertyValue is the way to
// leave the property without a value.
LY_RESULT lySetPropertyValueAsString(lyProperty* hProperty, const char* stringValue) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(stringValue, fn, "stringValue");
        ValidatePropertyHandle(hProperty, fn);
        return Hooks::SetPropertyValueAsString(hProperty, stringValue);
    });
}

LY_RESULT lySetPropertyValueAsString_impl(lyProperty* hProperty, const char* stringValue) {
    PropertyFromHandle(hProperty)->SetStringValue(stringValue);
    return LY_RESULT_OK;
}

// The object handle is checked ahead of the property handle, so it is the one reported when both
// are bad.
LY_RESULT lySetPropertyValueAsObject(lyProperty* hProperty, LY_HANDLE hObject) {
    return Enter(__func__, [&](const char* fn) {
        ValidateInteractionObjectHandle(hObject, fn, "hObject");
        ValidatePropertyHandle(hProperty, fn);
        return Hooks::SetPropertyValueAsObject(hProperty, hObject);
    });
}

// A shared reference, not a handle reference: the caller's handle stays its own.
LY_RESULT lySetPropertyValueAsObject_impl(lyProperty* hProperty, LY_HANDLE hObject) {
    // GetSharedPtr makes the property a co-owner, so the object stays alive after the caller
    // releases its handle.
    PropertyFromHandle(hProperty)->SetObjectValue(ObjectFromHandle(hObject)->GetSharedPtr());
    return LY_RESULT_OK;
}

// The size goes first: with a size of 0 and a null buffer, the size is what gets reported. At
// least one byte is required, so an empty blob cannot be stored through this call.
LY_RESULT lySetPropertyValueAsBlob(lyProperty* hProperty, const unsigned char* pBuffer, int blobSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckNotLessThan(blobSize, 1, fn, "blobSize");
        CheckArgumentNotNull(pBuffer, fn, "pBuffer");
        ValidatePropertyHandle(hProperty, fn);
        return Hooks::SetPropertyValueAsBlob(hProperty, pBuffer, blobSize);
    });
}

LY_RESULT lySetPropertyValueAsBlob_impl(lyProperty* hProperty, const unsigned char* pBuffer, int blobSize) {
    PropertyFromHandle(hProperty)->SetBlobValue(pBuffer, blobSize);
    return LY_RESULT_OK;
}

// The typed getters answer another kind of value with a plain 16: no
// exception, no log line, nothing written.

LY_RESULT lyGetPropertyValueAsInteger(const lyProperty* hProperty, int* pIntValue) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pIntValue, fn, "pIntValue");
        ValidatePropertyHandle(hProperty, fn);
        return Hooks::GetPropertyValueAsInteger(hProperty, pIntValue);
    });
}

LY_RESULT lyGetPropertyValueAsInteger_impl(const lyProperty* hProperty, int* pIntValue) {
    const Property& property = *PropertyFromHandle(hProperty);
    // This test is what makes the unchecked read below valid, and no conversion is tried: a stored
    // real 5.0 or the text "5" gives 16 here.
    if (property.valueType != LY_PROPERTYVALUETYPE_INTEGER) return LY_RESULT_INVALIDPROPERTYTYPE;
    *pIntValue = property.ReadIntegerUnchecked();
    return LY_RESULT_OK;
}

LY_RESULT lyGetPropertyValueAsReal(const lyProperty* hProperty, double* pRealValue) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pRealValue, fn, "pRealValue");
        ValidatePropertyHandle(hProperty, fn);
        return Hooks::GetPropertyValueAsReal(hProperty, pRealValue);
    });
}

LY_RESULT lyGetPropertyValueAsReal_impl(const lyProperty* hProperty, double* pRealValue) {
    const Property& property = *PropertyFromHandle(hProperty);
    // An integer is not widened: a property holding the integer 7 gives 16 here, and the caller
    // has to use the integer getter.
    if (property.valueType != LY_PROPERTYVALUETYPE_REAL) return LY_RESULT_INVALIDPROPERTYTYPE;
    *pRealValue = property.ReadRealUnchecked();
    return LY_RESULT_OK;
}

LY_RESULT lyGetPropertyValueAsObject(const lyProperty* hProperty, LY_HANDLE* phObject) {
    return Enter(__func__, [&](const char* fn) {
        CheckEmptyOutHandle(phObject, fn, "phObject");
        ValidatePropertyHandle(hProperty, fn);
        return Hooks::GetPropertyValueAsObject(hProperty, phObject);
    });
}

// An object value can hold no object (for example data that arrived empty);
// that is a plain miss, never a handle of nothing.
LY_RESULT lyGetPropertyValueAsObject_impl(const lyProperty* hProperty, LY_HANDLE* phObject) {
    const Property& property = *PropertyFromHandle(hProperty);
    // There are two different misses: a property holding text returns 16, while one whose object
    // value is null passes this test and returns 8 below.
    if (property.valueType != LY_PROPERTYVALUETYPE_OBJECT) return LY_RESULT_INVALIDPROPERTYTYPE;
    const auto object = property.ReadObjectUnchecked();
    if (!object) return LY_RESULT_NOTFOUND;
    *phObject = object->GetHandle();
    return LY_RESULT_OK;
}

LY_RESULT lyGetPropertyValueAsString(const lyProperty* hProperty, char* pStringValue, int* pStringSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentStringBuffer(pStringValue, pStringSize, fn, "pStringValue", "pStringSize");
        ValidatePropertyHandle(hProperty, fn);
        return Hooks::GetPropertyValueAsString(hProperty, pStringValue, pStringSize);
    });
}

LY_RESULT lyGetPropertyValueAsString_impl(const lyProperty* hProperty, char* pStringValue, int* pStringSize) {
    const Property& property = *PropertyFromHandle(hProperty);
    // Numbers are not formatted as text: an integer 42 gives 16, not "42".
    if (property.valueType != LY_PROPERTYVALUETYPE_STRING) return LY_RESULT_INVALIDPROPERTYTYPE;
    return CopyStringToBuffer(property.GetStringValue(), pStringValue, pStringSize);
}

LY_RESULT lyGetPropertyValueAsBlob(const lyProperty* hProperty, unsigned char* pBuffer, int* pBlobSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentBuffer(pBuffer, pBlobSize, fn, "pBuffer", "pBlobSize");
        ValidatePropertyHandle(hProperty, fn);
        return Hooks::GetPropertyValueAsBlob(hProperty, pBuffer, pBlobSize);
    });
}

LY_RESULT lyGetPropertyValueAsBlob_impl(const lyProperty* hProperty, unsigned char* pBuffer, int* pBlobSize) {
    const Property& property = *PropertyFromHandle(hProperty);
    if (property.valueType != LY_PROPERTYVALUETYPE_BLOB) return LY_RESULT_INVALIDPROPERTYTYPE;
    const Blob bytes = property.GetBlobValue();
    // A blob value may hold no vector at all; that counts as 0 bytes, not as a failure at this
    // point.
    const size_t count = bytes ? bytes->size() : 0;
    // For an empty vector data() may or may not be null, so null is passed explicitly for 0 bytes.
    return CopyBytesToBuffer(count > 0 ? bytes->data() : nullptr, count, pBuffer, pBlobSize);
}
