// One registered callback: never called once removed, and removable only
// after its running calls have returned.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "context/dispatch/call_gate.h"
#include "environment/thread_hooks.h"

namespace Lyra {

class IInteractionObject;

template <typename F>
struct CallbackHandler {
    CallbackHandler(std::function<F> handlerCallback, std::shared_ptr<IInteractionObject> handlerOptions, bool attach)
        : callback(std::move(handlerCallback)), options(std::move(handlerOptions)), attachThread(attach) {}

    // Calls the callback once, unless the handler has been removed. What
    // the callback throws is swallowed without a trace.
    template <typename... Args>
    void Invoke(Args&&... arguments) {
        try {
            CallGate::Call call(gate);
            if (!call) return;
            if (attachThread) {
                ThreadHookScope hooks;
                callback(std::forward<Args>(arguments)...);
            } else {
                callback(std::forward<Args>(arguments)...);
            }
        } catch (...) {
        }
    }

    const std::function<F> callback;
    // The options bag given at registration; may be null.
    const std::shared_ptr<IInteractionObject> options;
    // Whether each call runs between the thread attach and detach hooks.
    const bool attachThread;
    // Closed on removal; waited on for the calls still running.
    CallGate gate;
};

}  // namespace Lyra
