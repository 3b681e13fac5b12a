// Queries, events and notifications from the engine reach their handlers
// in every scheduling mode, on the thread that mode promises, and a query
// is answered from inside its handler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/api_calls.h"
#include "tests/e2e/application.h"
#include "tests/e2e/engine.h"

namespace LyraTest {
namespace {

using ::testing::Each;
using ::testing::ElementsAreArray;
using ::testing::Eq;
using ::testing::Ne;

struct Delivery {
    int id = -1;
    LY_RESULT contentResult = LY_RESULT_OK;
    std::thread::id thread;
};

std::vector<int> IdsOf(const std::vector<Delivery>& deliveries) {
    std::vector<int> ids;
    for (const Delivery& delivery : deliveries) ids.push_back(delivery.id);
    return ids;
}

std::vector<std::thread::id> ThreadsOf(const std::vector<Delivery>& deliveries) {
    std::vector<std::thread::id> threads;
    for (const Delivery& delivery : deliveries) threads.push_back(delivery.thread);
    return threads;
}

std::vector<int> OneTo(int count) {
    std::vector<int> ids;
    for (int id = 1; id <= count; ++id) ids.push_back(id);
    return ids;
}

class DeliveryTest : public ::testing::TestWithParam<LY_SCHEDULINGMODE> {
protected:
    // Every handler of one kind records into its own recorder.
    struct Handler {
        DeliveryTest* test;
        Recorder<Delivery> seen;
    };

    static void Record(Handler& handler, LY_CONSTHANDLE asyncData) {
        LY_HANDLE content = LY_EMPTY_HANDLE;
        Delivery delivery{IntegerOf(asyncData, "Id").value_or(-1), lyGetAsyncDataContent(asyncData, &content),
                          std::this_thread::get_id()};
        if (content != LY_EMPTY_HANDLE) lyReleaseObject(&content);
        handler.seen.Add(delivery);
        handler.test->application_.Notify();
    }
    static void OnMessage(LY_CONSTHANDLE asyncData, void* handler) {
        Record(*static_cast<Handler*>(handler), asyncData);
    }
    // Answers as an application does: a command of type 6 for each query.
    static void OnQuery(LY_CONSTHANDLE asyncData, void* handler) {
        auto& queries = *static_cast<Handler*>(handler);
        DeliveryTest& test = *queries.test;
        const int id = IntegerOf(asyncData, "Id").value_or(-1);
        test.answers_.push_back(ExecuteCommand(test.application_.Context(), LY_COMMANDTYPE_COMMITSNAPSHOT,
                                               {{"QueryId", std::to_string(id)}}, &Completions::Callback,
                                               &test.committed_));
        // Last, so that a test that has seen the query also sees its answer.
        Record(queries, asyncData);
    }

    void SetUp() override { ASSERT_TRUE(engine_.Running()); }

    EngineProcess engine_{kEngineSimulator, {}};
    Handler queries_{this, {}};
    Handler events_{this, {}};
    Handler notifications_{this, {}};
    Completions committed_;
    // Touched only by the query handler, which runs one call at a time.
    std::vector<LY_RESULT> answers_;
    // Last, so that it goes first: the handlers' state serves the library
    // until the application has seen the environment end.
    Application application_{GetParam()};
};

TEST_P(DeliveryTest, ReachesHandlersWhereTheModeRunsThem) {
    constexpr int kQueries = 5;
    constexpr int kEvents = 20;
    constexpr int kNotifications = 3;
    lyContext* context = application_.Context();
    int ticket = 0;
    ASSERT_EQ(lyRegisterQueryHandler(context, &ticket, &OnQuery, &queries_), LY_RESULT_OK);
    ASSERT_EQ(lyRegisterEventHandler(context, &ticket, &OnMessage, &events_), LY_RESULT_OK);
    ASSERT_EQ(lyRegisterMessageHandler(context, &ticket, LY_MESSAGETYPE_NOTIFICATION, LY_EMPTY_HANDLE, &OnMessage,
                                       &notifications_),
              LY_RESULT_OK);
    application_.Connect();
    ASSERT_EQ(engine_.WaitForRequests(LY_COMMANDTYPE_REGISTERQUERYHANDLER, 1, kWait).size(), 1u);

    // Events and notifications share one sequence of serial numbers.
    engine_.Command("events " + std::to_string(kEvents));
    engine_.Command("notifications " + std::to_string(kNotifications));
    engine_.Command("queries " + std::to_string(kQueries));
    ASSERT_TRUE(application_.WaitUntil([&] {
        const auto queries = queries_.seen.Values();
        return events_.seen.Values().size() >= kEvents && notifications_.seen.Values().size() >= kNotifications &&
               !queries.empty() && queries.back().id == kQueries;
    })) << "queries "
        << queries_.seen.Values().size() << ", events " << events_.seen.Values().size() << ", notifications "
        << notifications_.seen.Values().size();

    EXPECT_THAT(IdsOf(events_.seen.Values()), ElementsAreArray(OneTo(kEvents)));
    EXPECT_THAT(IdsOf(notifications_.seen.Values()), ElementsAreArray(OneTo(kNotifications)));
    // A newer query replaces one that waits, so some may be skipped, but
    // never is one older than the last delivered.
    const std::vector<int> queryIds = IdsOf(queries_.seen.Values());
    EXPECT_TRUE(std::is_sorted(queryIds.begin(), queryIds.end()) &&
                std::adjacent_find(queryIds.begin(), queryIds.end()) == queryIds.end())
        << ::testing::PrintToString(queryIds);
    // No typed content yet: the engine's bodies carry only plain properties.
    EXPECT_EQ(events_.seen.Values().front().contentResult, LY_RESULT_NOTFOUND);

    std::vector<Delivery> all = queries_.seen.Values();
    for (const Handler* handler : {&events_, &notifications_}) {
        const auto values = handler->seen.Values();
        all.insert(all.end(), values.begin(), values.end());
    }
    if (GetParam() == LY_SCHEDULINGMODE_DIRECTCALL) {
        EXPECT_THAT(ThreadsOf(all), Each(Ne(std::this_thread::get_id())));
    } else {
        EXPECT_THAT(ThreadsOf(all), Each(Eq(application_.HandlerThread())));
    }

    // Every answer reached the engine with its query's id and was completed.
    EXPECT_THAT(answers_, Each(Eq(LY_RESULT_OK)));
    const auto commits = engine_.WaitForRequests(LY_COMMANDTYPE_COMMITSNAPSHOT, queryIds.size(), kWait);
    std::vector<int> committedIds;
    for (const EngineRequest& commit : commits) committedIds.push_back(std::stoi(commit.data.at("QueryId")));
    EXPECT_EQ(committedIds, queryIds);
    ASSERT_TRUE(
        application_.WaitUntil(committed_.seen, [&](const auto& seen) { return seen.size() >= queryIds.size(); }));
    for (const Completion& completion : committed_.seen.Values()) EXPECT_EQ(completion.result, LY_RESULT_OK);
}

INSTANTIATE_TEST_SUITE_P(SchedulingModes, DeliveryTest, LY_EVERY_SCHEDULING_MODE, SchedulingModeName);

}  // namespace
}  // namespace LyraTest
