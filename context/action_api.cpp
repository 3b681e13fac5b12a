// The action, built-in key and configuration-tool families: each builds a
// command whose "Data" is an object bag of one property, entirely through
// other entry points, so every step runs that operation's own frame and
// hook. The action command is returned; the others are executed at once.
#include "api/frame.h"
#include "api/hooks.h"
#include "api/property_calls.h"
#include "api/scoped_handle.h"
#include "api/validators.h"
#include "objects/async_data_callback_adapter.h"

using namespace Lyra;

namespace {

using Completion = std::function<void(LY_CONSTHANDLE)>;

// A new command of that type, its data bag filled by fill(bag), into `command`.
template <class Fill>
void BuildCommand(lyContext* hContext, LY_COMMANDTYPE type, ScopedHandle& command, Fill fill) {
    // Any step that fails here leaves by exception, so a caller that gets past BuildCommand holds
    // a finished command.
    ThrowIfFailed(lyCreateCommand(hContext, command.Out(), type));
    ScopedHandle bag;
    ThrowIfFailed(lyCreatePropertyBag(hContext, bag.Out(), LY_PROPERTYBAGTYPE_OBJECT));
    fill(bag.Get());
    // The bag is attached only after fill has returned. If fill throws, the command never gets a
    // half-filled bag.
    ThrowIfFailed(lySetCommandData(command.Get(), bag.Get()));
}

// The request keeps the command alive until its response; whether it went
// out is the completion's business (28), not this call's.
template <class Fill>
LY_RESULT ExecuteNewCommand(lyContext* hContext, LY_COMMANDTYPE type, const Completion& callback, Fill fill) {
    ScopedHandle command;
    BuildCommand(hContext, type, command, fill);
    // Goes through the Ly:: entry point because the callback is already a std::function; a failure
    // to hand the command over becomes an exception here.
    ThrowIfFailed(Ly::ExecuteCommandAsync(command.Get(), callback));
    return LY_RESULT_OK;
}

// Shared by the C and the Ly:: entry points of both key calls. Null is ruled out before emptiness,
// which has to read the string, and the window id comes before the context: with both wrong, the
// window id is the one reported. fn carries the public function's name into the error.
void CheckWindowCommand(lyContext* hContext, const char* windowId, const char* fn) {
    CheckArgumentNotEmpty(CheckArgumentNotNull(windowId, fn, "windowId"), fn, "windowId");
    ValidateContextHandle(hContext, fn);
}

// The lambda may capture windowId by reference because BuildCommand runs it before returning and
// never stores it.
LY_RESULT ExecuteWindowCommand(lyContext* hContext, LY_COMMANDTYPE type, const char* windowId,
                               const Completion& callback) {
    return ExecuteNewCommand(hContext, type, callback,
                             [&](LY_HANDLE bag) { AddStringProperty(bag, "WindowId", windowId); });
}

}  // namespace

// The checks run in a fixed order (type, out variable, context), which decides the error reported
// when several arguments are wrong. The _impl repeats none of them and relies on their having
// passed.
LY_RESULT lyCreateActionCommand(lyContext* hContext, LY_HANDLE* phCommand, LY_ACTIONTYPE actionType) {
    return Enter(__func__, [&](const char* fn) {
        CheckActionTypeRange(actionType, fn);
        CheckEmptyOutHandle(phCommand, fn, "phCommand");
        ValidateContextHandle(hContext, fn);
        return Hooks::CreateActionCommand(hContext, phCommand, actionType);
    });
}

// The command reaches the caller only once it is complete: a failing step
// releases it and leaves the caller's variable empty.
LY_RESULT lyCreateActionCommand_impl(lyContext* hContext, LY_HANDLE* phCommand, LY_ACTIONTYPE actionType) {
    // Owns the command until Release hands it over, so phCommand is written only after every step
    // has succeeded.
    ScopedHandle command;
    BuildCommand(hContext, LY_COMMANDTYPE_EXECUTEACTION, command,
                 [&](LY_HANDLE bag) { AddIntegerProperty(bag, "ActionType", actionType); });
    *phCommand = command.Release();
    return LY_RESULT_OK;
}

// Only the window id and the context are checked; callback and userParam are passed on as they
// came.
LY_RESULT lyEnableBuiltinKeys(lyContext* hContext, const char* windowId, LY_ASYNCDATACALLBACK callback,
                              void* userParam) {
    return Enter(__func__, [&](const char* fn) {
        CheckWindowCommand(hContext, windowId, fn);
        return Hooks::EnableBuiltinKeys(hContext, windowId, callback, userParam);
    });
}

