// The context family: create, release, shut down, name, parameters, tracked
// objects and scheduled jobs.
#include <string>

#include "api/common/size_protocol.h"
#include "api/frame.h"
#include "api/handle_array.h"
#include "api/hooks.h"
#include "api/validators.h"
#include "context/context.h"
#include "environment/thread.h"
#include "objects/property_bag.h"
#include "objects/property_copy.h"

using namespace Lyra;

// Checks run before the hook, so a bad flag or out handle is refused before any context is made.
// The other entry points below keep the same order: arguments first, then the context handle, then
// the hook.
LY_RESULT lyCreateContext(lyContext** phContext, LY_BOOL trackObjects) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentIsBool(trackObjects, fn, "trackObjects");
        CheckEmptyOutHandle(phContext, fn, "phContext");
        return Hooks::CreateContext(phContext, trackObjects);
    });
}

// The _impl functions do not check their arguments again, so a null pointer must have been refused
// before they run. The handle is stored only after Create has returned: if Create throws,
// *phContext keeps the value it had.
LY_RESULT lyCreateContext_impl(lyContext** phContext, LY_BOOL trackObjects) {
    *phContext = Context::Create(trackObjects != LY_FALSE);
    return LY_RESULT_OK;
}

LY_RESULT lyReleaseContext(lyContext** phContext) {
    return Enter(__func__, [&](const char* fn) {
        // Must come before the handle check, which already reads through phContext.
        CheckArgumentNotNull(phContext, fn, "phContext");
        ValidateContextHandle(*phContext, fn, "phContext");
        return Hooks::ReleaseContext(phContext);
    });
}

LY_RESULT lyReleaseContext_impl(lyContext** phContext) {
    // Comes before anything is changed, so when it throws the context has not been released and
    // the caller still holds the handle.
    CheckNotOnCallbackThread();
    // The temporary shared pointer keeps the context alive until Release has returned, although
    // Release drops the reference the context holds to itself.
    GetContext(*phContext)->Release();
    *phContext = LY_EMPTY_HANDLE;
    return LY_RESULT_OK;
}

LY_RESULT lyShutdownContext(lyContext* hContext, int cleanupTimeout, LY_BOOL logLeakingObjectsInfo) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentIsBool(logLeakingObjectsInfo, fn, "logLeakingObjectsInfo");
        // The lowest value accepted is -1: -1 and 0 pass, while -2 throws before the context
        // handle is looked at.
        if (cleanupTimeout < -1) {
            ThrowInvalidArgument(
                fn, "cleanupTimeout",
                "The argument was: " + std::to_string(cleanupTimeout) + ", but is required not be less than: -1.");
        }
        ValidateContextHandle(hContext, fn);
        return Hooks::ShutdownContext(hContext, cleanupTimeout, logLeakingObjectsInfo);
    });
}

LY_RESULT lyShutdownContext_impl(lyContext* hContext, int cleanupTimeout, LY_BOOL logLeakingObjectsInfo) {
    CheckNotOnCallbackThread();
    const bool completed = GetContext(hContext)->Shutdown(cleanupTimeout, logLeakingObjectsInfo != LY_FALSE);
    // A wait that ran out is reported as a result code, not as an exception. The context is then
    // still running and the caller keeps its handle, so the shutdown can be called again.
    return completed ? LY_RESULT_OK : LY_RESULT_CLEANUPTIMEDOUT;
}

LY_RESULT lySetContextName(lyContext* hContext, const char* name) {
    return Enter(__func__, [&](const char* fn) {
        // Null is refused before the test for an empty name, which has to read the string. SetName
        // also takes a std::string, which must not be built from a null pointer.
        CheckArgumentNotNull(name, fn, "name");
        CheckArgumentNotEmpty(name, fn, "name");
        ValidateContextHandle(hContext, fn);
        return Hooks::SetContextName(hContext, name);
    });
}

LY_RESULT lySetContextName_impl(lyContext* hContext, const char* name) {
    GetContext(hContext)->SetName(name);
    return LY_RESULT_OK;
}

LY_RESULT lyGetContextName(lyContext* hContext, char* pName, int* pNameSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentStringBuffer(pName, pNameSize, fn, "pName", "pNameSize");
        ValidateContextHandle(hContext, fn);
        return Hooks::GetContextName(hContext, pName, pNameSize);
    });
}

LY_RESULT lyGetContextName_impl(lyContext* hContext, char* pName, int* pNameSize) {
    // GetName returns its own copy of the name, which lives until the copy to the buffer is done,
    // so a rename on another thread cannot change the text halfway.
    return CopyStringToBuffer(GetContext(hContext)->GetName(), pName, pNameSize);
}

LY_RESULT lySetContextParams(lyContext* hContext, const lyInteractionObject* hParams) {
    return Enter(__func__, [&](const char* fn) {
        ValidateInteractionObjectHandle(hParams, fn, "hParams");
        ValidateContextHandle(hContext, fn);
        return Hooks::SetContextParams(hContext, hParams);
    });
}

// After a shutdown the parameters are gone; merging fails instead of
// touching a bag that no longer exists.
LY_RESULT lySetContextParams_impl(lyContext* hContext, const lyInteractionObject* hParams) {
    // This reference keeps the bag alive through the copy, even if a shutdown on another thread
    // lets go of it after the check.
    auto params = GetContext(hContext)->GetParams();
    if (!params) throw APIException("The context has been shut down", LY_RESULT_NOTFOUND);
    const auto source = ObjectFromHandle(hParams)->GetSharedPtr();
    // The properties go into the context's existing bag, which is not replaced, so others who hold
    // that bag see the merged values.
    CopyProperties(*source, *params);
    return LY_RESULT_OK;
}

LY_RESULT lyGetTrackedObjects(const lyContext* hContext, LY_HANDLE* phObjects, int* pObjectsSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentBuffer(phObjects, pObjectsSize, fn, "phObjects", "pObjectsSize");
        ValidateContextHandle(hContext, fn);
        return Hooks::GetTrackedObjects(hContext, phObjects, pObjectsSize);
    });
}

// Asynchronous data is left out: its handles cannot be given back with
// lyReleaseObject, so a reference handed out here would keep it for ever.
LY_RESULT lyGetTrackedObjects_impl(const lyContext* hContext, LY_HANDLE* phObjects, int* pObjectsSize) {
    auto objects = GetContext(hContext)->GetTrackedObjects();
    std::erase_if(objects, [](const auto& object) { return object->GetType() == LY_INTERACTIONOBJECTTYPE_ASYNCDATA; });
    // The filter has already run, so the array needs room only for what is handed out: with five
    // tracked objects, two of them asynchronous data, that is three handles. The references in
    // objects keep these alive during the copy.
    return CopyHandlesToArray(objects, phObjects, pObjectsSize) ? LY_RESULT_OK : LY_RESULT_BUFFERTOOSMALL;
}

LY_RESULT lyPerformScheduledJobs(lyContext* hContext) {
    return Enter(__func__, [&](const char* fn) {
        ValidateContextHandle(hContext, fn);
        return Hooks::PerformScheduledJobs(hContext);
    });
}

LY_RESULT lyPerformScheduledJobs_impl(lyContext* hContext) {
    return GetContext(hContext)->PerformScheduledJobs() ? LY_RESULT_OK : LY_RESULT_WRONGSCHEDULINGMODE;
}
