// Actions, built-in keys and the configuration tool on the road to the
// engine, and the availability probe seeing the engine run and crash.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/e2e/api_calls.h"
#include "tests/e2e/application.h"
#include "tests/e2e/engine.h"

namespace LyraTest {
namespace {

using ::testing::SizeIs;

class ActionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Running()); }

    // Waits for the next completion and the engine's one request of that type.
    void ExpectSent(LY_COMMANDTYPE type, const std::map<std::string, std::string>& data, const Completion& expected) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(application_.WaitUntil(completions_.seen, [&](const auto& seen) { return seen.size() > done_; }));
        EXPECT_EQ(completions_.seen.Values()[done_++], expected);
        const auto requests = engine_.WaitForRequests(type, 1, kWait);
        ASSERT_THAT(requests, SizeIs(1));
        EXPECT_EQ(requests[0].data, data);
    }

    // Built-in keys answer 1, so the completion carries the engine's result.
    EngineProcess engine_{kEngineSimulator, {"--result", "8=1"}};
    // Outlives the application, whose release may still complete a request.
    Completions completions_;
    Application application_{LY_SCHEDULINGMODE_DIRECTCALL};
    size_t done_ = 0;
};

TEST_F(ActionTest, EachCommandReachesTheEngineWithItsData) {
    application_.Connect();
    void* const completions = &completions_;
    ASSERT_EQ(lyEnableBuiltinKeys(application_.Context(), "0x3e8", &Completions::Callback, completions), LY_RESULT_OK);
    ExpectSent(LY_COMMANDTYPE_ENABLEBUILTINKEYS, {{"WindowId", "0x3e8"}},
               {LY_RESULT_OK, LY_RESULT_OK, {{"WindowId", "0x3e8"}}});
    ASSERT_EQ(lyDisableBuiltinKeys(application_.Context(), "0x3e8", &Completions::Callback, completions), LY_RESULT_OK);
    ExpectSent(LY_COMMANDTYPE_DISABLEBUILTINKEYS, {{"WindowId", "0x3e8"}},
               {LY_RESULT_UNKNOWNERROR, LY_RESULT_OK, {{"WindowId", "0x3e8"}}});
    ASSERT_EQ(lyLaunchConfigurationTool(application_.Context(), LY_CONFIGURATIONTOOL_HIGHEST, &Completions::Callback,
                                        completions),
              LY_RESULT_OK);
    ExpectSent(LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL, {{"ConfigurationTool", "10000001"}},
               {LY_RESULT_OK, LY_RESULT_OK, {}});

    // The action command goes out only when the application executes it.
    LY_HANDLE action = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateActionCommand(application_.Context(), &action, LY_ACTIONTYPE_HIGHEST), LY_RESULT_OK);
    ASSERT_EQ(lyExecuteCommandAsync(action, &Completions::Callback, completions), LY_RESULT_OK);
    lyReleaseObject(&action);
    ExpectSent(LY_COMMANDTYPE_EXECUTEACTION, {{"ActionType", "9"}}, {LY_RESULT_OK, LY_RESULT_OK, {}});
}

TEST_F(ActionTest, TheProbeSeesTheEngineRunUntilItCrashes) {
    LY_LYRAAVAILABILITY availability{};
    ASSERT_EQ(lyGetLyraAvailability(&availability), LY_RESULT_OK);
    EXPECT_EQ(availability, LY_LYRAAVAILABILITY_RUNNING);
    engine_.Kill();
    ASSERT_EQ(lyGetLyraAvailability(&availability), LY_RESULT_OK);
    EXPECT_NE(availability, LY_LYRAAVAILABILITY_RUNNING);
}

}  // namespace
}  // namespace LyraTest
