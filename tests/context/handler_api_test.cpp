// Commands, asynchronous data, connection state and handler registration
// through the entry points, without an engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>

#include "lyra/client.hpp"
#include "objects/object_header.h"
#include "tests/support/log_capture.h"

using namespace LyraTest;

namespace {

// Every test starts with a fresh context and a log of its own. environment_ is a member, so it
// exists before SetUp creates the context and goes only after TearDown has released it.
class HandlerApiTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(lyCreateContext(&context_, LY_FALSE), LY_RESULT_OK); }
    void TearDown() override { lyReleaseContext(&context_); }

    // Counts the captured log lines that contain the text. The count runs from the start of the
    // test, so a later check of the same text includes the earlier hits. Tests compare it with an
    // exact number, which also catches an error that is logged twice.
    int ErrorLines(const std::string& needle) { return environment_.log.CountContaining(needle); }

    ScopedEnvironment environment_;
    lyContext* context_ = LY_EMPTY_HANDLE;
};

void Ignore(LY_CONSTHANDLE, void*) {}

}  // namespace

TEST_F(HandlerApiTest, CommandWhileDisconnectedCompletesWith28AndNoContent) {
    LY_HANDLE command = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateCommand(context_, &command, LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL), LY_RESULT_OK);
    LY_COMMANDTYPE type{};
    EXPECT_EQ(lyGetCommandType(command, &type), LY_RESULT_OK);
    EXPECT_EQ(type, LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL);
    LY_HANDLE data = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyGetCommandData(command, &data), LY_RESULT_NOTFOUND);

    // Carries two codes out of the callback: the result stored in the asynchronous data and the
    // result of asking for its content.
    std::promise<std::pair<LY_RESULT, LY_RESULT>> completed;
    EXPECT_EQ(Ly::ExecuteCommandAsync(command,
                                      [&](LY_CONSTHANDLE asyncData) {
                                          LY_RESULT result{};
                                          lyGetAsyncDataResultCode(asyncData, &result);
                                          LY_HANDLE content = LY_EMPTY_HANDLE;
                                          completed.set_value({result, lyGetAsyncDataContent(asyncData, &content)});
                                      }),
              LY_RESULT_OK);
    lyReleaseObject(&command);  // the request keeps the command alive
    auto future = completed.get_future();
    // The time limit turns a completion that never comes into a failed test; get() alone would
    // wait forever.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(future.get(), std::make_pair(LY_RESULT_CANCELLED, LY_RESULT_NOTFOUND));
}

