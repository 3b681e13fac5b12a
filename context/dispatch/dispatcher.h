// A worker thread that takes the items posted to a store and hands each one
// to a handler, until it is stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>

#include "context/dispatch/queue_work_item_store.h"
#include "context/dispatch/work_item_store.h"
#include "environment/event.h"
#include "environment/thread.h"
#include "platform/platform.h"

namespace Lyra {

template <typename T>
class Dispatcher {
public:
    using Handler = std::function<void(const T&)>;
    using Store = IDispatcherWorkItemStore<T>;

    // Starts the worker, named for debuggers with name. Throws what
    // Thread::Create throws.
    Dispatcher(std::string name, Handler handler)
        : Dispatcher(std::move(name), std::make_shared<QueueWorkItemStore<T>>(), std::move(handler)) {}
    Dispatcher(std::string name, std::shared_ptr<Store> store, Handler handler)
        : state_(std::make_shared<State>(std::move(store), std::move(handler))) {
        worker_ = Thread::Create([state = state_, name = std::move(name)] { Run(*state, name); });
    }
    ~Dispatcher() { Stop(); }
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    bool IsRunning() const noexcept { return state_->running.load() != 0; }

    // Adds the item to the store and wakes the worker when the store can
    // hand out something new. Returns false, and the item stays the
    // caller's, once the dispatcher has stopped; an item posted before
    // that is delivered. What the store's key function throws goes on.
    bool Post(const T& item) {
        std::shared_lock lock(state_->postLock);
        if (state_->running.load() == 0) return false;
        if (state_->store->Add(item)) state_->wake.Set();
        return true;
    }

    // Delivers what the store hands out at this moment, then ends the
    // worker. Called from the worker itself (a handler that drops the last
    // reference to this dispatcher's owner), it delivers right here and
    // leaves the worker to end once that handler has returned, since a
    // thread cannot join itself. A second call does nothing.
    void Stop() {
        {
            // Exclusive, so no poster is between its check and its add.
            std::unique_lock lock(state_->postLock);
            if (state_->running.exchange(0) == 0) return;
        }
        if (workerState_ == state_.get()) {
            DispatchPending(*state_);
            state_->finished = true;
            return;
        }
        state_->wake.Set();
        worker_->Join();
    }

private:
    // Shared with the worker, which may outlive a dispatcher destroyed by
    // one of its own handlers.
    struct State {
        State(std::shared_ptr<Store> itemStore, Handler itemHandler)
            : store(std::move(itemStore)), handler(std::move(itemHandler)) {}

        std::atomic<int32_t> running{1};
        Event wake{true, false};
        std::shared_mutex postLock;
        const std::shared_ptr<Store> store;
        const Handler handler;
        // Set by a stop on the worker thread; only that thread reads it.
        bool finished = false;
    };

    static void Run(State& state, const std::string& name) {
        workerState_ = &state;
        SetThreadName(Platform::CurrentThreadId(), name);
        while (!state.finished) {
            state.wake.Wait();
            // Read before the drain: every post accepted before the stop is
            // in the store by then, so this drain is the last one needed.
            const bool stopping = state.running.load() == 0;
            DispatchPending(state);
            if (stopping) return;
        }
    }

    static void DispatchPending(State& state) {
        while (!state.finished) {
            // A fresh item each round: the last reference to whatever it
            // holds goes here, with no store lock held.
            T item{};
            if (!state.store->TryTake(item)) return;
            try {
                state.handler(item);
            } catch (...) {
                // A failing handler must not end the worker.
            }
        }
    }

    static inline thread_local const State* workerState_ = nullptr;

    std::shared_ptr<State> state_;
    std::shared_ptr<Thread> worker_;
};

}  // namespace Lyra
