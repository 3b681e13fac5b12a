// A worker thread that takes the items posted to a store and hands each one
// to a handler, until it is stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
        if (state_->store->Add(item)) Wake(*state_);
        return true;
    }

    // Delivers what the store hands out at this moment, then ends the
    // worker. Called from the worker itself (a handler that drops the last
    // reference to this dispatcher's owner), it delivers right here and
    // leaves the worker to end once that handler has returned, and to the
    // environment to join, since a thread cannot join itself. A second call
    // does nothing.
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
            worker_->JoinLater();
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
        // Where the worker is (Watch); a poster reads it, and writes it only
        // to wake a worker that waits.
        std::atomic<uint8_t> watch{kBusy};
        // What a sleeping worker waits on; set once for each wake-up from
        // kSleeping, so a set never stays behind for a later sleep.
        Event wake{true, false};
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

    // The worker's watch. Busy, it takes every item in its current drain,
    // so a post costs nothing more. Looking, it has raised the watch before
    // its last look into the store and then spins on the watch: a poster
    // that finds it so turns it to kWoken, one compare-and-swap and no
    // lock. Only from kSleeping, where it waits on the event, does a poster
    // set the event. Each wake is one swap away from kLooking or
    // kSleeping, so exactly one poster, or the stop, wakes each wait.
    enum Watch : uint8_t { kBusy, kLooking, kSleeping, kWoken };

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

    // After a drain, whose last look into the store found nothing with the
    // watch raised: returns when woken.
    static void Sleep(State& state) {
        // Only a worker that really goes to sleep is idle; one that spins
        // is still about.
        if (state.running.load() != 0) {
            WaitForNext(
                state.gaps, [&] { return state.watch.load() == kLooking; },
                [&] {
                    uint8_t looking = kLooking;
                    // A poster that came meanwhile woke the worker already.
                    if (!state.watch.compare_exchange_strong(looking, kSleeping)) return;
                    TellIdle(state, true);
                    // The idle handler may have let go of the last reference
                    // to the dispatcher's owner, which stopped it from here:
                    // nobody would wake the worker again.
                    if (!state.finished) state.wake.Wait();
                    TellIdle(state, false);
                });
        }
        state.watch.store(kBusy);
    }

    // Wakes a worker that is looking or sleeping; a busy one looks into the
    // store again before it waits. The state outlives the call: a poster
    // holds the post lock and the stopping owner the state.
    static void Wake(State& state) {
        uint8_t seen = state.watch.load();
        while (seen == kLooking || seen == kSleeping) {
            if (state.watch.compare_exchange_weak(seen, kWoken)) {
                if (seen == kSleeping) state.wake.SetOwned();
                return;
            }
        }
    }

    static void DispatchPending(State& state) {
        while (!state.finished) {
            // A fresh item each round: the last reference to whatever it
            // holds goes here, with no store lock held.
            std::optional<T> item = TakeNext(state);
            if (!item) return;
            Dispatch(state, *item);
        }
    }

    // Moved out of what the store handed out, so that no empty item is
    // made for each one. The watch goes up before each look into the store:
    // a poster that added before it saw the worker busy and did not wake
    // it, and this look finds its item; one that adds after it wakes the
    // worker. A look that finds nothing leaves the watch up for the sleep,
    // so a worker that runs dry looks once, not twice.
    static std::optional<T> TakeNext(State& state) {
        if (state.taken.empty()) {
            state.watch.store(kLooking);
            if (!state.store->TryTakeAll(state.taken)) return std::nullopt;
            state.watch.store(kBusy);
        }
        std::optional<T> item(std::move(state.taken.front()));
        state.taken.pop_front();
        return item;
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
