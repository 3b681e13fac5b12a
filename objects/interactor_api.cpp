// The interactor family: an interactor's identity, Z order, enabled and
// deleted flags, and bounds.
#include "api/common/size_protocol.h"
#include "api/frame.h"
#include "api/hooks.h"
#include "api/validators.h"
#include "objects/interactor.h"
#include "objects/property.h"
#include "objects/shared_readers.h"

using namespace Lyra;

// Each exported function here checks its arguments and then calls its hook, while the matching
// _impl function does the work without repeating the checks. __func__ is read outside the lambda,
// because inside it would name the lambda's call operator instead of the exported function.
LY_RESULT lyGetInteractorId(LY_CONSTHANDLE hInteractor, char* pInteractorId, int* pInteractorIdSize) {
    return Enter(__func__, [&](const char* fn) {
        // Arguments are checked before the handle, so a call that is wrong in both is reported for
        // its argument. The checks' results are not looked at, so a failing check has to throw to
        // keep the hook from running.
        CheckArgumentStringBuffer(pInteractorId, pInteractorIdSize, fn, "pInteractorId", "pInteractorIdSize");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::GetInteractorId(hInteractor, pInteractorId, pInteractorIdSize);
    });
}

LY_RESULT lyGetInteractorId_impl(LY_CONSTHANDLE hInteractor, char* pInteractorId, int* pInteractorIdSize) {
    // Passes on the copy's own result instead of a fixed LY_RESULT_OK, so what it reports about
    // the caller's buffer is not lost.
    return CopyStringToBuffer(Interactor::Get(hInteractor)->GetId(), pInteractorId, pInteractorIdSize);
}

LY_RESULT lyGetInteractorParentId(LY_CONSTHANDLE hInteractor, char* pInteractorParentId, int* pInteractorParentIdSize) {
    return Enter(__func__, [&](const char* fn) {
        // Both parameter names go along because this one check covers the buffer and its size
        // together.
        CheckArgumentStringBuffer(pInteractorParentId, pInteractorParentIdSize, fn, "pInteractorParentId",
                                  "pInteractorParentIdSize");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::GetInteractorParentId(hInteractor, pInteractorParentId, pInteractorParentIdSize);
    });
}

LY_RESULT lyGetInteractorParentId_impl(LY_CONSTHANDLE hInteractor, char* pInteractorParentId,
                                       int* pInteractorParentIdSize) {
    // GetParentId returns a temporary string, which lives until the whole statement ends, so the
    // characters stay valid during the copy.
    return CopyStringToBuffer(Interactor::Get(hInteractor)->GetParentId(), pInteractorParentId,
                              pInteractorParentIdSize);
}

LY_RESULT lyGetInteractorWindowId(LY_CONSTHANDLE hInteractor, char* pInteractorWindowId, int* pInteractorWindowIdSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentStringBuffer(pInteractorWindowId, pInteractorWindowIdSize, fn, "pInteractorWindowId",
                                  "pInteractorWindowIdSize");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::GetInteractorWindowId(hInteractor, pInteractorWindowId, pInteractorWindowIdSize);
    });
}

LY_RESULT lyGetInteractorWindowId_impl(LY_CONSTHANDLE hInteractor, char* pInteractorWindowId,
                                       int* pInteractorWindowIdSize) {
    // The window id is the text given to Interactor::Create, unless the property has been written
    // since.
    return CopyStringToBuffer(Interactor::Get(hInteractor)->GetWindowId(), pInteractorWindowId,
                              pInteractorWindowIdSize);
}

LY_RESULT lySetInteractorZ(LY_HANDLE hInteractor, double z) {
    return Enter(__func__, [&](const char* fn) {
        // Applies the lower limit of 0.0, so -1.0 is turned down before the hook runs.
        CheckNotLessThan(z, 0.0, true, fn, "z");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::SetInteractorZ(hInteractor, z);
    });
}

LY_RESULT lySetInteractorZ_impl(LY_HANDLE hInteractor, double z) {
    // SetZ stores the value without a range check and relies on the limit applied in
    // lySetInteractorZ.
    Interactor::Get(hInteractor)->SetZ(z);
    return LY_RESULT_OK;
}

LY_RESULT lyGetInteractorZ(LY_CONSTHANDLE hInteractor, double* pZ) {
    return Enter(__func__, [&](const char* fn) {
        // The _impl function writes through pZ without testing it, so null has to be stopped here.
        CheckArgumentNotNull(pZ, fn, "pZ");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::GetInteractorZ(hInteractor, pZ);
    });
}

// The class has a setter for Z but no getter, so the property is read directly. If the read
// throws, *pZ keeps its old value.
LY_RESULT lyGetInteractorZ_impl(LY_CONSTHANDLE hInteractor, double* pZ) {
    *pZ = Interactor::Get(hInteractor)->z->GetRealValue();
    return LY_RESULT_OK;
}

