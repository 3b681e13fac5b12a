// The message-handler family: any message type, queries and events.
#include <string>

#include "api/frame.h"
#include "api/hooks.h"
#include "api/scoped_handle.h"
#include "api/validators.h"
#include "context/context.h"
#include "environment/thread.h"
#include "objects/async_data_callback_adapter.h"
#include "objects/interaction_object.h"
#include "platform/platform.h"

using namespace Lyra;

namespace {

// The common body of the three unregistrations; expected type 0 takes any.
LY_RESULT UnregisterMessageHandlerOfType(lyContext* hContext, int ticket, int expectedType) {
    // Comes before the layer is touched, so a refused call leaves the registration in place.
    CheckNotOnCallbackThread();
    const auto layer = GetContext(hContext)->GetInteractionLayer();
    // The type has to be looked up before the removal, while the ticket still leads to its
    // handler.
    if (expectedType != 0) {
        LY_MESSAGETYPE type{};
        // An unknown ticket and a ticket of another type give the same answer. If ticket 7 belongs
        // to a query handler and the expected type is LY_MESSAGETYPE_EVENT, the caller gets
        // LY_RESULT_NOTFOUND and handler 7 stays registered.
        if (!layer->TryGetMessageType(&type, ticket) || type != expectedType) return LY_RESULT_NOTFOUND;
    }
    return layer->UnregisterMessageHandler(ticket) ? LY_RESULT_OK : LY_RESULT_NOTFOUND;
}

// An options bag made through the entry points, handed to lyRegisterMessageHandler.
LY_RESULT RegisterWithOptions(lyContext* hContext, int* pTicket, LY_MESSAGETYPE messageType,
                              const char* targetProcessId, LY_ASYNCDATACALLBACK handler, void* userParam) {
    // Releases the bag's handle on every way out, including a throw from ThrowIfFailed. A
    // successful registration does not depend on this handle, because
    // Ly::RegisterMessageHandler_impl takes a shared pointer to the bag.
    ScopedHandle bag;
    ThrowIfFailed(lyCreatePropertyBag(hContext, bag.Out(), LY_PROPERTYBAGTYPE_OBJECT));
    // With a null id the bag stays empty, but it is still passed on, so the layer receives an
    // options object without properties rather than a null pointer.
    if (targetProcessId != nullptr) {
        lyProperty* property = nullptr;
        ThrowIfFailed(lyCreateProperty(bag.Get(), &property, "TargetProcessId"));
        ThrowIfFailed(lySetPropertyValueAsString(property, targetProcessId));
    }
    // Uses the public entry point, so its checks and its hook apply to query and event
    // registrations too. A failure is returned as it is, not thrown.
    return lyRegisterMessageHandler(hContext, pTicket, messageType, bag.Get(), handler, userParam);
}

}  // namespace

LY_RESULT lyRegisterMessageHandler(lyContext* hContext, int* pTicket, LY_MESSAGETYPE messageType, LY_HANDLE hOptions,
                                   LY_ASYNCDATACALLBACK handler, void* userParam) {
    return Enter(__func__, [&](const char* fn) {
        // A null callback has to be stopped here: further on it travels inside an
        // AsyncDataCallbackAdapter, and Ly::RegisterMessageHandler does not check its handler.
        CheckArgumentNotNull(handler, fn, "handler");
        CheckArgumentNotNull(pTicket, fn, "pTicket");
        CheckMessageTypeRange(messageType, fn);
        ValidateContextHandle(hContext, fn);
        return Hooks::RegisterMessageHandler(hContext, pTicket, messageType, hOptions, handler, userParam);
    });
}

LY_RESULT lyRegisterMessageHandler_impl(lyContext* hContext, int* pTicket, LY_MESSAGETYPE messageType,
                                        LY_HANDLE hOptions, LY_ASYNCDATACALLBACK handler, void* userParam) {
    // Joins the C callback and its userParam into one callable, then takes the same route as a C++
    // caller, through a second round of checks and the LyHooks hook. The options handle is first
    // validated there.
    return Ly::RegisterMessageHandler(hContext, pTicket, messageType, hOptions,
                                      AsyncDataCallbackAdapter{handler, userParam});
}

// A non-empty options handle is checked like any object handle before use,
// after the checks every call makes.
LY_RESULT Ly::RegisterMessageHandler(lyContext* hContext, int* pTicket, LY_MESSAGETYPE messageType, LY_HANDLE hOptions,
                                     const std::function<void(LY_CONSTHANDLE)>& handler) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pTicket, fn, "pTicket");
        CheckMessageTypeRange(messageType, fn);
        ValidateContextHandle(hContext, fn);
        if (hOptions != LY_EMPTY_HANDLE) ValidateInteractionObjectHandle(hOptions, fn, "hOptions");
        return LyHooks::RegisterMessageHandler(hContext, pTicket, messageType, hOptions, handler);
    });
}

