// One request's road: the connection comes up, a command goes to the
// engine and its completion brings the engine's answer back, and a query
// handler registers the application with the engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/e2e/api_calls.h"
#include "tests/e2e/application.h"
#include "tests/e2e/engine.h"

namespace LyraTest {
namespace {

using ::testing::SizeIs;

void IgnoreQuery(LY_CONSTHANDLE, void*) {}

class RoadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Running()); }

    // The client id of the newest "CONNECT": the context's agent id.
    std::string AgentId() {
        const auto line = engine_.WaitForLine("connect ", kWait);
        return line ? line->substr(std::string("connect ").size()) : std::string();
    }

    // Command 7 answers 1, so the result is the engine's and not a default.
    EngineProcess engine_{kEngineSimulator, {"--result", "7=1"}};
    Completions completions_;
    Application application_{LY_SCHEDULINGMODE_DIRECTCALL};
};

TEST_F(RoadTest, ConnectsAsItsAgentId) {
    application_.Connect();
    EXPECT_THAT(AgentId(), ::testing::StartsWith("AgentId"));
}

TEST_F(RoadTest, CommandCompletesWithTheEnginesResultAndData) {
    application_.Connect();
    struct Case {
        LY_COMMANDTYPE type;
        std::map<std::string, std::string> data;
        Completion expected;
    };
    const Case cases[] = {
        // No data: the response has none, and the content is missing.
        {LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL, {}, {LY_RESULT_OK, LY_RESULT_NOTFOUND, {}}},
        // The simulator answers with a copy of the command's data.
        {LY_COMMANDTYPE_ENABLEBUILTINKEYS,
         {{"Note", "hello"}},
         {LY_RESULT_UNKNOWNERROR, LY_RESULT_OK, {{"Note", "hello"}}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.type);
        const size_t before = completions_.seen.Values().size();
        ASSERT_EQ(ExecuteCommand(application_.Context(), each.type, each.data, &Completions::Callback, &completions_),
                  LY_RESULT_OK);
        ASSERT_TRUE(application_.WaitUntil(completions_.seen, [&](const auto& seen) { return seen.size() > before; }));
        EXPECT_EQ(completions_.seen.Values().back(), each.expected);
        const auto requests = engine_.WaitForRequests(each.type, 1, kWait);
        ASSERT_THAT(requests, SizeIs(1));
        EXPECT_EQ(requests[0].data, each.data);
    }
}

TEST_F(RoadTest, QueryHandlersRegisterWithTheProcessAndAgentId) {
    int before = 0;
    int after = 0;
    ASSERT_EQ(lyRegisterQueryHandler(application_.Context(), &before, &IgnoreQuery, nullptr), LY_RESULT_OK);
    application_.Connect();
    ASSERT_EQ(lyRegisterQueryHandler(application_.Context(), &after, &IgnoreQuery, nullptr), LY_RESULT_OK);
    // One sent when the connection came up, one at once.
    const auto registrations = engine_.WaitForRequests(LY_COMMANDTYPE_REGISTERQUERYHANDLER, 2, kWait);
    const std::map<std::string, std::string> expected{{"TargetProcessId", std::to_string(::getpid())},
                                                      {"AgentId", AgentId()}};
    ASSERT_THAT(registrations, SizeIs(2));
    for (const EngineRequest& registration : registrations) {
        EXPECT_EQ(registration.data, expected);
        EXPECT_EQ(registration.result, "2");
    }
    ASSERT_EQ(lyUnregisterQueryHandler(application_.Context(), before), LY_RESULT_OK);
    const auto unregistrations = engine_.WaitForRequests(LY_COMMANDTYPE_UNREGISTERQUERYHANDLER, 1, kWait);
    ASSERT_THAT(unregistrations, SizeIs(1));
    EXPECT_EQ(unregistrations[0].data, expected);
    // The engine forgot one of the two.
    engine_.Command("registrations");
    const auto remembered = engine_.WaitForLine("registrations ", kWait);
    EXPECT_EQ(remembered, "registrations 1");
}

}  // namespace
}  // namespace LyraTest
