// The frame every entry point shares: environment check, argument checks,
// the hooked call and the catch ladder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "api/common/exceptions.h"
#include "environment/thread_hooks.h"
#include "lyra/client.h"
#include "tests/support/log_capture.h"

using namespace LyraTest;
using ::testing::HasSubstr;

namespace {

const char* const kNoEnvironment =
    "The Lyra client environment has not been initialized. Use lyInitializeLyra() prior to any other call.";

// Replaces the lyWriteLogMessage implementation for one test.
class ScopedHook {
public:
    // The setter returns the hook it replaces, and keeping that value lets the destructor put it
    // back even when an ASSERT leaves the test early. Otherwise a replaced implementation would
    // stay in force for the tests that follow.
    explicit ScopedHook(lyWriteLogMessageHook hook) : previous_(lySetWriteLogMessageHook(hook)) {}
    ~ScopedHook() { lySetWriteLogMessageHook(previous_); }

private:
    lyWriteLogMessageHook previous_;
};

struct Handler {
    // Shared by the whole process, since the handler is a plain function without an object; a test
    // must clear it before it compares.
    static inline std::vector<std::string> calls;
    // Joins the arguments into one string such as "lyWriteLogMessage/level/user". The user pointer
    // is read as a null-terminated string, so this handler must not be registered with a null
    // user.
    static void Record(const char* function, const char* parameter, void* user) {
        calls.push_back(std::string(function) + "/" + parameter + "/" + static_cast<const char*>(user));
    }
    // An int is not derived from std::exception, so a clause for std::exception would let it
    // through.
    static void Throw(const char*, const char*, void*) { throw 42; }
};

}  // namespace

TEST(Frame, BeforeInitialisationReturns3AndWritesToDebuggerOutput) {
    DebugOutputCapture debug;
    // The environment check comes before the argument checks: level 0 is invalid but 3 wins.
    EXPECT_EQ(lyWriteLogMessage(static_cast<LY_LOGLEVEL>(0), "s", "m"), LY_RESULT_ENVIRONMENTNOTINITIALIZED);
    EXPECT_EQ(debug.Text(), std::string("ERROR@API: ") + kNoEnvironment + " @ lyWriteLogMessage\n");
}

TEST(Frame, ExemptOperationsRunWithoutEnvironment) {
    LY_BOOL initialized = 7;
    EXPECT_EQ(lyIsLyraInitialized(&initialized), LY_RESULT_OK);
    EXPECT_EQ(initialized, LY_FALSE);
    DebugOutputCapture debug;
    // Exempt means free of the environment check alone; a null pointer is still refused, and with
    // no environment its message goes to the debugger output.
    EXPECT_EQ(lyIsLyraInitialized(nullptr), LY_RESULT_INVALIDARGUMENT);
    EXPECT_THAT(debug.Text(), HasSubstr("\"pInitialized\" when calling function: \"lyIsLyraInitialized\""));
}

TEST(Frame, InvalidArgumentCallsHandlerThenLogs) {
    ScopedEnvironment environment;
    Handler::calls.clear();
    char user[] = "user";
    ASSERT_EQ(lySetInvalidArgumentHandler(&Handler::Record, user), LY_RESULT_OK);
    EXPECT_EQ(lyWriteLogMessage(static_cast<LY_LOGLEVEL>(5), "s", "m"), LY_RESULT_INVALIDARGUMENT);
    EXPECT_THAT(Handler::calls, ::testing::ElementsAre("lyWriteLogMessage/level/user"));
    EXPECT_TRUE(environment.log.Contains(
        LY_LOGLEVEL_ERROR, "API",
        "An invalid argument was passed as parameter: \"level\" when calling function: \"lyWriteLogMessage\". "
        "The argument was an invalid LY_LOGLEVEL. @ lyWriteLogMessage"));
    // The registered user pointer refers to the local array, so the handler has to go before the
    // test returns.
    lySetInvalidArgumentHandler(nullptr, nullptr);
}

TEST(Frame, ThrowingHandlerIsContained) {
    ScopedEnvironment environment;
    lySetInvalidArgumentHandler(&Handler::Throw, nullptr);
    EXPECT_EQ(lyWriteLogMessage(static_cast<LY_LOGLEVEL>(0), "s", "m"), LY_RESULT_INVALIDARGUMENT);
    // The handler's exception neither replaces the result of the argument check nor adds a line of
    // its own.
    EXPECT_EQ(environment.log.Lines().size(), 1u);
    lySetInvalidArgumentHandler(nullptr, nullptr);
}

