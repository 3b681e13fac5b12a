// The generic object family: release a handle, find the object's context,
// write it as text, read its type and type name.
#include "api/common/size_protocol.h"
#include "api/frame.h"
#include "api/hooks.h"
#include "api/validators.h"
#include "context/context.h"
#include "objects/interaction_object.h"
#include "objects/text_format.h"

using namespace Lyra;

namespace {
// A header's tag joins the common base with the object type, so comparing one word is enough to
// recognise an AsyncData object.
constexpr uint32_t kAsyncDataTag = LY_OBJECT_TAG_BASE | LY_INTERACTIONOBJECTTYPE_ASYNCDATA;
}  // namespace

// Takes the address of the caller's handle, not the handle itself, because a successful release
// also empties that variable.
LY_RESULT lyReleaseObject(LY_HANDLE* phObject) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(phObject, fn, "phObject");
        ValidateInteractionObjectHandle(*phObject, fn, "phObject");
        // HeaderOf is a bare cast, so the tag may be read only after the handle has been
        // validated. AsyncData objects are turned away before the hook is called.
        if (HeaderOf(*phObject)->tag == kAsyncDataTag) {
            ThrowInvalidArgument(fn, "phObject", "AsyncData objects should not be explicitly released");
        }
        return Hooks::ReleaseObject(phObject);
    });
}

// The shared reference keeps the object alive until the caller's variable
// is emptied; dropping it may destroy the object here.
LY_RESULT lyReleaseObject_impl(LY_HANDLE* phObject) {
    const auto object = ObjectFromHandle(*phObject)->GetSharedPtr();
    // The variable is emptied only after this returns; if it throws, the caller still has its
    // handle.
    object->ReleaseHandle();
    *phObject = LY_EMPTY_HANDLE;
    return LY_RESULT_OK;
}

LY_RESULT lyGetContext(LY_CONSTHANDLE hObject, lyContext** phContext) {
    return Enter(__func__, [&](const char* fn) {
        // Only null is refused here. Whatever the variable held before is overwritten, and no
        // empty value is asked for as with out handles.
        CheckArgumentNotNull(phContext, fn, "phContext");
        ValidateInteractionObjectHandle(hObject, fn, "hObject");
        return Hooks::GetContext(hObject, phContext);
    });
}

LY_RESULT lyGetContext_impl(LY_CONSTHANDLE hObject, lyContext** phContext) {
    // The local reference keeps the object alive while its context is read.
    const auto object = ObjectFromHandle(hObject)->GetSharedPtr();
    *phContext = ContextHandleOf(object->GetContext().get());
    return LY_RESULT_OK;
}

LY_RESULT lyFormatObjectAsText(LY_CONSTHANDLE hObject, char* pText, int* pTextSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentStringBuffer(pText, pTextSize, fn, "pText", "pTextSize");
        ValidateInteractionObjectHandle(hObject, fn, "hObject");
        return Hooks::FormatObjectAsText(hObject, pText, pTextSize);
    });
}

LY_RESULT lyFormatObjectAsText_impl(LY_CONSTHANDLE hObject, char* pText, int* pTextSize) {
    const auto object = ObjectFromHandle(hObject)->GetSharedPtr();
    // Each call formats the object afresh, so a size learned from one call fits the next only if
    // the object has not changed in between.
    return CopyStringToBuffer(FormatObjectAsString(*object), pText, pTextSize);
}

LY_RESULT lyGetObjectType(LY_CONSTHANDLE hObject, LY_INTERACTIONOBJECTTYPE* phObjectType) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(phObjectType, fn, "phObjectType");
        ValidateInteractionObjectHandle(hObject, fn, "hObject");
        return Hooks::GetObjectType(hObject, phObjectType);
    });
}

// The type comes from the object's own GetType, not from the header's tag, which holds the type
// merged with LY_OBJECT_TAG_BASE.
LY_RESULT lyGetObjectType_impl(LY_CONSTHANDLE hObject, LY_INTERACTIONOBJECTTYPE* phObjectType) {
    *phObjectType = ObjectFromHandle(hObject)->GetSharedPtr()->GetType();
    return LY_RESULT_OK;
}

LY_RESULT lyGetObjectTypeName(LY_CONSTHANDLE hObject, char* pObjectTypeName, int* pObjectTypeNameSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentStringBuffer(pObjectTypeName, pObjectTypeNameSize, fn, "pObjectTypeName", "pObjectTypeNameSize");
        ValidateInteractionObjectHandle(hObject, fn, "hObject");
        return Hooks::GetObjectTypeName(hObject, pObjectTypeName, pObjectTypeNameSize);
    });
}

LY_RESULT lyGetObjectTypeName_impl(LY_CONSTHANDLE hObject, char* pObjectTypeName, int* pObjectTypeNameSize) {
    // Held in a local so that the name is copied out while the object is still referenced.
    const auto object = ObjectFromHandle(hObject)->GetSharedPtr();
    return CopyStringToBuffer(object->GetTypeName(), pObjectTypeName, pObjectTypeNameSize);
}
