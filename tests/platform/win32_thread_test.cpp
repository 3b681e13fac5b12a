// Win32 backend: naming a thread raises the debuggers' exception. Without a
// debugger it must end neither the process nor anyone else's exceptions.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "environment/event.h"
#include "platform/platform.h"

namespace {

// A thread that names itself over and over until stopped.
struct NamingThread {
    uint32_t id = 0;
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
    thread->id = Lyra::Platform::StartThread(&NameSelfUntilStopped, reference.get());
    if (thread->id != 0) reference.release();
    return thread;
}

void StopAndWait(NamingThread& thread) {
    thread.stop = true;
    EXPECT_TRUE(thread.done.Wait(5000));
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