TEST(Frame, ThreadHooksBracketTheHandler) {
    // No log callback here: it would be bracketed by the hooks as well.
    ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_NONE, nullptr, nullptr, nullptr, nullptr), LY_RESULT_OK);
    static std::vector<std::string> events;
    events.clear();
    // The attach hook gets an empty cookie slot and fills it; the detach hook compares what it is
    // handed with that address, which proves the value travels from one to the other unchanged.
    Lyra::ThreadAttachHook = [](void** cookie) {
        events.push_back(*cookie == nullptr ? "attach(null)" : "attach(?)");
        *cookie = &events;
    };
    Lyra::ThreadDetachHook = [](void* cookie) { events.push_back(cookie == &events ? "detach" : "detach(?)"); };
    lySetInvalidArgumentHandler([](const char*, const char*, void*) { events.push_back("handler"); }, nullptr);
    lyWriteLogMessage(static_cast<LY_LOGLEVEL>(0), "s", "m");
    EXPECT_THAT(events, ::testing::ElementsAre("attach(null)", "handler", "detach"));

    events.clear();
    // Both thread hooks stay installed here, so the empty list shows they are tied to the handler
    // call and not to the failed check.
    lySetInvalidArgumentHandler(nullptr, nullptr);
    lyWriteLogMessage(static_cast<LY_LOGLEVEL>(0), "s", "m");
    EXPECT_TRUE(events.empty()) << "no hooks without a handler";
    Lyra::ThreadAttachHook = nullptr;
    Lyra::ThreadDetachHook = nullptr;
    EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
}

// ---- the catch ladder, one row per kind of exception -----------------------

struct LadderCase {
    const char* name;
    lyWriteLogMessageHook hook;
    LY_RESULT result;
    const char* logged;
};

// Thrown by address, so it needs static storage to be still alive when the clause reads its text
// and result.
APIException g_keptAlive("kept alive", static_cast<LY_RESULT>(12));

// Each hook leaves in a different way, and the row gives what the caller then sees. A clause for a
// reference does not match a thrown pointer, so the pointer rows exercise clauses of their own.
// The null APIException pointer has a matching type but nothing to read, and must end with the
// same generic text as the thrown integer.
const LadderCase kLadder[] = {
    {"InvalidArgument",
     [](LY_LOGLEVEL, const char*, const char*) -> LY_RESULT { Lyra::ThrowInvalidArgument("f", "p", "d"); },
     LY_RESULT_INVALIDARGUMENT, "An invalid argument was passed as parameter: \"p\" when calling function: \"f\". d"},
    {"ApiByValue",
     [](LY_LOGLEVEL, const char*, const char*) -> LY_RESULT { throw APIException("not here", LY_RESULT_NOTFOUND); },
     LY_RESULT_NOTFOUND, "not here"},
    {"ApiByPointer", [](LY_LOGLEVEL, const char*, const char*) -> LY_RESULT { throw &g_keptAlive; },
     static_cast<LY_RESULT>(12), "kept alive"},
    {"RuntimeError", [](LY_LOGLEVEL, const char*, const char*) -> LY_RESULT { throw std::runtime_error("boom"); },
     LY_RESULT_UNKNOWNERROR, "boom"},
    {"RuntimeErrorPointer",
     [](LY_LOGLEVEL, const char*, const char*) -> LY_RESULT {
         static std::runtime_error error("boom pointer");
         throw &error;
     },
     LY_RESULT_UNKNOWNERROR, "boom pointer"},
    {"ExceptionPointer",
     [](LY_LOGLEVEL, const char*, const char*) -> LY_RESULT {
         static std::bad_alloc error;
         // The cast sets the thrown type to std::exception*, because a throw goes by the static
         // type of its operand; without it the row would throw a std::bad_alloc*.
         throw static_cast<std::exception*>(&error);
     },
     LY_RESULT_UNKNOWNERROR, "std::bad_alloc"},
    {"StdException", [](LY_LOGLEVEL, const char*, const char*) -> LY_RESULT { throw std::bad_alloc(); },
     LY_RESULT_UNKNOWNERROR, "std::bad_alloc"},
    {"Integer", [](LY_LOGLEVEL, const char*, const char*) -> LY_RESULT { throw 7; }, LY_RESULT_UNKNOWNERROR,
     "Unknown error occurred"},
    {"NullPointer",
     [](LY_LOGLEVEL, const char*, const char*) -> LY_RESULT { throw static_cast<APIException*>(nullptr); },
     LY_RESULT_UNKNOWNERROR, "Unknown error occurred"},
    {"ReturnedCode", [](LY_LOGLEVEL, const char*, const char*) { return LY_RESULT_BUFFERTOOSMALL; },
     LY_RESULT_BUFFERTOOSMALL, nullptr},
};

