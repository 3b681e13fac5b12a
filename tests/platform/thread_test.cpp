// The platform's thread start and thread ids.
#include <gtest/gtest.h>

#include <atomic>

#include "environment/event.h"
#include "platform/platform.h"

namespace {

// Starts a thread that stores its own id in a Probe on the test's stack, then compares that id
// with the one StartThread returned.
struct Probe {
    std::atomic<uint32_t> seenId{0};
    Lyra::Event done;
};

void RecordOwnId(void* argument) {
    auto* probe = static_cast<Probe*>(argument);
    probe->seenId = Lyra::Platform::CurrentThreadId();
    // Set last, so that a waiter that wakes finds seenId already written.
    probe->done.Set();
}

}  // namespace

TEST(PlatformThread, StartedThreadRunsWithTheReturnedIdAndEnds) {
    Probe probe;
    const Lyra::Platform::StartedThread thread = Lyra::Platform::StartThread(&RecordOwnId, &probe);
    ASSERT_NE(thread.id, 0u);
    ASSERT_TRUE(probe.done.Wait(5000));
    EXPECT_EQ(probe.seenId.load(), thread.id) << "the id is known to the creator before the thread runs far";
    EXPECT_NE(thread.id, Lyra::Platform::CurrentThreadId());
    EXPECT_TRUE(Lyra::Platform::ThreadHasEnded(thread.handle, true));
    EXPECT_TRUE(Lyra::Platform::ThreadHasEnded(thread.handle, false)) << "ended stays ended";
    Lyra::Platform::CloseThreadHandle(thread.handle);
    EXPECT_FALSE(Lyra::Platform::HoldsLoaderLock());
}
