// Windows: the library loaded and unloaded at run time, as a plugin host
// does. Once lyUninitializeLyra has returned, no thread of the library may
// still run its code, or unloading it next would pull that code away under
// the thread. This program does not link the library, so FreeLibrary really
// unloads it.
#include <gtest/gtest.h>
#include <process.h>
#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include "lyra/client.h"
#include "tests/support/win32_thread_notifications.h"

using LyraTest::ThreadNotification;

namespace {

constexpr const char* kLibrary = LYRA_CLIENT_DLL;

// How long the first library thread to end is held on its way out. Long
// enough for a library that does not wait for its threads to have returned
// from lyUninitializeLyra by then; a library that waits only takes this
// long to uninitialise.
constexpr DWORD kHoldMilliseconds = 2000;

// The library's entry points, looked up by name in the loaded module.
struct Library {
    HMODULE module = nullptr;
    lyInitializeLyraHook initialize = nullptr;
    lyCreateContextHook createContext = nullptr;
    lyReleaseContextHook releaseContext = nullptr;
    lyUninitializeLyraHook uninitialize = nullptr;

    bool Load() {
        module = LoadLibraryA(kLibrary);
        if (module == nullptr) return false;
        initialize = reinterpret_cast<lyInitializeLyraHook>(GetProcAddress(module, "lyInitializeLyra"));
        createContext = reinterpret_cast<lyCreateContextHook>(GetProcAddress(module, "lyCreateContext"));
        releaseContext = reinterpret_cast<lyReleaseContextHook>(GetProcAddress(module, "lyReleaseContext"));
        uninitialize = reinterpret_cast<lyUninitializeLyraHook>(GetProcAddress(module, "lyUninitializeLyra"));
        return initialize && createContext && releaseContext && uninitialize;
    }
};

// Whether the calling thread's procedure is the C runtime's thread start,
// as it is for the threads of the library (started with _beginthread) and
// for none of this program's own (GoogleTest starts one now and then).
bool IsStartedByTheRuntime() {
    using QueryThread = LONG(WINAPI*)(HANDLE thread, int what, void* value, ULONG size, ULONG* written);
    constexpr int kThreadStartAddress = 9;  // ThreadQuerySetWin32StartAddress
    static const auto query =
        reinterpret_cast<QueryThread>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread"));
    void* start = nullptr;
    if (query == nullptr || query(GetCurrentThread(), kThreadStartAddress, &start, sizeof(start), nullptr) != 0) {
        return false;
    }
    HMODULE startModule = nullptr;
    HMODULE runtime = nullptr;
    const DWORD byAddress = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    return GetModuleHandleExA(byAddress, static_cast<LPCSTR>(start), &startModule) &&
           GetModuleHandleExA(byAddress, reinterpret_cast<LPCSTR>(&_beginthread), &runtime) && startModule == runtime;
}

// The library's threads: those the runtime starts while a context lives,
// followed to their end.
class LibraryThreads {
public:
    static LibraryThreads& Instance() {
        static LibraryThreads threads;
        return threads;
    }

    // The phases of one context's life; a new thread announces itself when
    // it first runs, which may be as late as the end.
    void Initialised() {
        std::lock_guard lock(mutex_);
        ResetEvent(uninitialised_);
        watching_ = true;
        released_ = false;
    }
    void Released() {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    void Uninitialised() {
        std::lock_guard lock(mutex_);
        SetEvent(uninitialised_);
        watching_ = false;
    }

    int Started() const {
        std::lock_guard lock(mutex_);
        return started_;
    }
    bool Held() const {
        std::lock_guard lock(mutex_);
        return held_;
    }
    int EndedAfterUninitialise() const {
        std::lock_guard lock(mutex_);
        return endedAfterUninitialise_;
    }
    // Until every library thread has been through its end notification.
    void WaitUntilAllEnded() {
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [this] { return running_.empty(); });
    }

    static void OnNotification(ThreadNotification notification) { Instance().Note(notification); }

private:
    LibraryThreads() : uninitialised_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

    void Note(ThreadNotification notification) {
        const DWORD self = GetCurrentThreadId();
        std::unique_lock lock(mutex_);
        if (notification == ThreadNotification::Start) {
            if (watching_ && IsStartedByTheRuntime() && running_.insert(self).second) ++started_;
            return;
        }
        if (running_.count(self) == 0) return;
        // Once, a thread that ends after the release has returned is held
        // on its way out: a library that does not wait for it returns from
        // lyUninitializeLyra meanwhile. Every thread has started by then,
        // so the loader lock that this thread holds keeps only the other
        // ending threads waiting.
        if (released_ && !held_) {
            held_ = true;
            lock.unlock();
            WaitForSingleObject(uninitialised_, kHoldMilliseconds);
            lock.lock();
        }
        if (WaitForSingleObject(uninitialised_, 0) == WAIT_OBJECT_0) ++endedAfterUninitialise_;
        running_.erase(self);
        ended_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable ended_;
    bool watching_ = false;
    bool released_ = false;
    bool held_ = false;
    std::set<DWORD> running_;
    int started_ = 0;
    int endedAfterUninitialise_ = 0;
    const HANDLE uninitialised_;
};

class LibraryUnload : public ::testing::Test {
protected:
    void SetUp() override { LyraTest::SetThreadNotificationHook(&LibraryThreads::OnNotification); }
    void TearDown() override { LyraTest::SetThreadNotificationHook(nullptr); }

    LibraryThreads& threads = LibraryThreads::Instance();
};

}  // namespace

// Each round loads the library afresh, makes a context and lets go of
// everything again, as a host that loads a plugin again and again does.
TEST_F(LibraryUnload, EveryLibraryThreadHasEndedWhenUninitialiseReturns) {
    for (int round = 0; round < 20; ++round) {
        Library library;
        ASSERT_TRUE(library.Load()) << kLibrary;
        ASSERT_EQ(library.initialize(LY_LYRACOMPONENTOVERRIDEFLAGS_NONE, nullptr, nullptr, nullptr, nullptr),
                  LY_RESULT_OK);
        threads.Initialised();
        lyContext* context = LY_EMPTY_HANDLE;
        const LY_RESULT created = library.createContext(&context, LY_FALSE);
        const LY_RESULT released = created == LY_RESULT_OK ? library.releaseContext(&context) : created;
        threads.Released();
        const LY_RESULT uninitialised = library.uninitialize();
        threads.Uninitialised();
        ASSERT_EQ(created, LY_RESULT_OK);
        ASSERT_EQ(released, LY_RESULT_OK);
        ASSERT_EQ(uninitialised, LY_RESULT_OK);

        ASSERT_TRUE(FreeLibrary(library.module));
        ASSERT_EQ(GetModuleHandleA(kLibrary), nullptr) << "the library stayed loaded, round " << round;
    }
    EXPECT_GT(threads.Started(), 0);
    EXPECT_EQ(threads.EndedAfterUninitialise(), 0)
        << "of " << threads.Started() << " library threads, one held: " << threads.Held();
    threads.WaitUntilAllEnded();
}
