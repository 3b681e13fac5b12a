// Callback registries: the shared ticket sequence, invocation between the
// thread hooks, and removal that waits for running calls without ever
// waiting for its own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "context/dispatch/call_gate.h"
#include "context/dispatch/callback_registry.h"
#include "environment/event.h"
#include "environment/thread_hooks.h"

using namespace Lyra;

namespace {

// The limit for waits that should succeed. It keeps a broken registry from hanging the test run,
// and a working one does not get near it.
constexpr uint32_t kPatienceMs = 5000;
// Long enough for a removal that wrongly returned early to have done so.
constexpr uint32_t kEarlyReturnMs = 50;

using IntRegistry = CallbackRegistry<void(int)>;

// A callback that blocks inside its call until released, and says when
// each call has entered.
struct BlockingCallback {
    // The callbacks made from this object point back to it, so it must outlive the calls that are
    // running. The tests set release and join the calling threads before it goes out of scope.
    std::atomic<int> entered{0};
    Event entry{true, false};
    Event release{false, false};

    std::function<void(int)> Callback() {
        return [this](int) {
            // Counted before the signal, so that a waiter woken by entry already finds the new
            // number.
            ++entered;
            entry.Set();
            release.Wait();
        };
    }
    // The count is read again after a wake-up, since the signal says that something entered but
    // not how many. The limit applies to a single wait, so waiting for several entries may take
    // longer in total.
    bool AwaitEntries(int count) {
        while (entered.load() < count) {
            if (!entry.Wait(kPatienceMs)) return false;
        }
        return true;
    }
};

}  // namespace

TEST(CallbackRegistry, TicketsStartAtOneAndOneSequenceServesEveryRegistryOfASignature) {
    CallbackRegistry<void(double)> fresh;  // no other test uses this signature
    EXPECT_EQ(fresh.Add([](double) {}), 1);
    // A second registry object continues with 2 where the first gave 1, so the sequence belongs to
    // the signature and not to the object.
    EXPECT_EQ(CallbackRegistry<void(double)>().Add([](double) {}), 2);

    MessageHandlerRegistry handlers;
    MessageHandlerRegistry requests;
    const int handlerTicket = handlers.Add([](const lyInteractionObject*) {});
    // Same registry type as handlers, hence the next number. An application can therefore tell a
    // handler's ticket from a request's id by the number alone.
    const int requestId = requests.Add([](const lyInteractionObject*) {});
    EXPECT_GT(handlerTicket, 0);
    EXPECT_EQ(requestId, handlerTicket + 1);
    // TakeTicket uses up a number without registering a handler, so the value it returns is the
    // one after requestId.
    EXPECT_EQ(MessageHandlerRegistry::TakeTicket(), requestId + 1);

    const int stateTicket = ConnectionStateHandlerRegistry().Add([](LY_CONNECTIONSTATE) {});
    EXPECT_GT(stateTicket, 0);
    EXPECT_EQ(ConnectionStateHandlerRegistry::TakeTicket(), stateTicket + 1) << "a sequence of its own";
}

TEST(CallbackRegistry, ListsFindsAndRemovesByTicket) {
    IntRegistry registry;
    const int first = registry.Add([](int) {});
    // The other form of Add takes a ready handler. The last constructor argument asks for the
    // thread hooks, which the form for bare callbacks leaves off.
    const int second = registry.Add(std::make_shared<IntRegistry::Handler>([](int) {}, nullptr, true));
    // Tickets are listed in the order of adding, and GetHandlers below follows the same order.
    EXPECT_EQ(registry.GetTickets(), (std::vector<int>{first, second}));
    ASSERT_EQ(registry.GetHandlers().size(), 2u);
    EXPECT_EQ(registry.GetHandlers()[1], registry.Find(second));
    EXPECT_FALSE(registry.Find(first)->attachThread) << "a bare callback runs without the hooks";

    EXPECT_TRUE(registry.Remove(first));
    // Removing a ticket that is gone, or 0, which is not given to a handler, returns false and
    // changes nothing else.
    EXPECT_FALSE(registry.Remove(first));
    EXPECT_EQ(registry.Find(first), nullptr);
    EXPECT_FALSE(registry.Remove(0));
    EXPECT_EQ(registry.GetTickets(), (std::vector<int>{second}));
}

