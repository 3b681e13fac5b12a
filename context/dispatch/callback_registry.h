// A table of handlers keyed by tickets. Every registry of one callback
// signature draws its tickets from one process-wide sequence that starts at
// 1, so message-handler tickets and request ids never collide.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "context/dispatch/callback_handler.h"
#include "lyra/client.h"

namespace Lyra {

template <typename F>
class CallbackRegistry {
public:
    using Handler = CallbackHandler<F>;

    // The next ticket of this signature's sequence; never 0.
    static int TakeTicket() noexcept { return nextTicket_.fetch_add(1); }

    int Add(std::shared_ptr<Handler> handler) {
        std::lock_guard lock(mutex_);
        const int ticket = TakeTicket();
        handlers_.emplace(ticket, std::move(handler));
        return ticket;
    }
    // A bare callback: no options, no thread hooks.
    int Add(std::function<F> callback) { return Add(std::make_shared<Handler>(std::move(callback), nullptr, false)); }

    // Takes the handler out so that no new call of it starts, without
    // waiting for the running ones. A caller that holds a lock a running
    // call may need waits with the handler's gate after releasing it.
    std::shared_ptr<Handler> Detach(int ticket) {
        std::lock_guard lock(mutex_);
        const auto found = handlers_.find(ticket);
        if (found == handlers_.end()) return nullptr;
        std::shared_ptr<Handler> handler = std::move(found->second);
        handlers_.erase(found);
        handler->gate.Close();
        return handler;
    }

    // Returns false for an unknown ticket. Otherwise returns once no call
    // of the handler runs on another thread; the wait holds no lock, so a
    // running call may use this registry, and a handler may remove itself.
    bool Remove(int ticket) {
        const std::shared_ptr<Handler> handler = Detach(ticket);
        if (!handler) return false;
        handler->gate.WaitForCalls();
        return true;
    }

    std::shared_ptr<Handler> Find(int ticket) const {
        std::lock_guard lock(mutex_);
        const auto found = handlers_.find(ticket);
        return found == handlers_.end() ? nullptr : found->second;
    }

    // In ascending ticket order; a copy to walk with no lock held.
    std::vector<std::shared_ptr<Handler>> GetHandlers() const {
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<Handler>> handlers;
        handlers.reserve(handlers_.size());
        for (const auto& entry : handlers_) handlers.push_back(entry.second);
        return handlers;
    }

    std::vector<int> GetTickets() const {
        std::lock_guard lock(mutex_);
        std::vector<int> tickets;
        tickets.reserve(handlers_.size());
        for (const auto& entry : handlers_) tickets.push_back(entry.first);
        return tickets;
    }

private:
    static inline std::atomic<int32_t> nextTicket_{1};

    mutable std::mutex mutex_;
    std::map<int, std::shared_ptr<Handler>> handlers_;
};

// Message handlers and pending requests share this one sequence.
using MessageHandlerRegistry = CallbackRegistry<void(const lyInteractionObject*)>;
using ConnectionStateHandlerRegistry = CallbackRegistry<void(LY_CONNECTIONSTATE)>;

}  // namespace Lyra
