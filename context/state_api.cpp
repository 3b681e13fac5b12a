// The state family: reading a state subtree (asynchronously or blocking),
// writing one, and making and reading state bags.
#include <memory>

#include "api/common/size_protocol.h"
#include "api/frame.h"
#include "api/hooks.h"
#include "api/property_calls.h"
#include "api/scoped_handle.h"
#include "api/state_path.h"
#include "api/validators.h"
#include "context/context.h"
#include "environment/event.h"
#include "environment/thread.h"
#include "objects/async_data_callback_adapter.h"
#include "objects/property.h"
#include "objects/state_bag.h"

using namespace Lyra;

namespace {

// How often a blocking read in user-frame mode looks for jobs to run.
constexpr uint32_t kJobPollMs = 2;

// What the completion of a blocking read hands back to the waiting caller.
// Shared with the completion, which may outlive the caller's frame.
struct StateReading {
    Event done;
    LY_RESULT result = LY_RESULT_UNKNOWNERROR;
    LY_HANDLE stateBag = LY_EMPTY_HANDLE;
};

// The request's "Result", and on success the content handed out. Whatever
// goes wrong ends as a result, and the waiter is always woken.
void CompleteStateReading(StateReading& reading, LY_CONSTHANDLE asyncData) noexcept {
    LY_RESULT result = LY_RESULT_UNKNOWNERROR;
    try {
        LY_RESULT code = LY_RESULT_UNKNOWNERROR;
        result = lyGetAsyncDataResultCode(asyncData, &code);
        if (result == LY_RESULT_OK && code != LY_RESULT_OK) result = code;
        if (result == LY_RESULT_OK) result = lyGetAsyncDataContent(asyncData, &reading.stateBag);
    } catch (...) {
        result = LY_RESULT_UNKNOWNERROR;
    }
    reading.result = result;
    reading.done.Set();
}

// With user frames the completion runs only where the application runs
// its jobs; the waiting thread is such a place, so it runs them meanwhile.
void WaitForReading(Context& context, StateReading& reading, bool runJobs) {
    if (!runJobs) {
        reading.done.Wait();
        return;
    }
    for (;;) {
        context.PumpScheduledJobs();
        if (reading.done.Wait(kJobPollMs)) return;
    }
}

bool RunsJobsForTheApplication() {
    return Environment::GetInstance()->SchedulingModel().Mode == LY_SCHEDULINGMODE_USERFRAME;
}

}  // namespace

LY_RESULT lyGetStateAsync(lyContext* hContext, const char* statePath, LY_ASYNCDATACALLBACK completionHandler,
                          void* userParam) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(completionHandler, fn, "completionHandler");
        CheckStatePath(statePath, fn, "statePath");
        ValidateContextHandle(hContext, fn);
        return Hooks::GetStateAsync(hContext, statePath, completionHandler, userParam);
    });
}

LY_RESULT lyGetStateAsync_impl(lyContext* hContext, const char* statePath, LY_ASYNCDATACALLBACK completionHandler,
                               void* userParam) {
    return Ly::GetStateAsync(hContext, statePath, AsyncDataCallbackAdapter{completionHandler, userParam});
}

LY_RESULT Ly::GetStateAsync(lyContext* hContext, const char* statePath,
                            const std::function<void(LY_CONSTHANDLE)>& completionHandler) {
    return Enter(__func__, [&](const char* fn) {
        CheckStatePath(statePath, fn, "statePath");
        ValidateContextHandle(hContext, fn);
        return LyHooks::GetStateAsync(hContext, statePath, completionHandler);
    });
}

// The pending request holds the command and its bag once the handles go.
LY_RESULT Ly::GetStateAsync_impl(lyContext* hContext, const char* statePath,
                                 const std::function<void(LY_CONSTHANDLE)>& completionHandler) {
    ScopedHandle command;
    ThrowIfFailed(lyCreateCommand(hContext, command.Out(), LY_COMMANDTYPE_GETSTATE));
    ScopedHandle bag;
    ThrowIfFailed(lyCreatePropertyBag(hContext, bag.Out(), LY_PROPERTYBAGTYPE_OBJECT));
    AddStringProperty(bag.Get(), "StatePath", statePath);
    ThrowIfFailed(lySetCommandData(command.Get(), bag.Get()));
    return Ly::ExecuteCommandAsync(command.Get(), completionHandler);
}

