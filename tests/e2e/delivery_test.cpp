// Queries, events and notifications from the engine reach their handlers
// in every scheduling mode, on the thread that mode promises, and a query
// is answered from inside its handler with a committed snapshot.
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
    LY_INTERACTIONOBJECTTYPE contentType{};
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
        Delivery delivery{IntegerOf(asyncData, "Id").value_or(-1),
                          lyGetAsyncDataContent(asyncData, &content),
                          {},
                          std::this_thread::get_id()};
        if (content != LY_EMPTY_HANDLE) {
            lyGetObjectType(content, &delivery.contentType);
            lyReleaseObject(&content);
        }
        handler.seen.Add(delivery);
        handler.test->application_.Notify();
    }
    static void OnMessage(LY_CONSTHANDLE asyncData, void* handler) {
        Record(*static_cast<Handler*>(handler), asyncData);
    }
    // Answers as an application does: a committed snapshot for each query,
    // with an interactor named after the query.
    static void OnQuery(LY_CONSTHANDLE asyncData, void* handler) {
        auto& queries = *static_cast<Handler*>(handler);
        DeliveryTest& test = *queries.test;
        const int id = IntegerOf(asyncData, "Id").value_or(-1);
        test.answers_.push_back(
            AnswerQuery(asyncData, "query-" + std::to_string(id), &Completions::Callback, &test.committed_));
        // Last, so that a test that has seen the query also sees its answer.
        Record(queries, asyncData);
    }

    void SetUp() override { ASSERT_TRUE(engine_.Running()); }

    // Two windows, one of them named twice: the snapshot names each once.
    EngineProcess engine_{kEngineSimulator, {"--query-bounds", "10,20,300,400", "--query-windows", "left,right,left"}};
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
    // Events and notifications come as their typed objects.
    for (const Delivery& event : events_.seen.Values()) {
        EXPECT_EQ(event.contentResult, LY_RESULT_OK);
        EXPECT_EQ(event.contentType, LY_INTERACTIONOBJECTTYPE_EVENT);
    }
    for (const Delivery& notification : notifications_.seen.Values()) {
        EXPECT_EQ(notification.contentResult, LY_RESULT_OK);
        EXPECT_EQ(notification.contentType, LY_INTERACTIONOBJECTTYPE_NOTIFICATION);
    }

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

    // Every answer reached the engine as a snapshot of the queried region
    // and windows with its query's interactor, and was completed.
    EXPECT_THAT(answers_, Each(Eq(LY_RESULT_OK)));
    const auto commits = engine_.WaitForRequests(LY_COMMANDTYPE_COMMITSNAPSHOT, queryIds.size(), kWait);
    ASSERT_EQ(commits.size(), queryIds.size());
    for (size_t i = 0; i < commits.size(); ++i) {
        const std::string request = std::to_string(commits[i].requestId);
        const auto snapshot = engine_.WaitForLine("snapshot " + request + " ", kWait);
        ASSERT_TRUE(snapshot);
        EXPECT_THAT(*snapshot,
                    ::testing::EndsWith(" bounds rectangular 10,20,300,400 windows left,right interactors 1"));
        EXPECT_EQ(engine_.WaitForLine("interactor " + request + " ", kWait),
                  "interactor " + request + " query-" + std::to_string(queryIds[i]) +
                      " parent _RootId window left z 0 enabled 1 deleted 0 bounds rectangular 10,20,150,200"
                      " behaviors - mask -");
    }
    ASSERT_TRUE(
        application_.WaitUntil(committed_.seen, [&](const auto& seen) { return seen.size() >= queryIds.size(); }));
    for (const Completion& completion : committed_.seen.Values()) EXPECT_EQ(completion.result, LY_RESULT_OK);
}

INSTANTIATE_TEST_SUITE_P(SchedulingModes, DeliveryTest, LY_EVERY_SCHEDULING_MODE, SchedulingModeName);

}  // namespace
}  // namespace LyraTest
