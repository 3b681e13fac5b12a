// The command family: create, type, data, and execution.
#include "api/frame.h"
#include "api/hooks.h"
#include "api/validators.h"
#include "context/context.h"
#include "objects/async_data_callback_adapter.h"
#include "objects/command.h"
#include "objects/shared_readers.h"

using namespace Lyra;

LY_RESULT lyCreateCommand(lyContext* hContext, LY_HANDLE* phCommand, LY_COMMANDTYPE commandType) {
    return Enter(__func__, [&](const char* fn) {
        CheckCommandTypeRange(commandType, fn);
        CheckEmptyOutHandle(phCommand, fn, "phCommand");
        ValidateContextHandle(hContext, fn);
        return Hooks::CreateCommand(hContext, phCommand, commandType);
    });
}

// GetHandle adds the reference that keeps the command alive: the shared pointer from Create is a
// temporary and is gone after the assignment. The caller gives that reference back by releasing
// the handle.
LY_RESULT lyCreateCommand_impl(lyContext* hContext, LY_HANDLE* phCommand, LY_COMMANDTYPE commandType) {
    *phCommand = Command::Create(GetContext(hContext), commandType)->GetHandle();
    return LY_RESULT_OK;
}

LY_RESULT lyGetCommandType(LY_CONSTHANDLE hCommand, LY_COMMANDTYPE* pCommandType) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pCommandType, fn, "pCommandType");
        ValidateCommandHandle(hCommand, fn);
        return Hooks::GetCommandType(hCommand, pCommandType);
    });
}

LY_RESULT lyGetCommandType_impl(LY_CONSTHANDLE hCommand, LY_COMMANDTYPE* pCommandType) {
    return ReadKindProperty(hCommand, pCommandType);
}

LY_RESULT lySetCommandData(LY_HANDLE hCommand, LY_HANDLE hObject) {
    return Enter(__func__, [&](const char* fn) {
        // The data object is checked before the command, so when both handles are bad the error
        // names hObject.
        ValidateInteractionObjectHandle(hObject, fn, "hObject");
        ValidateCommandHandle(hCommand, fn);
        return Hooks::SetCommandData(hCommand, hObject);
    });
}

LY_RESULT lySetCommandData_impl(LY_HANDLE hCommand, LY_HANDLE hObject) {
    // The property is given a shared pointer, and no handle reference is taken on the object here.
    // Both handles must have passed the entry point's validation, since the results of Get and
    // ObjectFromHandle are dereferenced untested and either is null for a null handle.
    Command::Get(hCommand)->data->SetObjectValue(ObjectFromHandle(hObject)->GetSharedPtr());
    return LY_RESULT_OK;
}

LY_RESULT lyGetCommandData(LY_CONSTHANDLE hCommand, LY_HANDLE* phObject) {
    return Enter(__func__, [&](const char* fn) {
        CheckEmptyOutHandle(phObject, fn, "phObject");
        ValidateCommandHandle(hCommand, fn);
        return Hooks::GetCommandData(hCommand, phObject);
    });
}

LY_RESULT lyGetCommandData_impl(LY_CONSTHANDLE hCommand, LY_HANDLE* phObject) {
    return ReadDataProperty(hCommand, phObject);
}

LY_RESULT lyExecuteCommandAsync(LY_HANDLE hCommand, LY_ASYNCDATACALLBACK callback, void* userParam) {
    return Enter(__func__, [&](const char* fn) {
        ValidateCommandHandle(hCommand, fn);
        return Hooks::ExecuteCommandAsync(hCommand, callback, userParam);
    });
}

// Through the Ly:: entry point, so its frame and hook serve the C form too;
// its result comes back unchanged, logged once under the inner name.
LY_RESULT lyExecuteCommandAsync_impl(LY_HANDLE hCommand, LY_ASYNCDATACALLBACK callback, void* userParam) {
    // The adapter is a temporary, but Execute copies the completion into the request's wrapper, so
    // it outlives this call. userParam travels as a bare pointer and must stay valid until the
    // callback has run.
    return Ly::ExecuteCommandAsync(hCommand, AsyncDataCallbackAdapter{callback, userParam});
}

// An empty handler is accepted: the wrapper in Execute tests it before calling.
LY_RESULT Ly::ExecuteCommandAsync(LY_HANDLE hCommand, const std::function<void(LY_CONSTHANDLE)>& completionHandler) {
    return Enter(__func__, [&](const char* fn) {
        ValidateCommandHandle(hCommand, fn);
        return LyHooks::ExecuteCommandAsync(hCommand, completionHandler);
    });
}

// Whether the request went out is reported to the completion (28), not here.
LY_RESULT Ly::ExecuteCommandAsync_impl(LY_HANDLE hCommand,
                                       const std::function<void(LY_CONSTHANDLE)>& completionHandler) {
    // No layer is passed, so the request goes through the context's interaction layer. The
    // returned bool is dropped, while an exception from Execute still passes through.
    Command::Get(hCommand)->Execute(completionHandler);
    return LY_RESULT_OK;
}
