// A worker thread that takes the items posted to a store and hands each one
// to a handler, until it is stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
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
#include "environment/thread_innermost.h"
#include "environment/thread_spin.h"
#include "platform/platform.h"

namespace Lyra {

template <typename T>
class Dispatcher {
public:
    using Handler = std::function<void(const T&)>;
    // Told on the worker, with true, before it sleeps and as it ends, and
    // with false as it wakes. Must not throw; may stop the dispatcher, as a
    // handler may.
    using IdleHandler = std::function<void(bool idle)>;
    using Store = IDispatcherWorkItemStore<T>;

    // Starts the worker, named for debuggers with name. Throws what
    // Thread::Create throws.
    Dispatcher(std::string name, Handler handler, IdleHandler idle = nullptr)
        : Dispatcher(std::move(name), std::make_shared<QueueWorkItemStore<T>>(), std::move(handler), std::move(idle)) {}
    Dispatcher(std::string name, std::shared_ptr<Store> store, Handler handler, IdleHandler idle = nullptr)
        : state_(std::make_shared<State>(std::move(store), std::move(handler), std::move(idle))) {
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
        // A worker that is awake takes the item in its current drain, so
        // only a sleeping one costs a wake-up.
        if (state_->store->Add(item) && state_->asleep.load()) Wake(*state_);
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
        if (const WorkerScope* const worker = WorkerScope::Innermost();
            worker != nullptr && worker->state == state_.get()) {
            DispatchPending(*state_);
            state_->finished = true;
            return;
        }
        Wake(*state_);
        worker_->Join();
    }

private:
    // Shared with the worker, which may outlive a dispatcher destroyed by
    // one of its own handlers.
    struct State {
        State(std::shared_ptr<Store> itemStore, Handler itemHandler, IdleHandler idleHandler)
            : store(std::move(itemStore)), handler(std::move(itemHandler)), idle(std::move(idleHandler)) {}

        std::atomic<int32_t> running{1};
        // Bumped for every wake-up, so a spinning worker sees it; a
        // sleeping one waits on the event, which keeps a set that came early.
        std::atomic<uint32_t> wakeups{0};
        Event wake{true, false};
        // Raised by the worker before its last look into the store, so a
        // poster that finds it down knows the worker will look again.
        std::atomic<bool> asleep{false};
        std::shared_mutex postLock;
        const std::shared_ptr<Store> store;
        const Handler handler;
        const IdleHandler idle;
        // Set by a stop on the worker thread; only that thread reads it.
        bool finished = false;
        // How long the worker waited for its items lately; its own.
        IdleGaps gaps;
        // Taken from the store and not yet handed on; only the worker
        // touches them, and a stop from a handler delivers them first.
        std::deque<T> taken;
    };

    // Around the worker's run: a stop on it cannot join it.
    struct WorkerScope : ThreadInnermost<WorkerScope> {
        explicit WorkerScope(const State* runState) noexcept : state(runState) {}
        const State* const state;
    };

    static void Run(State& state, const std::string& name) {
        const WorkerScope worker(&state);
        SetThreadName(Platform::CurrentThreadId(), name);
        while (!state.finished) {
            // Read before the drain: every post accepted before the stop is
            // in the store by then, so this drain is the last one needed.
            const bool stopping = state.running.load() == 0;
            DispatchPending(state);
            if (stopping) break;
            Sleep(state);
        }
        TellIdle(state, true);
    }

    static void TellIdle(State& state, bool idle) noexcept {
        if (state.idle) state.idle(idle);
    }

    // Returns when woken, or at once with the item that came in while the
    // worker was on its way down.
    static void Sleep(State& state) {
        const uint32_t seen = state.wakeups.load();
        state.asleep.store(true);
        // A poster that added before the flag went up saw the worker awake
        // and did not wake it; this look finds its item.
        T item{};
        const bool taken = TakeNext(state, item);
        // Only a worker that really goes to sleep is idle; one that spins
        // is still about.
        if (!taken && state.running.load() != 0) {
            WaitForNext(
                state.gaps, [&] { return state.wakeups.load() == seen; },
                [&] {
                    TellIdle(state, true);
                    // The idle handler may have let go of the last reference
                    // to the dispatcher's owner, which stopped it from here:
                    // nobody would wake the worker again.
                    if (!state.finished) state.wake.Wait();
                    TellIdle(state, false);
                });
        }
        state.asleep.store(false);
        if (taken) Dispatch(state, item);
    }

    // A set that finds the worker spinning stays on the event, which costs
    // the worker one more empty round later, never a lost wake-up. The
    // state outlives the call: a poster holds the post lock and the
    // stopping owner the state.
    static void Wake(State& state) {
        state.wakeups.fetch_add(1);
        state.wake.SetOwned();
    }

    static void DispatchPending(State& state) {
        while (!state.finished) {
            // A fresh item each round: the last reference to whatever it
            // holds goes here, with no store lock held.
            T item{};
            if (!TakeNext(state, item)) return;
            Dispatch(state, item);
        }
    }

    static bool TakeNext(State& state, T& item) {
        if (state.taken.empty() && !state.store->TryTakeAll(state.taken)) return false;
        item = std::move(state.taken.front());
        state.taken.pop_front();
        return true;
    }

    static void Dispatch(State& state, const T& item) {
        try {
            state.handler(item);
        } catch (...) {
            // A failing handler must not end the worker.
        }
    }

    std::shared_ptr<State> state_;
    std::shared_ptr<Thread> worker_;
};

}  // namespace Lyra