TEST(CallbackRegistry, RemovedHandlerIsNotCalledEvenFromAWalkInProgress) {
    IntRegistry registry;
    std::vector<std::string> calls;
    const int first = registry.Add([&](int) { calls.push_back("first"); });
    registry.Add([&](int) { calls.push_back("second"); });
    // A copied list of shared pointers. It keeps the removed handler alive as an object, so Invoke
    // itself has to refuse the call; being off the registry's list is not enough.
    const auto walk = registry.GetHandlers();
    registry.Remove(first);
    for (const auto& handler : walk) handler->Invoke(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
}

TEST(CallbackRegistry, ThrowingCallbackDoesNotStopTheWalkNorHangItsRemoval) {
    IntRegistry registry;
    int reached = 0;
    const int throwing = registry.Add([](int) { throw std::runtime_error("callback failed"); });
    // An int is not a std::exception, so Invoke must catch more than the standard exception types
    // for the walk to reach the last callback.
    registry.Add([](int) { throw 7; });
    registry.Add(std::function<void(int)>());  // empty: fails like any callback
    registry.Add([&](int value) { reached = value; });
    for (const auto& handler : registry.GetHandlers()) handler->Invoke(5);
    EXPECT_EQ(reached, 5);
    // Removal waits for running calls. A call that ended by throwing must be counted as ended, or
    // this line would not return.
    EXPECT_TRUE(registry.Remove(throwing));
}

namespace {

std::vector<std::string> hookCalls;
// The address of hookCalls serves as the cookie. It is easy to recognise, so DetachHook can tell
// whether it got back what was stored here, and the recorded text shows which end went wrong.
void AttachHook(void** cookie) {
    hookCalls.push_back(*cookie == nullptr ? "attach" : "attach with a cookie");
    *cookie = &hookCalls;
}
void DetachHook(void* cookie) { hookCalls.push_back(cookie == &hookCalls ? "detach" : "detach without the cookie"); }

}  // namespace

// The hooks run when the handler asks for them and they are installed. The first two rows differ
// in the throw alone and expect the same three steps, so detach must also happen while an
// exception leaves the callback.
TEST(CallbackHandler, AttachedCallsRunBetweenTheThreadHooksAlsoWhenTheyThrow) {
    struct Case {
        bool attach;
        bool hooksInstalled;
        bool throws;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, true, false, {"attach", "callback", "detach"}},
        {true, true, true, {"attach", "callback", "detach"}},
        {false, true, false, {"callback"}},
        {true, false, false, {"callback"}},
    };
    for (const Case& c : cases) {
        hookCalls.clear();
        // The hooks are process-wide pointers. They are cleared after the loop because later tests
        // would otherwise run with them, and the check in the loop is non-fatal, so the clearing
        // is reached even when a row fails.
        ThreadAttachHook = c.hooksInstalled ? &AttachHook : nullptr;
        ThreadDetachHook = c.hooksInstalled ? &DetachHook : nullptr;
        // A handler can be used without a registry, which keeps tickets and removal out of this
        // test.
        CallbackHandler<void(int)> handler(
            [&c](int) {
                hookCalls.push_back("callback");
                if (c.throws) throw std::runtime_error("callback failed");
            },
            nullptr, c.attach);
        handler.Invoke(1);
        EXPECT_EQ(hookCalls, c.expected) << c.attach << c.hooksInstalled << c.throws;
    }
    ThreadAttachHook = nullptr;
    ThreadDetachHook = nullptr;
}

TEST(CallbackRegistry, RemovalWaitsForEveryRunningCallNotOnlyTheFirst) {
    IntRegistry registry;
    BlockingCallback first;
    BlockingCallback second;
    std::atomic<int> which{0};
    // The counter sends the first call to first and the second to second, so the two calls can be
    // let go one at a time.
    const int ticket = registry.Add([&](int) { (which++ == 0 ? first : second).Callback()(0); });
    // Held past the removal, so that Invoke can be tried once more at the end.
    const auto handler = registry.Find(ticket);
    std::thread callOne([&] { handler->Invoke(1); });
    ASSERT_TRUE(first.AwaitEntries(1));
    std::thread callTwo([&] { handler->Invoke(2); });
    // Both calls must be inside the callback before the removal starts; otherwise it could close
    // the handler to the second one and have just one call to wait for.
    ASSERT_TRUE(second.AwaitEntries(1));

    Event removed(false, false);
    std::thread remover([&] {
        registry.Remove(ticket);
        removed.Set();
    });
    // A slow machine can make this miss an early return but cannot make it fail wrongly, because a
    // correct removal does not set the event while a call is blocked.
    EXPECT_FALSE(removed.Wait(kEarlyReturnMs)) << "returned while two calls ran";
    first.release.Set();
    callOne.join();
    EXPECT_FALSE(removed.Wait(kEarlyReturnMs)) << "returned while the second call ran";
    second.release.Set();
    EXPECT_TRUE(removed.Wait(kPatienceMs));
    callTwo.join();
    remover.join();

    handler->Invoke(3);
    EXPECT_EQ(which.load(), 2) << "no call after the removal";
}

