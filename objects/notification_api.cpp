// The notification family: what the engine announced, and its data.
#include "api/frame.h"
#include "api/hooks.h"
#include "api/validators.h"
#include "objects/shared_readers.h"

using namespace Lyra;

// The checks stop the call by throwing, so the hook is reached only when both pass. The out
// pointer is tested before the handle.
LY_RESULT lyGetNotificationType(LY_CONSTHANDLE hNotification, LY_NOTIFICATIONTYPE* pNotificationType) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pNotificationType, fn, "pNotificationType");
        ValidateNotificationHandle(hNotification, fn);
        return Hooks::GetNotificationType(hNotification, pNotificationType);
    });
}

LY_RESULT lyGetNotificationType_impl(LY_CONSTHANDLE hNotification, LY_NOTIFICATIONTYPE* pNotificationType) {
    // No property name is passed; the shared reader has only the handle and the out pointer to go
    // by.
    return ReadKindProperty(hNotification, pNotificationType);
}

LY_RESULT lyGetNotificationData(LY_CONSTHANDLE hNotification, LY_HANDLE* phObject) {
    return Enter(__func__, [&](const char* fn) {
        // This variable receives a handle, so it goes through CheckEmptyOutHandle instead of the
        // plain null check used for the type.
        CheckEmptyOutHandle(phObject, fn, "phObject");
        ValidateNotificationHandle(hNotification, fn);
        return Hooks::GetNotificationData(hNotification, phObject);
    });
}

// Data that arrived empty is a plain miss: returned, not logged.
LY_RESULT lyGetNotificationData_impl(LY_CONSTHANDLE hNotification, LY_HANDLE* phObject) {
    return ReadDataProperty(hNotification, phObject);
}
