// The state-observer family: observers of state paths, and state-changed
// handlers, which observe a path and receive the state bags of the
// notifications that lie under it.
#include <string>

#include "api/frame.h"
#include "api/hooks.h"
#include "api/property_calls.h"
#include "api/scoped_handle.h"
#include "api/state_path.h"
#include "api/validators.h"
#include "context/context.h"
#include "environment/thread.h"
#include "objects/async_data.h"
#include "objects/async_data_callback_adapter.h"
#include "objects/property.h"

using namespace Lyra;

namespace {

// The registered path itself or a path below it: "eyeTracking" matches
// "eyeTracking.state", never "eyeTrackingX". An empty path matches all.
bool LiesUnder(const std::string& statePath, const std::string& registered) {
    if (registered.empty() || statePath == registered) return true;
    return statePath.size() > registered.size() && statePath.compare(0, registered.size(), registered) == 0 &&
           statePath[registered.size()] == '.';
}

// Passes on the state-changed notifications under its path, as
// asynchronous data of result 2 whose content is the notification's own
// state bag. A failing step ends the filter for that notification.
struct StateChangedHandlerFilter {
    std::string statePath;
    lyContext* context;
    std::function<void(LY_CONSTHANDLE)> handler;

    void operator()(LY_CONSTHANDLE asyncData) const {
        ScopedHandle notification;
        ThrowIfFailed(lyGetAsyncDataContent(asyncData, notification.Out()));
        LY_NOTIFICATIONTYPE type{};
        ThrowIfFailed(lyGetNotificationType(notification.Get(), &type));
        if (type != LY_NOTIFICATIONTYPE_STATECHANGED) return;
        ScopedHandle stateBag;
        ThrowIfFailed(lyGetNotificationData(notification.Get(), stateBag.Out()));
        if (!LiesUnder(FetchStateBagPath(stateBag.Get()), statePath)) return;
        const auto delivered = AsyncData::Create(GetContext(context));
        delivered->SetResultCode(LY_RESULT_OK);
        delivered->data->SetObjectValue(ObjectFromHandle(stateBag.Get())->GetSharedPtr());
        InvokeWithHandle(*delivered, handler);
    }
};

// The "StatePath" of a handler's options; empty when it has none.
std::string WatchedPath(const std::shared_ptr<IInteractionObject>& options) {
    Property* path = nullptr;
    if (!options || !options->TryGetProperty(path, "StatePath") || path->valueType != LY_PROPERTYVALUETYPE_STRING) {
        return {};
    }
    return path->ReadStringUnchecked();
}

}  // namespace

LY_RESULT lyRegisterStateObserver(lyContext* hContext, const char* statePath) {
    return Enter(__func__, [&](const char* fn) {
        CheckStatePath(statePath, fn, "statePath");
        ValidateContextHandle(hContext, fn);
        return Hooks::RegisterStateObserver(hContext, statePath);
    });
}

LY_RESULT lyRegisterStateObserver_impl(lyContext* hContext, const char* statePath) {
    CheckNotOnCallbackThread();
    GetContext(hContext)->GetInteractionLayer()->RegisterStateObserver(statePath);
    return LY_RESULT_OK;
}

LY_RESULT lyUnregisterStateObserver(lyContext* hContext, const char* statePath) {
    return Enter(__func__, [&](const char* fn) {
        CheckStatePath(statePath, fn, "statePath");
        ValidateContextHandle(hContext, fn);
        return Hooks::UnregisterStateObserver(hContext, statePath);
    });
}

// A path that is not observed is a plain miss: returned, not logged.
LY_RESULT lyUnregisterStateObserver_impl(lyContext* hContext, const char* statePath) {
    return GetContext(hContext)->GetInteractionLayer()->UnregisterStateObserver(statePath) ? LY_RESULT_OK
                                                                                           : LY_RESULT_NOTFOUND;
}

LY_RESULT lyRegisterStateChangedHandler(lyContext* hContext, int* pTicket, const char* statePath,
                                        LY_ASYNCDATACALLBACK handler, void* userParam) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(handler, fn, "handler");
        CheckArgumentNotNull(statePath, fn, "statePath");
        CheckArgumentNotEmpty(statePath, fn, "statePath");
        CheckArgumentNotNull(pTicket, fn, "pTicket");
        ValidateContextHandle(hContext, fn);
        return Hooks::RegisterStateChangedHandler(hContext, pTicket, statePath, handler, userParam);
    });
}

LY_RESULT lyRegisterStateChangedHandler_impl(lyContext* hContext, int* pTicket, const char* statePath,
                                             LY_ASYNCDATACALLBACK handler, void* userParam) {
    return Ly::RegisterStateChangedHandler(hContext, pTicket, statePath, AsyncDataCallbackAdapter{handler, userParam});
}

LY_RESULT Ly::RegisterStateChangedHandler(lyContext* hContext, int* pTicket, const char* statePath,
                                          const std::function<void(LY_CONSTHANDLE)>& handler) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(statePath, fn, "statePath");
        CheckArgumentNotEmpty(statePath, fn, "statePath");
        CheckArgumentNotNull(pTicket, fn, "pTicket");
        ValidateContextHandle(hContext, fn);
        return LyHooks::RegisterStateChangedHandler(hContext, pTicket, statePath, handler);
    });
}

// When the message handler cannot be registered, the observer stays, as a
// plain lyRegisterStateObserver would have left it, but counts no use.
LY_RESULT Ly::RegisterStateChangedHandler_impl(lyContext* hContext, int* pTicket, const char* statePath,
                                               const std::function<void(LY_CONSTHANDLE)>& handler) {
    CheckNotOnCallbackThread();
    StateHandlerPaths& paths = GetContext(hContext)->GetStateHandlerPaths();
    const auto lock = paths.Lock();
    ThrowIfFailed(lyRegisterStateObserver(hContext, statePath));
    ScopedHandle options;
    ThrowIfFailed(lyCreatePropertyBag(hContext, options.Out(), LY_PROPERTYBAGTYPE_OBJECT));
    AddStringProperty(options.Get(), "StatePath", statePath);
    int ticket = 0;
    ThrowIfFailed(Ly::RegisterMessageHandler(hContext, &ticket, LY_MESSAGETYPE_NOTIFICATION, options.Get(),
                                             StateChangedHandlerFilter{statePath, hContext, handler}));
    paths.Add(ticket, statePath);
    *pTicket = ticket;
    return LY_RESULT_OK;
}

LY_RESULT lyUnregisterStateChangedHandler(lyContext* hContext, int ticket) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentIsTicket(ticket, fn, "ticket");
        ValidateContextHandle(hContext, fn);
        return Hooks::UnregisterStateChangedHandler(hContext, ticket);
    });
}

// Refused on a library thread before anything changes. The observer goes
// with the last handler of its path; one that the application removed
// already does not keep the handler from going.
LY_RESULT lyUnregisterStateChangedHandler_impl(lyContext* hContext, int ticket) {
    CheckNotOnCallbackThread();
    const auto context = GetContext(hContext);
    const std::string path = WatchedPath(context->GetInteractionLayer()->GetMessageHandlerOptions(ticket));
    if (!path.empty()) {
        StateHandlerPaths& paths = context->GetStateHandlerPaths();
        const auto lock = paths.Lock();
        if (paths.Remove(ticket, path)) {
            const LY_RESULT removed = lyUnregisterStateObserver(hContext, path.c_str());
            if (removed != LY_RESULT_NOTFOUND) ThrowIfFailed(removed);
        }
    }
    ThrowIfFailed(lyUnregisterMessageHandler(hContext, ticket));
    return LY_RESULT_OK;
}
