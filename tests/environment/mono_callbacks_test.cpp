// Mono callbacks with stand-in runtime modules: the hooks attach library
// threads only, and install all or nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "environment/thread.h"
#include "environment/thread_hooks.h"
#include "lyra/client.h"

extern "C" {
void MonoStubSetDomain(uintptr_t domain);
void MonoStubNote(const char* event);
void MonoStubTakeRecord(char* buffer, size_t size);
void MonoStubWithoutDetachTakeRecord(char* buffer, size_t size);
}

namespace {

std::string TakeRecord() {
    char buffer[512];
    MonoStubTakeRecord(buffer, sizeof buffer);
    return buffer;
}

class MonoCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override {
        const LY_LOGGINGMODEL model{LY_LOGTARGET_CALLBACK,
                                    [](LY_LOGLEVEL, const char*, const char* message, void*) { MonoStubNote(message); },
                                    nullptr, nullptr};
        ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL, &model, nullptr, nullptr, nullptr),
                  LY_RESULT_OK);
        invalidArguments = 0;
        ASSERT_EQ(lySetInvalidArgumentHandler([](const char*, const char*, void*) { ++invalidArguments; }, nullptr),
                  LY_RESULT_OK);
        MonoStubSetDomain(1);
        TakeRecord();
    }
    void TearDown() override { lyUninitializeLyra(); }

    // One log line from a library thread, then one from this thread.
    static void LogFromBothThreads() {
        Lyra::Thread::Create([] { lyWriteLogMessage(LY_LOGLEVEL_INFO, "s", "library"); })->Join();
        lyWriteLogMessage(LY_LOGLEVEL_INFO, "s", "application");
    }

    // A failed enabling returns 6 without the handler and without a line.
    void ExpectRefused(const char* module) {
        const auto attach = Lyra::ThreadAttachHook.load();
        const auto detach = Lyra::ThreadDetachHook.load();
        EXPECT_EQ(lyEnableMonoCallbacks(module), LY_RESULT_INVALIDARGUMENT) << module;
        EXPECT_EQ(Lyra::ThreadAttachHook.load(), attach);
        EXPECT_EQ(Lyra::ThreadDetachHook.load(), detach);
        EXPECT_EQ(invalidArguments, 0);
        EXPECT_EQ(TakeRecord(), "");
    }

    static inline int invalidArguments = 0;
};

}  // namespace

TEST_F(MonoCallbacksTest, LibraryThreadsAreAttachedWithTheDomainAndDetachedWithTheirHandle) {
    ASSERT_EQ(lyEnableMonoCallbacks(LYRA_MONO_STUB), LY_RESULT_OK);
    LogFromBothThreads();
    EXPECT_EQ(TakeRecord(), "attach 1 -> 100;library;detach 100;application;");
}

// The module is looked for among those loaded, never loaded: loading the
// one named here would have made the call succeed.
TEST_F(MonoCallbacksTest, ModulesNotLoadedOrIncompleteAreRefusedQuietly) {
    ExpectRefused(LYRA_MONO_STUB_NEVER_LOADED);
    ExpectRefused("lyra-no-such-module");
    ExpectRefused(LYRA_MONO_STUB_WITHOUT_DETACH);
    MonoStubSetDomain(0);
    ExpectRefused(LYRA_MONO_STUB);
    char untouched[8];
    MonoStubWithoutDetachTakeRecord(untouched, sizeof untouched);
    EXPECT_STREQ(untouched, "");
}

// A later failure leaves the runtime enabled before in use; a later success
// brings its own domain.
TEST_F(MonoCallbacksTest, AFailedEnablingKeepsTheHooksInstalledBefore) {
    ASSERT_EQ(lyEnableMonoCallbacks(LYRA_MONO_STUB), LY_RESULT_OK);
    ExpectRefused(LYRA_MONO_STUB_WITHOUT_DETACH);
    MonoStubSetDomain(0);
    ExpectRefused(LYRA_MONO_STUB);
    LogFromBothThreads();
    EXPECT_EQ(TakeRecord(), "attach 1 -> 100;library;detach 100;application;");
    MonoStubSetDomain(2);
    ASSERT_EQ(lyEnableMonoCallbacks(LYRA_MONO_STUB), LY_RESULT_OK);
    LogFromBothThreads();
    EXPECT_EQ(TakeRecord(), "attach 2 -> 100;library;detach 100;application;");
}

TEST_F(MonoCallbacksTest, NeedsNoEnvironment) {
    ASSERT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    EXPECT_EQ(lyEnableMonoCallbacks(LYRA_MONO_STUB), LY_RESULT_OK);
    EXPECT_EQ(lyEnableMonoCallbacks("lyra-no-such-module"), LY_RESULT_INVALIDARGUMENT);
    ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_NONE, nullptr, nullptr, nullptr, nullptr), LY_RESULT_OK);
}