LY_RESULT lySetInteractorEnabled(LY_HANDLE hInteractor, LY_BOOL enabled) {
    return Enter(__func__, [&](const char* fn) {
        // SetEnabled stores the integer as it is, so without this check a value such as 2 would be
        // kept and later handed back by lyGetInteractorEnabled.
        CheckArgumentIsBool(enabled, fn, "enabled");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::SetInteractorEnabled(hInteractor, enabled);
    });
}

LY_RESULT lySetInteractorEnabled_impl(LY_HANDLE hInteractor, LY_BOOL enabled) {
    Interactor::Get(hInteractor)->SetEnabled(enabled);
    return LY_RESULT_OK;
}

LY_RESULT lyGetInteractorEnabled(LY_CONSTHANDLE hInteractor, LY_BOOL* pEnabled) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pEnabled, fn, "pEnabled");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::GetInteractorEnabled(hInteractor, pEnabled);
    });
}

// Returns the stored integer unchanged, which is 1 for an interactor whose flag was never set.
LY_RESULT lyGetInteractorEnabled_impl(LY_CONSTHANDLE hInteractor, LY_BOOL* pEnabled) {
    *pEnabled = Interactor::Get(hInteractor)->isEnabled->GetIntegerValue();
    return LY_RESULT_OK;
}

LY_RESULT lySetInteractorDeleted(LY_HANDLE hInteractor, LY_BOOL deleted) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentIsBool(deleted, fn, "deleted");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::SetInteractorDeleted(hInteractor, deleted);
    });
}

// Only writes a flag: the interactor keeps its bounds, mask and behaviors, and a later call with 0
// clears the flag again.
LY_RESULT lySetInteractorDeleted_impl(LY_HANDLE hInteractor, LY_BOOL deleted) {
    Interactor::Get(hInteractor)->SetDeleted(deleted);
    return LY_RESULT_OK;
}

LY_RESULT lyGetInteractorDeleted(LY_CONSTHANDLE hInteractor, LY_BOOL* pDeleted) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pDeleted, fn, "pDeleted");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::GetInteractorDeleted(hInteractor, pDeleted);
    });
}

// Reads the flag alone, so a handle to an interactor marked as deleted still gives an answer here.
LY_RESULT lyGetInteractorDeleted_impl(LY_CONSTHANDLE hInteractor, LY_BOOL* pDeleted) {
    *pDeleted = Interactor::Get(hInteractor)->isDeleted->GetIntegerValue();
    return LY_RESULT_OK;
}

LY_RESULT lyCreateInteractorBounds(LY_HANDLE hInteractor, LY_HANDLE* phBounds, LY_BOUNDSTYPE boundsType) {
    return Enter(__func__, [&](const char* fn) {
        CheckBoundsTypeRange(boundsType, fn);
        // The caller's handle must be empty on entry, since the result overwrites it and a handle
        // still held there would be lost.
        CheckEmptyOutHandle(phBounds, fn, "phBounds");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::CreateInteractorBounds(hInteractor, phBounds, boundsType);
    });
}

// Replaces earlier bounds instead of failing when there are some, unlike creating a behavior. The
// out handle is written last, so it stays empty if CreateBounds throws.
LY_RESULT lyCreateInteractorBounds_impl(LY_HANDLE hInteractor, LY_HANDLE* phBounds, LY_BOUNDSTYPE boundsType) {
    *phBounds = Interactor::Get(hInteractor)->CreateBounds(boundsType)->GetHandle();
    return LY_RESULT_OK;
}

LY_RESULT lyDeleteInteractorBounds(LY_HANDLE hInteractor) {
    return Enter(__func__, [&](const char* fn) {
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::DeleteInteractorBounds(hInteractor);
    });
}

LY_RESULT lyDeleteInteractorBounds_impl(LY_HANDLE hInteractor) {
    // DeleteBounds throws when there are no bounds, so a second delete in a row does not reach
    // LY_RESULT_OK.
    Interactor::Get(hInteractor)->DeleteBounds();
    return LY_RESULT_OK;
}

LY_RESULT lyGetInteractorBounds(LY_CONSTHANDLE hInteractor, LY_HANDLE* phBounds) {
    return Enter(__func__, [&](const char* fn) {
        CheckEmptyOutHandle(phBounds, fn, "phBounds");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::GetInteractorBounds(hInteractor, phBounds);
    });
}

LY_RESULT lyGetInteractorBounds_impl(LY_CONSTHANDLE hInteractor, LY_HANDLE* phBounds) {
    // HandOutObject supplies the result code as well as the handle, because an interactor may have
    // no bounds.
    return HandOutObject(Interactor::Get(hInteractor)->GetBounds(), phBounds);
}