// C and C++ registrations, and the query and event ones built on them, end here by default.
LY_RESULT Ly::RegisterMessageHandler_impl(lyContext* hContext, int* pTicket, LY_MESSAGETYPE messageType,
                                          LY_HANDLE hOptions, const std::function<void(LY_CONSTHANDLE)>& handler) {
    CheckNotOnCallbackThread();
    const auto layer = GetContext(hContext)->GetInteractionLayer();
    // Stays null when the caller gave no options.
    std::shared_ptr<IInteractionObject> options;
    // Shares ownership of the options object, so the caller may release its handle once the
    // registration returns.
    if (hOptions != LY_EMPTY_HANDLE) options = ObjectFromHandle(hOptions)->GetSharedPtr();
    *pTicket = layer->RegisterMessageHandler(messageType, options, handler, true);
    return LY_RESULT_OK;
}

LY_RESULT lyUnregisterMessageHandler(lyContext* hContext, int ticket) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentIsTicket(ticket, fn, "ticket");
        ValidateContextHandle(hContext, fn);
        return Hooks::UnregisterMessageHandler(hContext, ticket);
    });
}

LY_RESULT lyUnregisterMessageHandler_impl(lyContext* hContext, int ticket) {
    // Type 0 skips the type check, so this also removes handlers registered through the query and
    // event calls.
    return UnregisterMessageHandlerOfType(hContext, ticket, 0);
}

LY_RESULT lyRegisterQueryHandler(lyContext* hContext, int* pTicket, LY_ASYNCDATACALLBACK handler, void* userParam) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(handler, fn, "handler");
        CheckArgumentNotNull(pTicket, fn, "pTicket");
        ValidateContextHandle(hContext, fn);
        return Hooks::RegisterQueryHandler(hContext, pTicket, handler, userParam);
    });
}

LY_RESULT lyRegisterQueryHandler_impl(lyContext* hContext, int* pTicket, LY_ASYNCDATACALLBACK handler,
                                      void* userParam) {
    // The id goes into the bag as decimal text: in process 4120, "TargetProcessId" is the string
    // "4120", not a number.
    const std::string processId = std::to_string(Platform::CurrentProcessId());
    return RegisterWithOptions(hContext, pTicket, LY_MESSAGETYPE_QUERY, processId.c_str(), handler, userParam);
}

LY_RESULT lyUnregisterQueryHandler(lyContext* hContext, int ticket) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentIsTicket(ticket, fn, "ticket");
        ValidateContextHandle(hContext, fn);
        return Hooks::UnregisterQueryHandler(hContext, ticket);
    });
}

LY_RESULT lyUnregisterQueryHandler_impl(lyContext* hContext, int ticket) {
    // The type decides, not the call that registered the handler: a query handler added through
    // lyRegisterMessageHandler can be removed here as well.
    return UnregisterMessageHandlerOfType(hContext, ticket, LY_MESSAGETYPE_QUERY);
}

LY_RESULT lyRegisterEventHandler(lyContext* hContext, int* pTicket, LY_ASYNCDATACALLBACK handler, void* userParam) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(handler, fn, "handler");
        CheckArgumentNotNull(pTicket, fn, "pTicket");
        ValidateContextHandle(hContext, fn);
        return Hooks::RegisterEventHandler(hContext, pTicket, handler, userParam);
    });
}

LY_RESULT lyRegisterEventHandler_impl(lyContext* hContext, int* pTicket, LY_ASYNCDATACALLBACK handler,
                                      void* userParam) {
    // Unlike a query registration, this names no target process.
    return RegisterWithOptions(hContext, pTicket, LY_MESSAGETYPE_EVENT, nullptr, handler, userParam);
}

LY_RESULT lyUnregisterEventHandler(lyContext* hContext, int ticket) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentIsTicket(ticket, fn, "ticket");
        ValidateContextHandle(hContext, fn);
        return Hooks::UnregisterEventHandler(hContext, ticket);
    });
}

LY_RESULT lyUnregisterEventHandler_impl(lyContext* hContext, int ticket) {
    // A ticket of another type is left registered and can still be removed with
    // lyUnregisterMessageHandler.
    return UnregisterMessageHandlerOfType(hContext, ticket, LY_MESSAGETYPE_EVENT);
}
