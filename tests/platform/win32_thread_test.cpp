// Win32 backend: naming a thread raises the debuggers' exception. Without a
// debugger it must end neither the process nor anyone else's exceptions.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "environment/event.h"
#include "platform/platform.h"
#include "tests/support/win32_thread_notifications.h"

namespace {

// A thread that names itself over and over until stopped.
struct NamingThread {
    uint32_t id = 0;
    Lyra::Platform::ThreadHandle handle = Lyra::Platform::ThreadHandle::None;
    std::atomic<bool> stop{false};
    std::atomic<int> namings{0};
    Lyra::Event done;
};

void NameSelfUntilStopped(void* argument) {
    // The thread's own reference: it still touches the event when its
    // waiter has already woken and let go of the object.
    const std::unique_ptr<std::shared_ptr<NamingThread>> reference(
        static_cast<std::shared_ptr<NamingThread>*>(argument));
    NamingThread& thread = **reference;
    const uint32_t self = Lyra::Platform::CurrentThreadId();
    while (!thread.stop) {
        Lyra::Platform::SetThreadName(self, "Publisher 1");
        ++thread.namings;
    }
    thread.done.Set();
}

std::shared_ptr<NamingThread> StartNamingThread() {
    auto thread = std::make_shared<NamingThread>();
    auto reference = std::make_unique<std::shared_ptr<NamingThread>>(thread);
    const Lyra::Platform::StartedThread started = Lyra::Platform::StartThread(&NameSelfUntilStopped, reference.get());
    thread->id = started.id;
    thread->handle = started.handle;
    if (thread->id != 0) reference.release();
    return thread;
}

void StopAndWait(NamingThread& thread) {
    thread.stop = true;
    EXPECT_TRUE(thread.done.Wait(5000));
    EXPECT_TRUE(Lyra::Platform::ThreadHasEnded(thread.handle, true));
    Lyra::Platform::CloseThreadHandle(thread.handle);
}

// Whether the loader lock was held in each thread's start and end
// notifications, and in its procedure, by thread id.
struct LoaderLockSeen {
    bool inStart = false;
    bool inProcedure = true;
    bool inEnd = false;
    bool ended = false;
};
std::mutex g_loaderLockMutex;
std::map<uint32_t, LoaderLockSeen> g_loaderLockSeen;

void NoteLoaderLock(LyraTest::ThreadNotification notification) {
    const bool held = Lyra::Platform::HoldsLoaderLock();
    std::lock_guard lock(g_loaderLockMutex);
    LoaderLockSeen& seen = g_loaderLockSeen[Lyra::Platform::CurrentThreadId()];
    if (notification == LyraTest::ThreadNotification::Start) {
        seen.inStart = held;
    } else {
        seen.inEnd = held;
        seen.ended = true;
    }
}

void NoteLoaderLockInProcedure(void*) {
    const bool held = Lyra::Platform::HoldsLoaderLock();
    std::lock_guard lock(g_loaderLockMutex);
    g_loaderLockSeen[Lyra::Platform::CurrentThreadId()].inProcedure = held;
}

std::atomic<int> g_namingExceptionsSeen{0};

LONG CALLBACK CountNamingExceptions(EXCEPTION_POINTERS* pointers) {
    if (pointers->ExceptionRecord->ExceptionCode == 0x406D1388) ++g_namingExceptionsSeen;
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

// Wine forgives an unhandled naming exception, Windows ends the process:
// what shows the library's own handler here is that the application's
// handlers never get to see the exception.
TEST(Win32ThreadName, ContinuedBeforeTheApplicationsHandlersSeeIt) {
    PVOID applicationHandler = AddVectoredExceptionHandler(1, &CountNamingExceptions);
    ASSERT_NE(applicationHandler, nullptr);
    Lyra::Platform::SetThreadName(Lyra::Platform::CurrentThreadId(), "Connection Thread");
    RemoveVectoredExceptionHandler(applicationHandler);
    EXPECT_EQ(g_namingExceptionsSeen.load(), 0);
}

TEST(Win32ThreadName, EveryKindOfTargetReturns) {
    const auto other = StartNamingThread();
    ASSERT_NE(other->id, 0u);

    Lyra::Platform::SetThreadName(Lyra::Platform::CurrentThreadId(), "Connection Thread");
    Lyra::Platform::SetThreadName(other->id, "Ordered Message Dispatcher");
    Lyra::Platform::SetThreadName(0xFFFFFFFFu, "the calling thread");
    Lyra::Platform::SetThreadName(0, "no such thread");
    Lyra::Platform::SetThreadName(other->id, "");
    Lyra::Platform::SetThreadName(other->id, nullptr);
    StopAndWait(*other);
}

// The naming exception's handler is process-wide while it is installed; C++
// exceptions thrown meanwhile on other threads must still reach their catch.
TEST(Win32ThreadName, ConcurrentNamingLeavesCppExceptionsAlone) {
    std::vector<std::shared_ptr<NamingThread>> threads;
    for (int i = 0; i < 3; ++i) {
        threads.push_back(StartNamingThread());
        ASSERT_NE(threads.back()->id, 0u);
    }
    const auto namingsOf = [&threads] {
        std::vector<int> namings;
        for (const auto& thread : threads) namings.push_back(thread->namings.load());
        return namings;
    };
    const auto everyoneNamedSince = [&](const std::vector<int>& start, int count) {
        const auto now = namingsOf();
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] < start[i] + count) return false;
        return true;
    };
    const std::vector<int> start = namingsOf();

    // Throws until every thread has named itself many times meanwhile.
    int thrown = 0, caught = 0;
    const double deadline = Lyra::Platform::PerformanceCounterMilliseconds() + 10000;
    while (!everyoneNamedSince(start, 500) && Lyra::Platform::PerformanceCounterMilliseconds() < deadline) {
        try {
            ++thrown;
            throw std::runtime_error(std::to_string(thrown));
        } catch (const std::runtime_error& exception) {
            if (exception.what() == std::to_string(thrown)) ++caught;
        }
    }
    EXPECT_TRUE(everyoneNamedSince(start, 500)) << "the naming threads did not run";
    EXPECT_EQ(caught, thrown);
    for (const auto& thread : threads) StopAndWait(*thread);
}

// The library does not wait for its threads to end where that could never
// return; what tells it so must see the lock exactly where the loader holds
// it.
TEST(Win32LoaderLock, HeldInAThreadsNotificationsAndNowhereElse) {
    EXPECT_FALSE(Lyra::Platform::HoldsLoaderLock());
    LyraTest::SetThreadNotificationHook(&NoteLoaderLock);
    const Lyra::Platform::StartedThread thread = Lyra::Platform::StartThread(&NoteLoaderLockInProcedure, nullptr);
    ASSERT_NE(thread.id, 0u);
    EXPECT_TRUE(Lyra::Platform::ThreadHasEnded(thread.handle, true));
    Lyra::Platform::CloseThreadHandle(thread.handle);
    LyraTest::SetThreadNotificationHook(nullptr);

    std::lock_guard lock(g_loaderLockMutex);
    const LoaderLockSeen seen = g_loaderLockSeen[thread.id];
    ASSERT_TRUE(seen.ended) << "the thread ended before its end notification";
    EXPECT_TRUE(seen.inStart);
    EXPECT_FALSE(seen.inProcedure);
    EXPECT_TRUE(seen.inEnd);
}