// Packs the C callback and its userParam into one callable, then calls the public Ly:: function
// rather than its _impl. A C call therefore passes the checks and the hook of both layers.
LY_RESULT lyEnableBuiltinKeys_impl(lyContext* hContext, const char* windowId, LY_ASYNCDATACALLBACK callback,
                                   void* userParam) {
    return Ly::EnableBuiltinKeys(hContext, windowId, AsyncDataCallbackAdapter{callback, userParam});
}

// C++ callers arrive here directly, so the checks cannot be left to the C entry point.
LY_RESULT Ly::EnableBuiltinKeys(lyContext* hContext, const char* windowId, const Completion& callback) {
    return Enter(__func__, [&](const char* fn) {
        CheckWindowCommand(hContext, windowId, fn);
        return LyHooks::EnableBuiltinKeys(hContext, windowId, callback);
    });
}

// LY_RESULT_OK means only that the request was handed over; its outcome reaches the callback.
LY_RESULT Ly::EnableBuiltinKeys_impl(lyContext* hContext, const char* windowId, const Completion& callback) {
    return ExecuteWindowCommand(hContext, LY_COMMANDTYPE_ENABLEBUILTINKEYS, windowId, callback);
}

LY_RESULT lyDisableBuiltinKeys(lyContext* hContext, const char* windowId, LY_ASYNCDATACALLBACK callback,
                               void* userParam) {
    return Enter(__func__, [&](const char* fn) {
        CheckWindowCommand(hContext, windowId, fn);
        return Hooks::DisableBuiltinKeys(hContext, windowId, callback, userParam);
    });
}

// Same road as enabling: through the public Ly:: function, so its frame and hook run for C callers
// too.
LY_RESULT lyDisableBuiltinKeys_impl(lyContext* hContext, const char* windowId, LY_ASYNCDATACALLBACK callback,
                                    void* userParam) {
    return Ly::DisableBuiltinKeys(hContext, windowId, AsyncDataCallbackAdapter{callback, userParam});
}

LY_RESULT Ly::DisableBuiltinKeys(lyContext* hContext, const char* windowId, const Completion& callback) {
    return Enter(__func__, [&](const char* fn) {
        CheckWindowCommand(hContext, windowId, fn);
        return LyHooks::DisableBuiltinKeys(hContext, windowId, callback);
    });
}

// Differs from enabling in the command type alone; the bag holds the same "WindowId" property.
LY_RESULT Ly::DisableBuiltinKeys_impl(lyContext* hContext, const char* windowId, const Completion& callback) {
    return ExecuteWindowCommand(hContext, LY_COMMANDTYPE_DISABLEBUILTINKEYS, windowId, callback);
}

// No window is involved, so the tool's range takes the place of the window id check, again ahead
// of the context.
LY_RESULT lyLaunchConfigurationTool(lyContext* hContext, LY_CONFIGURATIONTOOL value, LY_ASYNCDATACALLBACK callback,
                                    void* userParam) {
    return Enter(__func__, [&](const char* fn) {
        CheckConfigurationToolRange(value, fn);
        ValidateContextHandle(hContext, fn);
        return Hooks::LaunchConfigurationTool(hContext, value, callback, userParam);
    });
}

LY_RESULT lyLaunchConfigurationTool_impl(lyContext* hContext, LY_CONFIGURATIONTOOL value, LY_ASYNCDATACALLBACK callback,
                                         void* userParam) {
    return Ly::LaunchConfigurationTool(hContext, value, AsyncDataCallbackAdapter{callback, userParam});
}

LY_RESULT Ly::LaunchConfigurationTool(lyContext* hContext, LY_CONFIGURATIONTOOL value, const Completion& callback) {
    return Enter(__func__, [&](const char* fn) {
        CheckConfigurationToolRange(value, fn);
        ValidateContextHandle(hContext, fn);
        return LyHooks::LaunchConfigurationTool(hContext, value, callback);
    });
}

// The tool travels as an integer property. The lambda's reference to value lasts long enough,
// since the bag is filled before ExecuteNewCommand returns.
LY_RESULT Ly::LaunchConfigurationTool_impl(lyContext* hContext, LY_CONFIGURATIONTOOL value,
                                           const Completion& callback) {
    return ExecuteNewCommand(hContext, LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL, callback,
                             [&](LY_HANDLE bag) { AddIntegerProperty(bag, "ConfigurationTool", value); });
}
