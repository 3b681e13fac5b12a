// Log levels, line format and the three sinks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/common/exceptions.h"
#include "environment/component_logger.h"
#include "environment/logging.h"
#include "environment/thread_hooks.h"
#include "lyra/client.h"
#include "tests/support/log_capture.h"

using namespace LyraTest;

namespace {

// Keeps the library initialised with the given logging model for one scope, overriding nothing
// else. Tests declare their capture before this object, so it is destroyed after the environment
// that writes to it. Failures use EXPECT because googletest's ASSERT macros cannot be used in a
// constructor or destructor.
class ScopedLogging {
public:
    explicit ScopedLogging(const LY_LOGGINGMODEL& model) {
        EXPECT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL, &model, nullptr, nullptr, nullptr),
                  LY_RESULT_OK);
    }
    ~ScopedLogging() { EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_OK); }
};

// Stands in for a component's context.
struct NamedOwner {
    // Supplies the part of a scope that stands before the dot.
    std::string GetName() const { return "Context_2"; }
};

}  // namespace

TEST(Logging, LevelNames) {
    EXPECT_EQ(Lyra::GetLogLevelName(LY_LOGLEVEL_DEBUG), "debug");
    EXPECT_EQ(Lyra::GetLogLevelName(LY_LOGLEVEL_INFO), "info");
    EXPECT_EQ(Lyra::GetLogLevelName(LY_LOGLEVEL_WARNING), "WARNING");
    EXPECT_EQ(Lyra::GetLogLevelName(LY_LOGLEVEL_ERROR), "ERROR");
    // A value outside the enumeration gets a fallback name instead of an error.
    EXPECT_EQ(Lyra::GetLogLevelName(static_cast<LY_LOGLEVEL>(9)), "UNKNOWN-LOG-LEVEL");
    // The formatted line has no line end; the console and debugger outputs checked below do end in
    // one.
    EXPECT_EQ(Lyra::FormatLogLine(LY_LOGLEVEL_INFO, "S", "M"), "info@S: M");
}

TEST(Logging, ConsoleThenDebuggerEachOnce) {
    DebugOutputCapture debug;
    ScopedLogging logging({LY_LOGTARGET_CONSOLE | LY_LOGTARGET_DEBUGGER, nullptr, nullptr, nullptr});
    // Capturing starts after initialisation, so only output from the two writes can count.
    testing::internal::CaptureStdout();
    EXPECT_EQ(lyWriteLogMessage(LY_LOGLEVEL_INFO, "Scope", "Message"), LY_RESULT_OK);
    // A message below the threshold is dropped but still reports success, so callers need not
    // check the level first.
    EXPECT_EQ(lyWriteLogMessage(LY_LOGLEVEL_DEBUG, "Scope", "dropped"), LY_RESULT_OK);
    // Comparing the whole text catches a doubled line as well as a missing one.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "info@Scope: Message\n");
    EXPECT_EQ(debug.Text(), "info@Scope: Message\n");
}

TEST(Logging, CallbackGetsPartsAndUserParam) {
    LogCapture capture;
    ScopedLogging logging(capture.Model());
    EXPECT_EQ(lyWriteLogMessage(LY_LOGLEVEL_WARNING, "Scope", "Message"), LY_RESULT_OK);
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The callback gets level, scope and message separately, not joined as "WARNING@Scope:
    // Message".
    EXPECT_EQ(lines[0].level, LY_LOGLEVEL_WARNING);
    EXPECT_EQ(lines[0].scope, "Scope");
    EXPECT_EQ(lines[0].message, "Message");
}