class Ladder : public ::testing::TestWithParam<LadderCase> {};

TEST_P(Ladder, ConvertsToResultAndLogsOnce) {
    ScopedEnvironment environment;
    // Declared after the environment, so the previous hook is back before the environment object
    // is destroyed.
    ScopedHook hook(GetParam().hook);
    EXPECT_EQ(lyWriteLogMessage(LY_LOGLEVEL_INFO, "s", "m"), GetParam().result);
    auto lines = environment.log.Lines();
    if (GetParam().logged == nullptr) {
        EXPECT_TRUE(lines.empty()) << "a returned code is not logged";
        return;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LY_LOGLEVEL_ERROR);
    EXPECT_EQ(lines[0].scope, "API");
    EXPECT_EQ(lines[0].message, std::string(GetParam().logged) + " @ lyWriteLogMessage");
}

INSTANTIATE_TEST_SUITE_P(EveryClause, Ladder, ::testing::ValuesIn(kLadder),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Frame, HookSetterExchangesAndNullRestoresTheImplementation) {
    ScopedEnvironment environment;
    const lyWriteLogMessageHook replacement = [](LY_LOGLEVEL, const char*, const char*) { return LY_RESULT_OK; };
    EXPECT_EQ(lySetWriteLogMessageHook(replacement), &lyWriteLogMessage_impl);
    EXPECT_EQ(lySetWriteLogMessageHook(nullptr), replacement);
    // Passing null installs the implementation and does not store null; otherwise this second null
    // would return null.
    EXPECT_EQ(lySetWriteLogMessageHook(nullptr), &lyWriteLogMessage_impl);
    EXPECT_EQ(lyWriteLogMessage(LY_LOGLEVEL_WARNING, "Test", "through the restored implementation"), LY_RESULT_OK);
    EXPECT_EQ(environment.log.Lines().back().message, "through the restored implementation");
}

TEST(Frame, ChecksStayInForceForReplacedImplementation) {
    ScopedEnvironment environment;
    static int calls = 0;
    calls = 0;
    ScopedHook hook([](LY_LOGLEVEL, const char*, const char*) {
        ++calls;
        return LY_RESULT_OK;
    });
    // Level 9 is refused before the hook is reached, so the count stays 0; the valid level that
    // follows raises it to 1.
    EXPECT_EQ(lyWriteLogMessage(static_cast<LY_LOGLEVEL>(9), "s", "m"), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(lyWriteLogMessage(LY_LOGLEVEL_WARNING, "s", "m"), LY_RESULT_OK);
    EXPECT_EQ(calls, 1);
}

TEST(Frame, NestedFailureIsRaisedAgainAsError) {
    try {
        Lyra::ThrowIfFailed(LY_RESULT_NOTFOUND);
        FAIL();
    } catch (const APIException& exception) {
        EXPECT_STREQ(exception.what(), "Error");
        EXPECT_EQ(exception.GetResult(), LY_RESULT_NOTFOUND);
    }
    EXPECT_TRUE(Lyra::ThrowIfFailed(LY_RESULT_OK));
}

TEST(Frame, ThrowingSinkIsContained) {
    LY_LOGGINGMODEL model{LY_LOGTARGET_CALLBACK, [](LY_LOGLEVEL, const char*, const char*, void*) { throw 1; }, nullptr,
                          nullptr};
    ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL, &model, nullptr, nullptr, nullptr),
              LY_RESULT_OK);
    // The implementation's write throws an int out of the sink, and the attempt to log that
    // failure meets the same sink again. Neither may escape, and the first decides the result.
    EXPECT_EQ(lyWriteLogMessage(LY_LOGLEVEL_INFO, "s", "m"), LY_RESULT_UNKNOWNERROR);
    // Here the check has already settled the result, so a sink that throws while the message is
    // logged cannot turn it into LY_RESULT_UNKNOWNERROR.
    EXPECT_EQ(lyWriteLogMessage(static_cast<LY_LOGLEVEL>(0), "s", "m"), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
}
