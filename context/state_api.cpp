// The state family: reading a state subtree (asynchronously or blocking),
// writing one, and making and reading state bags.
#include <memory>
#include <mutex>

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
#include "interaction/interaction_layer.h"
#include "objects/async_data_callback_adapter.h"
#include "objects/property.h"
#include "objects/state_bag.h"

using namespace Lyra;

namespace {

// What the completion of a blocking read hands to the waiting caller: the
// response, which the caller reads on its own thread. Shared with the
// completion, which may outlive the caller's frame.
struct StateReading {
    std::mutex lock;
    // Set by the first completion and never cleared. A later one returns before it touches
    // response or done, which is why the waiting caller may read response without the lock once
    // done is set.
    bool answered = false;
    std::shared_ptr<const IInteractionObject> response;
    Event done;
};

// Sent as a waited request, so this runs where the response is received:
// it runs nothing of the application's, not even the handle's readers,
// whose hooks are the application's.
void AnswerStateReading(StateReading& reading, LY_CONSTHANDLE asyncData) noexcept {
    {
        std::lock_guard lock(reading.lock);
        if (reading.answered) return;
        reading.answered = true;
        try {
            if (const IInteractionObject* response = ObjectFromHandle(asyncData)) {
                // The caller reads the response after this callback has returned, so it needs a
                // reference of its own and cannot rely on the handle passed in.
                reading.response = response->GetSharedPtr();
            }
        } catch (...) {
            // Read as no answer at all.
        }
    }
    // Reached after a failed lookup too. The caller in lyGetState_impl waits for this event alone
    // and would stay blocked if it were left unset; it finds response null instead.
    reading.done.Set();
}

// The request's "Result", and on success the content handed out. Whatever
// goes wrong ends as a result.
LY_RESULT ReadStateReading(LY_CONSTHANDLE asyncData, LY_HANDLE* stateBag) noexcept {
    try {
        // Starts as a failure, so a getter that reported success without writing a code would not
        // pass for a successful request.
        LY_RESULT code = LY_RESULT_UNKNOWNERROR;
        LY_RESULT result = lyGetAsyncDataResultCode(asyncData, &code);
        // Two outcomes meet here: whether the code could be read, and what the request came to.
        // The first failure wins. If the getter returns LY_RESULT_OK and code is
        // LY_RESULT_NOTFOUND, the result is LY_RESULT_NOTFOUND and the content is never fetched.
        if (result == LY_RESULT_OK && code != LY_RESULT_OK) result = code;
        if (result == LY_RESULT_OK) result = lyGetAsyncDataContent(asyncData, stateBag);
        return result;
    } catch (...) {
        return LY_RESULT_UNKNOWNERROR;
    }
}

}  // namespace

// lyGetStateAsync_impl repeats none of these checks, so they have to come before the call through
// Hooks.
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
    // The adapter joins the C function pointer and its userParam into one callable, so C and C++
    // callers share a single implementation.
    return Ly::GetStateAsync(hContext, statePath, AsyncDataCallbackAdapter{completionHandler, userParam});
}

// C++ callers arrive here directly, without the C entry's checks, so path and context are checked
// again. The C entry and the blocking lyGetState_impl also send their requests through here.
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
    // Any step below may throw; the scoped handles then release whatever has been created so far.
    ScopedHandle command;
    ThrowIfFailed(lyCreateCommand(hContext, command.Out(), LY_COMMANDTYPE_GETSTATE));
    ScopedHandle bag;
    ThrowIfFailed(lyCreatePropertyBag(hContext, bag.Out(), LY_PROPERTYBAGTYPE_OBJECT));
    // The path is the request's only argument: reading "eyeTracking" sends a GETSTATE command
    // whose data is an object with "StatePath" set to "eyeTracking".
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
    // Comes before anything is sent: a library thread blocked here might be the one needed to
    // deliver the response.
    CheckNotOnCallbackThread();
    const auto reading = std::make_shared<StateReading>();
    {
        // Without this mark the completion could be queued for lyPerformScheduledJobs, which an
        // application blocked in this call might never reach. The scope covers the sending only,
        // so the wait and the reading of the response run outside it.
        const WaitedRequestScope waited;
        ThrowIfFailed(Ly::GetStateAsync(
            hContext, statePath, [reading](LY_CONSTHANDLE asyncData) { AnswerStateReading(*reading, asyncData); }));
    }
    // A request that could not be sent has thrown above, so the wait begins only when a completion
    // is due.
    reading->done.Wait();
    LY_RESULT result = LY_RESULT_UNKNOWNERROR;
    // The content lands in this local first; the caller's variable is written at the end, once the
    // result is known.
    LY_HANDLE stateBag = LY_EMPTY_HANDLE;
    if (reading->response) {
        InvokeWithHandle(*reading->response, [&](const lyInteractionObject* asyncData) {
            result = ReadStateReading(asyncData, &stateBag);
        });
    } else {
        // No response arrived with the completion. The empty handle goes through the same readers,
        // so the caller gets the error they report for it.
        result = ReadStateReading(LY_EMPTY_HANDLE, &stateBag);
    }
    if (result == LY_RESULT_OK) *phStateBag = stateBag;
    return result;
}

// Unlike lyGetStateAsync, this does not refuse a null completionHandler: a read without one would
// lose its content, while a write has only its outcome to report.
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
    // The context comes from the bag, so the command is made in the same context as the data it
    // carries.
    ThrowIfFailed(lyGetContext(hStateBag, &context));
    ScopedHandle command;
    ThrowIfFailed(lyCreateCommand(context, command.Out(), LY_COMMANDTYPE_SETSTATE));
    // No "StatePath" is added as in the read: a bag made by lyCreateStateBag already carries its
    // path.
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

// The out handle is assigned only after the bag and its handle exist, so a throw while making them
// leaves it as it was.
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
    // Relies on the entry's ValidateStateBagHandle, as the result of Get is followed without a
    // null check. How a small buffer is handled is left to CopyStringToBuffer.
    return CopyStringToBuffer(StateBag::Get(hStateBag)->statePath->GetStringValue(), pStatePath, pStatePathSize);
}