TEST(Logging, LevelOutsideRangeIsInvalid) {
    LogCapture capture;
    ScopedLogging logging(capture.Model());
    EXPECT_EQ(lyWriteLogMessage(static_cast<LY_LOGLEVEL>(0), "s", "m"), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(lyWriteLogMessage(static_cast<LY_LOGLEVEL>(5), "s", "m"), LY_RESULT_INVALIDARGUMENT);
    // A refused level is not silent: two bad calls leave two lines at the callback.
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(Logging, NullTextsAreWrittenEmpty) {
    LogCapture capture;
    ScopedLogging logging(capture.Model());
    EXPECT_EQ(lyWriteLogMessage(LY_LOGLEVEL_INFO, nullptr, nullptr), LY_RESULT_OK);
    // Stops the test before element 0 of an empty list could be read.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].scope, "");
}

TEST(Logging, CallbackTargetWithoutCallbackBuildsNoSink) {
    ScopedLogging logging({LY_LOGTARGET_CALLBACK, nullptr, nullptr, nullptr});
    // With the callback bit set but no function given, the write succeeds and goes nowhere.
    EXPECT_EQ(lyWriteLogMessage(LY_LOGLEVEL_INFO, "s", "m"), LY_RESULT_OK);
}

TEST(Logging, NoModelNoOutput) {
    DebugOutputCapture debug;
    // Called directly because the helper takes a reference and cannot pass a null model.
    ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL, nullptr, nullptr, nullptr, nullptr),
              LY_RESULT_OK);
    EXPECT_EQ(lyWriteLogMessage(static_cast<LY_LOGLEVEL>(0), "s", "m"), LY_RESULT_INVALIDARGUMENT);
    // Ending the library before the check lets the capture cover shutdown output too.
    EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    EXPECT_EQ(debug.Text(), "") << "the debugger fallback is only for a missing environment";
}

TEST(Logging, CallbackThatLogsDoesNotDeadlock) {
    // A lambda used as a C callback cannot capture, so the counter is static and must be cleared
    // for repeated runs.
    static int calls = 0;
    calls = 0;
    LY_LOGGINGMODEL model{LY_LOGTARGET_CALLBACK,
                          [](LY_LOGLEVEL, const char*, const char*, void*) {
                              ++calls;
                              lyWriteLogMessage(LY_LOGLEVEL_ERROR, "nested", "dropped");
                          },
                          nullptr, nullptr};
    ScopedLogging logging(model);
    EXPECT_EQ(lyWriteLogMessage(LY_LOGLEVEL_INFO, "s", "m"), LY_RESULT_OK);
    // One call means the nested message was neither delivered recursively nor queued for later.
    EXPECT_EQ(calls, 1);
}

TEST(Logging, HooksBracketCallbackAndDestroy) {
    static std::vector<std::string> events;
    events.clear();
    Lyra::ThreadAttachHook = [](void**) { events.push_back("attach"); };
    Lyra::ThreadDetachHook = [](void*) { events.push_back("detach"); };
    {
        // The inner block ends the library while the hooks are still installed, so the destroy
        // callback is recorded too.
        ScopedLogging logging({LY_LOGTARGET_CALLBACK | LY_LOGTARGET_DEBUGGER,
                               [](LY_LOGLEVEL, const char*, const char*, void*) { events.push_back("log"); },
                               [](void*) { events.push_back("destroy"); }, nullptr});
        DebugOutputCapture debug;
        lyWriteLogMessage(LY_LOGLEVEL_INFO, "s", "m");
    }
    // The hooks are global and would otherwise keep recording in later tests.
    Lyra::ThreadAttachHook = nullptr;
    Lyra::ThreadDetachHook = nullptr;
    // The first three events come from the write and the last three from shutdown. The debugger
    // target adds no attach or detach of its own.
    EXPECT_THAT(events, ::testing::ElementsAre("attach", "log", "detach", "attach", "destroy", "detach"));
}

TEST(Logging, ComponentScopes) {
    LogCapture capture;
    ScopedLogging logging(capture.Model());
    const NamedOwner context;
    Lyra::ComponentLogger owned(&context, "InteractionLayer");
    // Without an owner the scope is the bare name, with no leading dot.
    Lyra::ComponentLogger bare(static_cast<const NamedOwner*>(nullptr), "NamedPipe");
    owned.Log(LY_LOGLEVEL_INFO, "one");
    bare.Log(LY_LOGLEVEL_ERROR, "two");
    EXPECT_TRUE(capture.Contains(LY_LOGLEVEL_INFO, "Context_2.InteractionLayer", "one"));
    EXPECT_TRUE(capture.Contains(LY_LOGLEVEL_ERROR, "NamedPipe", "two"));
}

TEST(Logging, ComponentLoggerNeedsEnvironment) {
    // Construction alone throws, before anything is logged. This relies on earlier tests having
    // uninitialised the library.
    EXPECT_THROW(Lyra::ComponentLogger(static_cast<const NamedOwner*>(nullptr), "X"), APIException);
}
