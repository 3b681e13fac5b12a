// The environment's lifetime and its models.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/common/exceptions.h"
#include "environment/builtin_threading_model.h"
#include "environment/environment.h"
#include "lyra/client.h"
#include "tests/support/log_capture.h"

using namespace LyraTest;

namespace {

// Records which model was destroyed, and in what order. The user pointer is the model's name as a
// C string, so it must stay valid until the callback has run. The list is static and outlives a
// test, so a test clears it before use.
struct DestroyCounter {
    static inline std::vector<std::string> events;
    static void Logging(void* user) { events.push_back(std::string("logging:") + static_cast<const char*>(user)); }
};

LY_BOOL IsInitialized() {
    // Neither true nor false, so a call that reports success without writing its output is
    // noticed.
    LY_BOOL value = 7;
    EXPECT_EQ(lyIsLyraInitialized(&value), LY_RESULT_OK);
    return value;
}

}  // namespace

// Walks once through the whole life: absent, present with the default models, and absent again,
// where a further uninitialise is an error.
TEST(Environment, InitialiseAndUninitialise) {
    EXPECT_EQ(IsInitialized(), LY_FALSE);
    ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_NONE, nullptr, nullptr, nullptr,
                               reinterpret_cast<void*>(0x1234)),
              LY_RESULT_OK);
    EXPECT_EQ(IsInitialized(), LY_TRUE);
    // The instance is held only within this statement. A reference kept in a variable would leave
    // the environment alive after the uninitialise below.
    EXPECT_EQ(Lyra::Environment::GetInstance()->SchedulingModel().Mode, LY_SCHEDULINGMODE_DIRECTCALL);
    EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    EXPECT_EQ(IsInitialized(), LY_FALSE);
    DebugOutputCapture debug;
    EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_ENVIRONMENTNOTINITIALIZED);
}

// The failed call must neither replace the logging model nor write to it: the error goes to the
// first log, and the second stays empty.
TEST(Environment, SecondInitialiseKeepsTheFirstModels) {
    ScopedEnvironment first;
    LogCapture other;
    LY_LOGGINGMODEL model = other.Model();
    EXPECT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL, &model, nullptr, nullptr, nullptr),
              LY_RESULT_ENVIRONMENTALREADYINITIALIZED);
    EXPECT_TRUE(
        first.log.Contains(LY_LOGLEVEL_ERROR, "API", "Lyra client environment already initialized @ lyInitializeLyra"));
    EXPECT_TRUE(other.Lines().empty());
}

// A counted use makes uninitialise fail, unlike a mere reference, with which it succeeds.
TEST(Environment, UseCountBlocksUninitialise) {
    ScopedEnvironment environment;
    auto instance = Lyra::Environment::GetInstance();
    instance->AddUse();
    EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_ENVIRONMENTSTILLINUSE);
    EXPECT_TRUE(environment.log.Contains(LY_LOGLEVEL_ERROR, "API",
                                         "Lyra client environment is still in use @ lyUninitializeLyra"));
    // Balances the use added above, which would otherwise still block the environment's end.
    instance->RemoveUse();
}

// The environment lives as long as somebody holds it. Uninitialise succeeds although a reference
// remains, but until that reference is dropped the environment still reports itself and a new
// initialise is refused.
TEST(Environment, OutlivesUninitialiseWhileReferenced) {
    ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_NONE, nullptr, nullptr, nullptr, nullptr), LY_RESULT_OK);
    auto held = Lyra::Environment::GetInstance();
    EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    EXPECT_EQ(IsInitialized(), LY_TRUE) << "alive while a reference remains";
    EXPECT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_NONE, nullptr, nullptr, nullptr, nullptr),
              LY_RESULT_ENVIRONMENTALREADYINITIALIZED);
    EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_OK) << "a further uninitialise succeeds again";
    // The last reference goes here, and the environment with it.
    held.reset();
    EXPECT_EQ(IsInitialized(), LY_FALSE);
}

TEST(Environment, ModelsAreDestroyedOnceAndReplacedOnReinitialise) {
    DestroyCounter::events.clear();
    // Arrays and not literals, since the user pointer is not const. They outlive both
    // environments, whose destroy callbacks read them.
    char first[] = "first", second[] = "second";
    LY_LOGGINGMODEL one{0, nullptr, &DestroyCounter::Logging, first};
    LY_LOGGINGMODEL two{0, nullptr, &DestroyCounter::Logging, second};
    ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL, &one, nullptr, nullptr, nullptr),
              LY_RESULT_OK);
    ASSERT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL, &two, nullptr, nullptr, nullptr),
              LY_RESULT_OK);
    ASSERT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    // One entry for each round: a model destroyed twice, or the first one kept for the second
    // round, would change the list.
    EXPECT_THAT(DestroyCounter::events, ::testing::ElementsAre("logging:first", "logging:second"));
}