LY_RESULT lyGetState(lyContext* hContext, const char* statePath, LY_HANDLE* phStateBag) {
    return Enter(__func__, [&](const char* fn) {
        CheckEmptyOutHandle(phStateBag, fn, "phStateBag");
        CheckStatePath(statePath, fn, "statePath");
        ValidateContextHandle(hContext, fn);
        return Hooks::GetState(hContext, statePath, phStateBag);
    });
}

// Nothing is stored through phStateBag unless the read succeeded.
LY_RESULT lyGetState_impl(lyContext* hContext, const char* statePath, LY_HANDLE* phStateBag) {
    CheckNotOnCallbackThread();
    const auto reading = std::make_shared<StateReading>();
    ThrowIfFailed(Ly::GetStateAsync(
        hContext, statePath, [reading](LY_CONSTHANDLE asyncData) { CompleteStateReading(*reading, asyncData); }));
    WaitForReading(*GetContext(hContext), *reading, RunsJobsForTheApplication());
    if (reading->result == LY_RESULT_OK) *phStateBag = reading->stateBag;
    return reading->result;
}

LY_RESULT lySetStateAsync(LY_HANDLE hStateBag, LY_ASYNCDATACALLBACK completionHandler, void* userParam) {
    return Enter(__func__, [&](const char* fn) {
        ValidateInteractionObjectHandle(hStateBag, fn, "hStateBag");
        return Hooks::SetStateAsync(hStateBag, completionHandler, userParam);
    });
}

LY_RESULT lySetStateAsync_impl(LY_HANDLE hStateBag, LY_ASYNCDATACALLBACK completionHandler, void* userParam) {
    return Ly::SetStateAsync(hStateBag, AsyncDataCallbackAdapter{completionHandler, userParam});
}

LY_RESULT Ly::SetStateAsync(LY_HANDLE hStateBag, const std::function<void(LY_CONSTHANDLE)>& completionHandler) {
    return Enter(__func__, [&](const char* fn) {
        ValidateInteractionObjectHandle(hStateBag, fn, "hStateBag");
        return LyHooks::SetStateAsync(hStateBag, completionHandler);
    });
}

// The bag itself travels as the command's data, shared, not copied.
LY_RESULT Ly::SetStateAsync_impl(LY_HANDLE hStateBag, const std::function<void(LY_CONSTHANDLE)>& completionHandler) {
    lyContext* context = nullptr;
    ThrowIfFailed(lyGetContext(hStateBag, &context));
    ScopedHandle command;
    ThrowIfFailed(lyCreateCommand(context, command.Out(), LY_COMMANDTYPE_SETSTATE));
    ThrowIfFailed(lySetCommandData(command.Get(), hStateBag));
    return Ly::ExecuteCommandAsync(command.Get(), completionHandler);
}

LY_RESULT lyCreateStateBag(lyContext* hContext, LY_HANDLE* phStateBag, const char* statePath) {
    return Enter(__func__, [&](const char* fn) {
        CheckStatePath(statePath, fn, "statePath");
        CheckEmptyOutHandle(phStateBag, fn, "phStateBag");
        ValidateContextHandle(hContext, fn);
        return Hooks::CreateStateBag(hContext, phStateBag, statePath);
    });
}

LY_RESULT lyCreateStateBag_impl(lyContext* hContext, LY_HANDLE* phStateBag, const char* statePath) {
    *phStateBag = StateBag::Create(GetContext(hContext), statePath)->GetHandle();
    return LY_RESULT_OK;
}

LY_RESULT lyGetStateBagPath(LY_CONSTHANDLE hStateBag, char* pStatePath, int* pStatePathSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentStringBuffer(pStatePath, pStatePathSize, fn, "pStatePath", "pStatePathSize");
        ValidateStateBagHandle(hStateBag, fn);
        return Hooks::GetStateBagPath(hStateBag, pStatePath, pStatePathSize);
    });
}

LY_RESULT lyGetStateBagPath_impl(LY_CONSTHANDLE hStateBag, char* pStatePath, int* pStatePathSize) {
    return CopyStringToBuffer(StateBag::Get(hStateBag)->statePath->GetStringValue(), pStatePath, pStatePathSize);
}
