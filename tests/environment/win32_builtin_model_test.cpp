// Windows: the built-in threading model's end, where it waits for its
// threads to have left the library's code, and where it must not.
#include <gtest/gtest.h>

#include <atomic>

#include "environment/builtin_threading_model.h"
#include "environment/event.h"
#include "platform/platform.h"
#include "tests/support/win32_thread_notifications.h"

namespace {

// A model thread held in its body until told to return.
struct HeldBody {
    Lyra::Event running{false, false};
    Lyra::Event release{false, false};
};

void RunHeldBody(void* argument) {
    auto* body = static_cast<HeldBody*>(argument);
    body->running.Set();
    body->release.Wait();
}

// What a thread's start notification does once armed, holding the loader
// lock: lets the model's thread return from its body, waits until it has,
// and destroys the model while that thread still has to end, which it
// cannot before the lock is let go of.
struct DestroyUnderTheLoaderLock {
    LY_THREADINGMODEL model{};
    uint32_t thread = 0;
    HeldBody* body = nullptr;
    std::atomic<bool> armed{false};
    Lyra::Event destroyed{false, false};
};
DestroyUnderTheLoaderLock g_underTheLock;

void DestroyOnceArmed(LyraTest::ThreadNotification notification) {
    if (notification != LyraTest::ThreadNotification::Start || !g_underTheLock.armed.exchange(false)) return;
    g_underTheLock.body->release.Set();
    g_underTheLock.model.JoinThreadCallback(g_underTheLock.thread, g_underTheLock.model.UserParam);
    g_underTheLock.model.DestroyThreadingModelCallback(g_underTheLock.model.UserParam);
    g_underTheLock.destroyed.Set();
}

void ReturnAtOnce(void*) {}

}  // namespace

// An application that uninitialises the library from a DLL's entry point
// gets no wait that could never return.
TEST(Win32BuiltinModelEnd, UnderTheLoaderLockWaitsForNoThread) {
    Lyra::InstallBuiltinThreadingModel(&g_underTheLock.model);
    HeldBody body;
    g_underTheLock.body = &body;
    g_underTheLock.thread =
        g_underTheLock.model.CreateThreadCallback(&RunHeldBody, &body, g_underTheLock.model.UserParam);
    ASSERT_TRUE(body.running.Wait(5000));

    LyraTest::SetThreadNotificationHook(&DestroyOnceArmed);
    g_underTheLock.armed = true;
    const Lyra::Platform::StartedThread other = Lyra::Platform::StartThread(&ReturnAtOnce, nullptr);
    ASSERT_NE(other.id, 0u);
    EXPECT_TRUE(Lyra::Platform::ThreadHasEnded(other.handle, true));
    Lyra::Platform::CloseThreadHandle(other.handle);
    LyraTest::SetThreadNotificationHook(nullptr);
    EXPECT_TRUE(g_underTheLock.destroyed.Wait(0));
}