// An application may free what its models' callbacks use once the
// environment reports itself gone, so every callback of the destruction
// comes while it still reports itself.
TEST(Environment, IsReportedUntilTheLastDestroyCallbackHasRun) {
    // Static, because the callbacks are plain function pointers and their lambdas can capture
    // nothing.
    static LY_THREADINGMODEL builtin{};
    static std::vector<std::string> seen;
    seen.clear();
    Lyra::InstallBuiltinThreadingModel(&builtin);
    // A copy with only the destroy callback replaced. The original stays in the static model, so
    // that the replacement can forward to it.
    LY_THREADINGMODEL threading = builtin;
    threading.DestroyThreadingModelCallback = [](void* userParam) {
        seen.push_back("threading:" + std::to_string(IsInitialized()));
        // Forwarded after the state has been recorded, so the built-in model still gets its own
        // destruction.
        builtin.DestroyThreadingModelCallback(userParam);
    };
    LY_LOGGINGMODEL logging{0, nullptr, [](void*) { seen.push_back("logging:" + std::to_string(IsInitialized())); },
                            nullptr};
    const auto flags = static_cast<LY_LYRACOMPONENTOVERRIDEFLAGS>(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL |
                                                                  LY_LYRACOMPONENTOVERRIDEFLAGS_THREADINGMODEL);
    ASSERT_EQ(lyInitializeLyra(flags, &logging, &threading, nullptr, nullptr), LY_RESULT_OK);
    ASSERT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    // The 1 is the answer the environment gave during the callback. The list also fixes the order:
    // logging first, then threading.
    EXPECT_THAT(seen, ::testing::ElementsAre("logging:1", "threading:1"));
    EXPECT_EQ(IsInitialized(), LY_FALSE);
}

// The model counts only if its flag is set and its pointer is not null. With one of the two
// missing, the mode falls back to direct calls and initialise still succeeds.
TEST(Environment, SchedulingModelIsCopiedOnlyWithItsFlag) {
    LY_SCHEDULINGMODEL custom{LY_SCHEDULINGMODE_USERFRAME, nullptr, reinterpret_cast<void*>(5), nullptr};
    struct Case {
        int flags;
        const LY_SCHEDULINGMODEL* model;
        LY_SCHEDULINGMODE expected;
    } cases[] = {
        {LY_LYRACOMPONENTOVERRIDEFLAGS_SCHEDULINGMODEL, &custom, LY_SCHEDULINGMODE_USERFRAME},
        {LY_LYRACOMPONENTOVERRIDEFLAGS_NONE, &custom, LY_SCHEDULINGMODE_DIRECTCALL},
        {LY_LYRACOMPONENTOVERRIDEFLAGS_SCHEDULINGMODEL, nullptr, LY_SCHEDULINGMODE_DIRECTCALL},
        {2, &custom, LY_SCHEDULINGMODE_DIRECTCALL},
    };
    for (const Case& c : cases) {
        // Each case needs an environment of its own. One left over would make the next initialise
        // fail, so a failure here ends the test.
        ASSERT_EQ(
            lyInitializeLyra(static_cast<LY_LYRACOMPONENTOVERRIDEFLAGS>(c.flags), nullptr, nullptr, c.model, nullptr),
            LY_RESULT_OK);
        EXPECT_EQ(Lyra::Environment::GetInstance()->SchedulingModel().Mode, c.expected) << c.flags;
        ASSERT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    }
}

TEST(Environment, ThreadingFlagWithoutModelIsIgnored) {
    ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_THREADINGMODEL, nullptr, nullptr, nullptr, nullptr),
              LY_RESULT_OK);
    EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
}

// The handler belongs to the process and not to the environment: it can be set only while an
// environment exists, but stays in force after that one is gone.
TEST(Environment, InvalidArgumentHandlerNeedsEnvironmentAndSurvivesIt) {
    DebugOutputCapture debug;
    EXPECT_EQ(lySetInvalidArgumentHandler(nullptr, nullptr), LY_RESULT_ENVIRONMENTNOTINITIALIZED);
    static int calls = 0;
    calls = 0;
    {
        // The scope ends the environment before the invalid call below.
        ScopedEnvironment environment;
        ASSERT_EQ(lySetInvalidArgumentHandler([](const char*, const char*, void*) { ++calls; }, nullptr), LY_RESULT_OK);
    }
    // A handler set earlier is still called without an environment... but the
    // environment check comes first, so only exempt operations reach it.
    EXPECT_EQ(lyIsLyraInitialized(nullptr), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(calls, 1);
    // Removing the handler needs an environment again. Without the removal, later tests would
    // still reach this one.
    ScopedEnvironment environment;
    lySetInvalidArgumentHandler(nullptr, nullptr);
}

TEST(Environment, GetInstanceWithoutEnvironmentThrows3) {
    try {
        Lyra::Environment::GetInstance();
        // Reached only if nothing was thrown. An exception of another type is not caught here and
        // fails the test too.
        FAIL();
    } catch (const APIException& exception) {
        EXPECT_EQ(exception.GetResult(), LY_RESULT_ENVIRONMENTNOTINITIALIZED);
    }
}