TEST(CallbackRegistry, HandlerRemovingItselfWaitsOnlyForOtherThreadsCalls) {
    IntRegistry registry;
    BlockingCallback other;
    // Declared before the callback that captures it by reference. Add has stored the number before
    // a thread invokes the handler, so the callback reads the final value.
    int ticket = 0;
    Event removed(false, false);
    ticket = registry.Add([&](int caller) {
        // Argument 1 marks the call that blocks on its own thread, and argument 2 the call that
        // removes the handler from within itself.
        if (caller == 1) {
            other.Callback()(caller);
            return;
        }
        EXPECT_TRUE(registry.Remove(ticket));
        removed.Set();
    });
    const auto handler = registry.Find(ticket);
    std::thread otherCall([&] { handler->Invoke(1); });
    ASSERT_TRUE(other.AwaitEntries(1));
    std::thread selfRemoval([&] { handler->Invoke(2); });
    EXPECT_FALSE(removed.Wait(kEarlyReturnMs)) << "did not wait for the other thread's call";
    other.release.Set();
    // The removal has to leave its own call out of the count. Waiting for it as well would be a
    // deadlock, as that call cannot end before the removal returns.
    EXPECT_TRUE(removed.Wait(kPatienceMs)) << "waited for its own call";
    otherCall.join();
    selfRemoval.join();
    EXPECT_EQ(registry.Find(ticket), nullptr);
}

// A call that the closed gate refuses, nested in one it admitted, is no
// call of the thread's own: the wait counts the admitted one only.
TEST(CallGate, AWaitInsideItsOwnCallCountsNoRefusedCall) {
    CallGate gate;
    const CallGate::Call admitted(gate);
    ASSERT_TRUE(admitted);
    gate.Close();
    const CallGate::Call refused(gate);
    EXPECT_FALSE(refused);
    // Returning is the proof here: the admitted call is still open on this very thread, so a wait
    // that counted it as somebody else's would block.
    gate.WaitForCalls();
}

TEST(CallbackRegistry, RunningCallMayUseTheRegistryWhileItsRemovalWaits) {
    IntRegistry registry;
    Event removalStarted(false, false);
    Event callDone(false, false);
    Event entered(false, false);
    const int ticket = registry.Add([&](int) {
        entered.Set();
        removalStarted.Wait();
        // The event is set just before Remove is called, so the pause gives the other thread time
        // to get into its wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(kEarlyReturnMs));
        registry.Add([](int) {});  // would wait on a lock the removal held
        callDone.Set();
    });
    // The init-capture looks the handler up on this thread, before the remover exists. A lookup
    // inside the new thread could come after the removal and find nothing.
    std::thread call([&, handler = registry.Find(ticket)] { handler->Invoke(0); });
    ASSERT_TRUE(entered.Wait(kPatienceMs));
    std::thread remover([&] {
        removalStarted.Set();
        registry.Remove(ticket);
    });
    EXPECT_TRUE(callDone.Wait(kPatienceMs));
    call.join();
    remover.join();
    // Two handlers were added and one was removed, so the one left is the handler added from
    // inside the running call.
    EXPECT_EQ(registry.GetTickets().size(), 1u);
}

TEST(CallbackRegistry, DetachStopsNewCallsAndLeavesTheWaitToTheCaller) {
    IntRegistry registry;
    BlockingCallback running;
    const int ticket = registry.Add(running.Callback());
    std::thread call([handler = registry.Find(ticket)] { handler->Invoke(0); });
    ASSERT_TRUE(running.AwaitEntries(1));

    // Detach takes the handler off the list and closes it to new calls but does not wait. The
    // caller gets the handler back and can wait on its gate later, for instance after giving up a
    // lock.
    const auto handler = registry.Detach(ticket);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(registry.Find(ticket), nullptr) << "detached at once, the call still running";
    EXPECT_EQ(registry.Detach(ticket), nullptr);
    // The handler refuses this call, so the count stays at 1. If it were admitted, this thread
    // would block in the callback.
    handler->Invoke(1);
    EXPECT_EQ(running.entered.load(), 1);

    // Must come before WaitForCalls. The running call belongs to another thread, so the wait would
    // otherwise have nothing to end it.
    running.release.Set();
    handler->gate.WaitForCalls();
    call.join();
}
