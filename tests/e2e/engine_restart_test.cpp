// The engine dies: requests that wait for it complete with 28, and once it
// is back the library reconnects and registers its query handlers again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "tests/e2e/api_calls.h"
#include "tests/e2e/application.h"
#include "tests/e2e/engine.h"

namespace LyraTest {
namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;

// The query handler does nothing, because the test needs only the registration that it causes.
void IgnoreQuery(LY_CONSTHANDLE, void*) {}

// The engine sits in a pointer because the test replaces it halfway, while one application with
// one context lives through both engines. The first engine leaves one command unanswered, so that
// its death has a pending request to cancel.
TEST(EngineRestartTest, PendingRequestsFailAndRegistrationsReturn) {
    // Command 14 is never answered by the first engine: it stays pending.
    auto engine = std::make_unique<EngineProcess>(kEngineSimulator, std::vector<std::string>{"--hold", "14"});
    ASSERT_TRUE(engine->Running());
    Completions completions;
    // Declared after the completions, so it is destroyed before them and a late callback still
    // finds its recorder.
    Application application(LY_SCHEDULINGMODE_DIRECTCALL);
    int ticket = 0;
    ASSERT_EQ(lyRegisterQueryHandler(application.Context(), &ticket, &IgnoreQuery, nullptr), LY_RESULT_OK);
    application.Connect();
    // Kept to compare with what the second engine receives.
    const auto first = engine->WaitForRequests(LY_COMMANDTYPE_REGISTERQUERYHANDLER, 1, kWait);
    ASSERT_THAT(first, SizeIs(1));
    ASSERT_EQ(ExecuteCommand(application.Context(), LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL, {}, &Completions::Callback,
                             &completions),
              LY_RESULT_OK);
    // The engine must have the command before it is killed, or the test would not show what
    // happens to a request that waits for an answer.
    const auto held = engine->WaitForRequests(LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL, 1, kWait);
    ASSERT_THAT(held, SizeIs(1));
    EXPECT_EQ(held[0].result, "held");

    engine->Kill();
    ASSERT_TRUE(application.WaitUntil(completions.seen, [](const auto& seen) { return !seen.empty(); }));
    EXPECT_EQ(completions.seen.Values()[0].result, LY_RESULT_CANCELLED);
    // The loss must be seen before the new engine starts. Otherwise the wait for the connected
    // state below could be met by the first connection's entry, still the last in the list.
    ASSERT_TRUE(application.WaitUntil(
        application.states, [](const auto& states) { return states.back() == LY_CONNECTIONSTATE_TRYINGTOCONNECT; }));

    // The new process exists before the assignment destroys the old object, whose process was
    // killed above. It gets no "--hold", so the same command is answered this time.
    engine = std::make_unique<EngineProcess>(kEngineSimulator, std::vector<std::string>{});
    ASSERT_TRUE(engine->Running());
    ASSERT_TRUE(application.WaitUntil(
        application.states, [](const auto& states) { return states.back() == LY_CONNECTIONSTATE_CONNECTED; }));
    // The whole list is compared, so an extra or repeated state fails as well as a lost one.
    EXPECT_THAT(application.states.Values(),
                ElementsAre(LY_CONNECTIONSTATE_TRYINGTOCONNECT, LY_CONNECTIONSTATE_CONNECTED,
                            LY_CONNECTIONSTATE_TRYINGTOCONNECT, LY_CONNECTIONSTATE_CONNECTED));
    const auto again = engine->WaitForRequests(LY_COMMANDTYPE_REGISTERQUERYHANDLER, 1, kWait);
    ASSERT_THAT(again, SizeIs(1));
    // Equal data means that the repeated registration carries the same ids as the first.
    EXPECT_EQ(again[0].data, first[0].data);
    EXPECT_EQ(again[0].data.at("TargetProcessId"), std::to_string(::getpid()));

    // The road is open again, and the cancelled request was completed once.
    ASSERT_EQ(ExecuteCommand(application.Context(), LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL, {}, &Completions::Callback,
                             &completions),
              LY_RESULT_OK);
    ASSERT_TRUE(application.WaitUntil(completions.seen, [](const auto& seen) { return seen.size() >= 2; }));
    const auto seen = completions.seen.Values();
    ASSERT_THAT(seen, SizeIs(2));
    // The list reads cancelled, then OK. A second completion of the cancelled request would add an
    // entry or take this place.
    EXPECT_EQ(seen[1].result, LY_RESULT_OK);
}

}  // namespace
}  // namespace LyraTest
