// The connection family: state, state handlers, enable and disable.
#include "api/frame.h"
#include "api/hooks.h"
#include "api/validators.h"
#include "context/context.h"
#include "context/dispatch/callback_handler.h"
#include "environment/thread.h"

using namespace Lyra;

// The out pointer is checked first because the _impl writes through it without looking.
LY_RESULT lyGetConnectionState(const lyContext* hContext, LY_CONNECTIONSTATE* pConnectionState) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pConnectionState, fn, "pConnectionState");
        ValidateContextHandle(hContext, fn);
        return Hooks::GetConnectionState(hContext, pConnectionState);
    });
}

// Gives the state at the moment of the call, which may have changed by the time the caller reads
// it. There is no callback-thread check here, unlike registering and disabling, so a state handler
// is not refused when it asks.
LY_RESULT lyGetConnectionState_impl(const lyContext* hContext, LY_CONNECTIONSTATE* pConnectionState) {
    *pConnectionState = GetContext(hContext)->GetTransportLayer()->GetConnectionState();
    return LY_RESULT_OK;
}

// The handler must be checked for null here: the _impl wraps it in a lambda, and that makes a
// non-empty std::function even around a null pointer, which would then fail only when a state
// change calls it.
LY_RESULT lyRegisterConnectionStateChangedHandler(lyContext* hContext, int* pTicket,
                                                  LY_CONNECTIONSTATECHANGEDCALLBACK handler, void* userParam) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(handler, fn, "handler");
        CheckArgumentNotNull(pTicket, fn, "pTicket");
        ValidateContextHandle(hContext, fn);
        return Hooks::RegisterConnectionStateChangedHandler(hContext, pTicket, handler, userParam);
    });
}

// handler and userParam are captured by value because the lambda outlives this call. Whatever
// userParam points to must stay valid for as long as the handler can be called.
LY_RESULT lyRegisterConnectionStateChangedHandler_impl(lyContext* hContext, int* pTicket,
                                                       LY_CONNECTIONSTATECHANGEDCALLBACK handler, void* userParam) {
    return Ly::RegisterConnectionStateChangedHandler(
        hContext, pTicket, [handler, userParam](LY_CONNECTIONSTATE state) { handler(state, userParam); });
}

// C registrations pass through here as well, so their ticket pointer and context are checked
// twice.
LY_RESULT Ly::RegisterConnectionStateChangedHandler(lyContext* hContext, int* pTicket,
                                                    const std::function<void(LY_CONNECTIONSTATE)>& handler) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pTicket, fn, "pTicket");
        ValidateContextHandle(hContext, fn);
        return LyHooks::RegisterConnectionStateChangedHandler(hContext, pTicket, handler);
    });
}

LY_RESULT Ly::RegisterConnectionStateChangedHandler_impl(lyContext* hContext, int* pTicket,
                                                         const std::function<void(LY_CONNECTIONSTATE)>& handler) {
    // Comes before anything is touched: a refused call registers nothing and leaves *pTicket as it
    // was.
    CheckNotOnCallbackThread();
    const auto transport = GetContext(hContext)->GetTransportLayer();
    *pTicket = transport->RegisterConnectionStateChangedHandler(
        std::make_shared<CallbackHandler<void(LY_CONNECTIONSTATE)>>(handler, nullptr, true));
    return LY_RESULT_OK;
}

// Checks that the number can be a ticket at all, before the context is looked at.
LY_RESULT lyUnregisterConnectionStateChangedHandler(lyContext* hContext, int ticket) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentIsTicket(ticket, fn, "ticket");
        ValidateContextHandle(hContext, fn);
        return Hooks::UnregisterConnectionStateChangedHandler(hContext, ticket);
    });
}

LY_RESULT lyUnregisterConnectionStateChangedHandler_impl(lyContext* hContext, int ticket) {
    CheckNotOnCallbackThread();
    // No result is read back, so unless the transport throws, the caller gets LY_RESULT_OK even
    // for a ticket that matches no handler.
    GetContext(hContext)->GetTransportLayer()->UnregisterConnectionStateChangedHandler(ticket);
    return LY_RESULT_OK;
}

LY_RESULT lyEnableConnection(lyContext* hContext) {
    return Enter(__func__, [&](const char* fn) {
        ValidateContextHandle(hContext, fn);
        return Hooks::EnableConnection(hContext);
    });
}

LY_RESULT lyEnableConnection_impl(lyContext* hContext) {
    const auto context = GetContext(hContext);
    const auto transport = context->GetTransportLayer();
    // The connector is set before Start, so that the transport has it when it begins to connect.
    // It belongs to the context and is handed over anew on each enable.
    transport->SetConnector(context->GetConnector());
    transport->Start();
    return LY_RESULT_OK;
}

LY_RESULT lyDisableConnection(lyContext* hContext) {
    return Enter(__func__, [&](const char* fn) {
        ValidateContextHandle(hContext, fn);
        return Hooks::DisableConnection(hContext);
    });
}

// Disabling waits for the connection thread and the state handlers, which
// could be the calling thread itself: library threads are refused.
LY_RESULT lyDisableConnection_impl(lyContext* hContext) {
    CheckNotOnCallbackThread();
    // Stops the transport only; the context and its connector remain.
    GetContext(hContext)->GetTransportLayer()->Shutdown();
    return LY_RESULT_OK;
}
