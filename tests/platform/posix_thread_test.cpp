// POSIX backend: thread names as Linux shows them, and a thread that cannot
// be created.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <string>

#include "api/common/exceptions.h"
#include "environment/event.h"
#include "environment/thread.h"
#include "lyra/client.h"
#include "platform/platform.h"

// The test binary links with --wrap=pthread_create, so the library's thread
// start comes through here and can be made to fail.
std::atomic<bool> g_failThreadCreation{false};

// With --wrap the linker sends calls of pthread_create to the __wrap_ function and resolves the
// __real_ name to the genuine one. Both need C linkage, or their mangled names would not match.
extern "C" int __real_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
extern "C" int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                                     void* argument) {
    // pthread_create reports failure through its return value, not through errno.
    if (g_failThreadCreation) return EAGAIN;
    return __real_pthread_create(thread, attributes, start, argument);
}

namespace {

// Reads the name from the kernel's entry for the thread, without its newline. The entry exists
// only while the thread lives.
std::string ShownName(uint32_t threadId) {
    std::ifstream comm("/proc/self/task/" + std::to_string(threadId) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// A thread that names itself, then stays alive until released.
struct NamedThread {
    explicit NamedThread(std::string name) : ownName(std::move(name)) {}

    std::string ownName;
    Lyra::Event named;
    Lyra::Event release;
    Lyra::Event done;
};

// `named` is set after the name, so whoever has waited for it can read the name. The wait on
// `release` then keeps the thread alive.
void NameSelfAndWait(void* argument) {
    auto* thread = static_cast<NamedThread*>(argument);
    Lyra::Platform::SetThreadName(Lyra::Platform::CurrentThreadId(), thread->ownName.c_str());
    thread->named.Set();
    thread->release.Wait();
    thread->done.Set();
}

// The flag is global: while an object of this class lives, every thread start that passes through
// the wrapper fails, so its scope is kept small.
class ScopedThreadCreationFailure {
public:
    ScopedThreadCreationFailure() { g_failThreadCreation = true; }
    ~ScopedThreadCreationFailure() { g_failThreadCreation = false; }
};

}  // namespace

// Linux keeps 16 bytes with the terminating null, so the 17 letters of "Connection Thread" lose
// their last two.
TEST(PosixThreadName, SetOnItselfAndFromAnotherThreadCutTo15Bytes) {
    NamedThread thread("Connection Thread");
    const uint32_t id = Lyra::Platform::StartThread(&NameSelfAndWait, &thread).id;
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(thread.named.Wait(5000));
    EXPECT_EQ(ShownName(id), "Connection Thre");

    const struct {
        const char* given;
        const char* shown;
    } cases[] = {{"Publisher 1", "Publisher 1"}, {"Ordered Message Dispatcher", "Ordered Message"}, {"", ""}};
    for (const auto& c : cases) {
        Lyra::Platform::SetThreadName(id, c.given);
        EXPECT_EQ(ShownName(id), c.shown) << c.given;
    }
    // Neither call has a result to check; the test only needs them to return.
    Lyra::Platform::SetThreadName(id, nullptr);
    Lyra::Platform::SetThreadName(0, "no such thread");

    // The thread works on a local of this test, so it must be let go and waited for before the
    // test returns.
    thread.release.Set();
    ASSERT_TRUE(thread.done.Wait(5000));
}

TEST(PosixThreadStart, FailedCreationReturnsZeroAndNeverRuns) {
    NamedThread thread("never");
    {
        ScopedThreadCreationFailure failure;
        EXPECT_EQ(Lyra::Platform::StartThread(&NameSelfAndWait, &thread).id, 0u);
    }
    // NameSelfAndWait would set this event early on, so a wait that runs out shows it did not run.
    EXPECT_FALSE(thread.named.Wait(50));
}

TEST(PosixThreadStart, BuiltinModelRaisesWhenNoThreadStarts) {
    ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_NONE, nullptr, nullptr, nullptr, nullptr), LY_RESULT_OK);
    std::atomic<bool> ran{false};
    {
        // Starts after the initialization and ends before the uninitialization, so only the
        // creation below is made to fail.
        ScopedThreadCreationFailure failure;
        try {
            Lyra::Thread::Create([&ran] { ran = true; });
            ADD_FAILURE() << "no exception";
        } catch (const APIException& exception) {
            EXPECT_EQ(exception.GetResult(), LY_RESULT_UNKNOWNERROR);
        }
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
}