TEST_F(HandlerApiTest, CommandDataIsTheSameObjectAndChecksComeInOrder) {
    LY_HANDLE command = LY_EMPTY_HANDLE, bag = LY_EMPTY_HANDLE, data = LY_EMPTY_HANDLE;
    lyCreateCommand(context_, &command, LY_COMMANDTYPE_EXECUTEACTION);
    lyCreatePropertyBag(context_, &bag, LY_PROPERTYBAGTYPE_OBJECT);
    EXPECT_EQ(lySetCommandData(command, bag), LY_RESULT_OK);
    EXPECT_EQ(lyGetCommandData(command, &data), LY_RESULT_OK);
    EXPECT_EQ(data, bag);
    // All three arguments are bad here, yet the log names commandType, so the type is checked
    // ahead of the context and the output pointer.
    EXPECT_EQ(lyCreateCommand(nullptr, nullptr, static_cast<LY_COMMANDTYPE>(15)), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(ErrorLines("\"commandType\" when calling function: \"lyCreateCommand\". The argument was an invalid "
                         "LY_COMMANDTYPE."),
              1);
    EXPECT_EQ(lySetCommandData(command, LY_EMPTY_HANDLE), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(lyExecuteCommandAsync(bag, &Ignore, nullptr), LY_RESULT_INVALIDARGUMENT);
    // The quote before the function name matters. The C entry point logs "lyExecuteCommandAsync"
    // and the C++ one "ExecuteCommandAsync", so neither search text matches the other's line and
    // each count stays 1.
    EXPECT_EQ(ErrorLines("when calling function: \"lyExecuteCommandAsync\". The handle must be a valid Command"), 1);
    EXPECT_EQ(Ly::ExecuteCommandAsync(bag, nullptr), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(ErrorLines("when calling function: \"ExecuteCommandAsync\". The handle must be a valid Command"), 1);
    EXPECT_EQ(lyExecuteCommandAsync(command, nullptr, nullptr), LY_RESULT_OK) << "a NULL callback is allowed";
    LY_RESULT result{};
    // A command is a valid object but not asynchronous data, so the kind of the handle is tested
    // and not just whether it is alive.
    EXPECT_EQ(lyGetAsyncDataResultCode(command, &result), LY_RESULT_INVALIDARGUMENT);
    // data and bag are the same pointer, but lyGetCommandData handed out a reference of its own,
    // so both are released.
    for (LY_HANDLE* handle : {&data, &bag, &command}) lyReleaseObject(handle);
}

TEST_F(HandlerApiTest, ConnectionStateStartsDisconnectedAndDisableWithoutEnableDoesNothing) {
    LY_CONNECTIONSTATE state{};
    EXPECT_EQ(lyGetConnectionState(context_, &state), LY_RESULT_OK);
    EXPECT_EQ(state, LY_CONNECTIONSTATE_DISCONNECTED);
    EXPECT_EQ(lyDisableConnection(context_), LY_RESULT_OK);
    EXPECT_EQ(lyUnregisterConnectionStateChangedHandler(context_, 123456), LY_RESULT_OK) << "unknown tickets pass";
}

TEST_F(HandlerApiTest, RegistrationChecksTicketsAndTypes) {
    int query = 0, event = 0, any = 0;
    // Ticket pointer and handler are both null in this call and in the C++ call below. The C
    // function reports the handler, the C++ function reports pTicket.
    EXPECT_EQ(lyRegisterMessageHandler(context_, nullptr, LY_MESSAGETYPE_EVENT, nullptr, nullptr, nullptr),
              LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(ErrorLines("\"handler\" when calling function: \"lyRegisterMessageHandler\""), 1);
    EXPECT_EQ(Ly::RegisterMessageHandler(context_, nullptr, LY_MESSAGETYPE_EVENT, nullptr, nullptr),
              LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(ErrorLines("\"pTicket\" when calling function: \"RegisterMessageHandler\""), 1);
    EXPECT_EQ(
        lyRegisterMessageHandler(context_, &any, static_cast<LY_MESSAGETYPE>(10000004), nullptr, &Ignore, nullptr),
        LY_RESULT_INVALIDARGUMENT);

    ASSERT_EQ(lyRegisterQueryHandler(context_, &query, &Ignore, nullptr), LY_RESULT_OK);
    ASSERT_EQ(lyRegisterEventHandler(context_, &event, &Ignore, nullptr), LY_RESULT_OK);
    ASSERT_EQ(lyRegisterMessageHandler(context_, &any, static_cast<LY_MESSAGETYPE>(3), nullptr, &Ignore, nullptr),
              LY_RESULT_OK);
    // Tickets are distinct across handler kinds. The checks below rely on that: a ticket given to
    // the wrong kind of unregister call must miss instead of hitting another handler.
    EXPECT_NE(query, event);
    EXPECT_EQ(lyUnregisterEventHandler(context_, query), LY_RESULT_NOTFOUND) << "a query is no event";
    // Succeeds only because the refused call above left the query handler in place. The second
    // removal then finds nothing.
    EXPECT_EQ(lyUnregisterQueryHandler(context_, query), LY_RESULT_OK);
    EXPECT_EQ(lyUnregisterQueryHandler(context_, query), LY_RESULT_NOTFOUND);
    // The general call removes a handler whatever specific function registered it.
    EXPECT_EQ(lyUnregisterMessageHandler(context_, event), LY_RESULT_OK);
    EXPECT_EQ(lyUnregisterMessageHandler(context_, any), LY_RESULT_OK);
    // Zero is refused as an argument, while a ticket that is merely gone gives LY_RESULT_NOTFOUND.
    // Only the former logs the invalid ticket line, hence the count of 1 below.
    EXPECT_EQ(lyUnregisterMessageHandler(context_, 0), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(ErrorLines("The argument was an invalid ticket."), 1);
}

TEST_F(HandlerApiTest, QueryHandlerWithoutTargetAndDeadOptionsAreRefused) {
    LY_HANDLE options = LY_EMPTY_HANDLE;
    lyCreatePropertyBag(context_, &options, LY_PROPERTYBAGTYPE_OBJECT);
    int ticket = 0;
    EXPECT_EQ(lyRegisterMessageHandler(context_, &ticket, LY_MESSAGETYPE_QUERY, options, &Ignore, nullptr),
              LY_RESULT_NOTFOUND);
    EXPECT_EQ(lyUnregisterMessageHandler(context_, 1), LY_RESULT_NOTFOUND) << "nothing was stored";
    lyReleaseObject(&options);
    // A header on the stack with its alive mark cleared plays the released object, so the test
    // need not touch freed memory.
    ListedHeader dead(LY_OBJECT_TAG_BASE | 7);
    dead.alive = 0;
    EXPECT_EQ(lyRegisterMessageHandler(context_, &ticket, LY_MESSAGETYPE_EVENT, reinterpret_cast<LY_HANDLE>(&dead),
                                       &Ignore, nullptr),
              LY_RESULT_INVALIDARGUMENT);
    // The C function was called, but the line carries the C++ name: the options are checked behind
    // the C entry point.
    EXPECT_EQ(ErrorLines("\"hOptions\" when calling function: \"RegisterMessageHandler\""), 1);
    // The options come last: with the context bad as well, the context is named.
    EXPECT_EQ(Ly::RegisterMessageHandler(reinterpret_cast<lyContext*>(&dead), &ticket, LY_MESSAGETYPE_EVENT,
                                         reinterpret_cast<LY_HANDLE>(&dead), nullptr),
              LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(ErrorLines("\"hContext\" when calling function: \"RegisterMessageHandler\""), 1);
    // Still 1 from the earlier call. The call with two bad handles stopped at the context and
    // added no line about the options.
    EXPECT_EQ(ErrorLines("\"hOptions\" when calling function: \"RegisterMessageHandler\""), 1);
}
