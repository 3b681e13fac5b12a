// Action commands, built-in keys and the configuration tool through their
// entry points, without an engine: the checks and their texts, the commands
// they build, and what a failing step leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "lyra/client.hpp"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_hook.h"

using namespace LyraTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// What a built command carries.
struct BuiltCommand {
    // Value-initialised, so a description has a defined type even if reading the type from the
    // command fails.
    LY_COMMANDTYPE type{};
    std::string name;
    std::string value;
    // Compares type, name and value in turn, which lets EXPECT_EQ and ElementsAre work on whole
    // commands.
    bool operator==(const BuiltCommand&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, so it must
// stay in the same namespace as BuiltCommand.
void PrintTo(const BuiltCommand& command, std::ostream* out) {
    *out << "{" << command.type << ", " << command.name << "=" << command.value << "}";
}

// Reads a command back through the public entry points: its type, its data bag, then the bag's
// single property. What cannot be read stays empty, so a command without a bag, or with other than
// one property, shows up as a mismatch in the comparison and not as a crash.
BuiltCommand Describe(LY_CONSTHANDLE command) {
    BuiltCommand built;
    lyGetCommandType(command, &built.type);
    LY_HANDLE bag = LY_EMPTY_HANDLE;
    if (lyGetCommandData(command, &bag) != LY_RESULT_OK) return built;
    lyProperty* property = nullptr;
    // Goes in as room for one property and is compared with one afterwards.
    int count = 1;
    if (lyGetProperties(bag, &property, &count) == LY_RESULT_OK && count == 1) {
        char text[64] = {};
        int size = sizeof text;
        lyGetPropertyName(property, text, &size);
        built.name = text;
        int integer = 0;
        // The name call was given the address of size, so the full capacity of 64 is set again
        // before the buffer is reused for the value. The name itself is already copied into
        // built.name.
        size = sizeof text;
        // Integer first, string second. An integer 9 is stored as the text "9", so one field can
        // hold both kinds of value.
        if (lyGetPropertyValueAsInteger(property, &integer) == LY_RESULT_OK) {
            built.value = std::to_string(integer);
        } else if (lyGetPropertyValueAsString(property, text, &size) == LY_RESULT_OK) {
            built.value = text;
        }
    }
    // The bag came with a handle of its own. Keeping it would leave the bag alive and spoil the
    // object counts that the tests take after releasing a command.
    lyReleaseObject(&bag);
    return built;
}

// Every command the Ly:: execution is given, in place of sending it.
std::vector<BuiltCommand> executed;
// Kept so that a test can run the completion itself, at a moment of its choice.
std::function<void(LY_CONSTHANDLE)> lastCompletion;
// Stands in for the execution hook. The command is described during the call because the entry
// points release their temporary command afterwards. The completion is stored and not run, and OK
// makes the caller go on as if the command had been sent.
LY_RESULT RecordExecution(LY_HANDLE command, const std::function<void(LY_CONSTHANDLE)>& completion) {
    executed.push_back(Describe(command));
    lastCompletion = completion;
    return LY_RESULT_OK;
}

// Gives each test an environment with captured log lines and one context with object tracking, and
// resets the recorded executions, which are globals shared by the tests.
class ActionApiTest : public ::testing::Test {
protected:
    // Tracking must be on, since lyGetTrackedObjects refuses a context created without it. The
    // count is taken last, so that MadeObjects() starts from zero for the test body.
    void SetUp() override {
        ASSERT_EQ(lyCreateContext(&context_, LY_TRUE), LY_RESULT_OK);
        executed.clear();
        lastCompletion = nullptr;
        ownObjects_ = TrackedObjects();
    }
    void TearDown() override {
        // The recorded completion sits in a global and would outlive the test, so it is dropped
        // before the context is released.
        lastCompletion = nullptr;
        lyReleaseContext(&context_);
    }

    // Returns the captured messages in order without looking at their level. The tests match the
    // whole list, so one extra log line makes them fail.
    std::vector<std::string> Errors() const {
        std::vector<std::string> messages;
        for (const auto& line : environment_.log.Lines()) messages.push_back(line.message);
        return messages;
    }
    // Beyond those the context holds itself.
    int MadeObjects() const { return TrackedObjects() - ownObjects_; }
    // A null buffer with size 0 asks for the number of objects alone. The result code is ignored,
    // so a failing call would count as 0.
    int TrackedObjects() const {
        int count = 0;
        lyGetTrackedObjects(context_, nullptr, &count);
        return count;
    }

    // Members are destroyed after TearDown has run, so the context is released while the
    // environment still exists.
    ScopedEnvironment environment_;
    lyContext* context_ = LY_EMPTY_HANDLE;
    int ownObjects_ = 0;
};

// The text as it appears in the log. It is the exception's text followed by " @ " and the function
// name, so the function appears twice, for example at the end as: The argument was NULL. @
// lyEnableBuiltinKeys
std::string InvalidArgument(const char* parameter, const char* function, const char* detail) {
    return std::string("An invalid argument was passed as parameter: \"") + parameter + "\" when calling function: \"" +
           function + "\". " + detail + " @ " + function;
}

}  // namespace

TEST_F(ActionApiTest, ActionCommandIsReturnedUnexecutedWithItsType) {
    ScopedHook<Ly::ExecuteCommandAsyncHook> record(&Ly::SetExecuteCommandAsyncHook, &RecordExecution);
    LY_HANDLE command = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateActionCommand(context_, &command, static_cast<LY_ACTIONTYPE>(9)), LY_RESULT_OK);
    EXPECT_EQ(Describe(command), (BuiltCommand{LY_COMMANDTYPE_EXECUTEACTION, "ActionType", "9"}));
    // The execution hook is installed just for this check: creating an action command must not
    // send it.
    EXPECT_TRUE(executed.empty());
    lyReleaseObject(&command);
    EXPECT_EQ(MadeObjects(), 0);
}

// Later arguments are wrong as well in the second and third calls, so the parameter named in the
// log shows which check ran first. The second call has type 10, a null out pointer and no context,
// and reports actionType. The third has a valid type, a filled out variable and no context, and
// reports phCommand.
TEST_F(ActionApiTest, ActionCommandChecksTypeThenOutHandleThenContext) {
    LY_HANDLE command = LY_EMPTY_HANDLE;
    LY_HANDLE held = reinterpret_cast<LY_HANDLE>(context_);
    const char* fn = "lyCreateActionCommand";
    EXPECT_EQ(lyCreateActionCommand(context_, &command, static_cast<LY_ACTIONTYPE>(0)), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(lyCreateActionCommand(nullptr, nullptr, static_cast<LY_ACTIONTYPE>(10)), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(lyCreateActionCommand(nullptr, &held, LY_ACTIONTYPE_LOWEST), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(lyCreateActionCommand(nullptr, &command, LY_ACTIONTYPE_LOWEST), LY_RESULT_INVALIDARGUMENT);
    EXPECT_THAT(Errors(),
                ElementsAre(InvalidArgument("actionType", fn, "The argument was an invalid LY_ACTIONTYPE."),
                            InvalidArgument("actionType", fn, "The argument was an invalid LY_ACTIONTYPE."),
                            InvalidArgument("phCommand", fn,
                                            "The argument was not an empty handle which is required for assignment."),
                            InvalidArgument("hContext", fn, "The handle must not be LY_EMPTY_HANDLE.")));
    // The first and last calls were given this variable, and a refused call must leave it empty.
    EXPECT_EQ(command, LY_EMPTY_HANDLE);
}

// A step that fails after the command was made gives it back: the caller's
// variable stays empty and nothing is left alive.
TEST_F(ActionApiTest, FailingStepReleasesTheNewCommand) {
    // Replaces the step that attaches the data bag with one that fails. The unary plus turns the
    // captureless lambda into a plain function pointer.
    ScopedHook<lySetCommandDataHook> failing(
        &lySetSetCommandDataHook, +[](LY_HANDLE, LY_HANDLE) { return LY_RESULT_CANCELLED; });
    LY_HANDLE command = LY_EMPTY_HANDLE;
    // The result of the failing step comes back unchanged. The log line has no detail, as the step
    // gave none.
    EXPECT_EQ(lyCreateActionCommand(context_, &command, LY_ACTIONTYPE_HIGHEST), LY_RESULT_CANCELLED);
    EXPECT_EQ(command, LY_EMPTY_HANDLE);
    EXPECT_EQ(MadeObjects(), 0);
    EXPECT_THAT(Errors(), ElementsAre("Error @ lyCreateActionCommand"));
}

TEST_F(ActionApiTest, ExecutedCommandsCarryTheirValueUnchanged) {
    ScopedHook<Ly::ExecuteCommandAsyncHook> record(&Ly::SetExecuteCommandAsyncHook, &RecordExecution);
    // An empty std::function, the C++ counterpart of passing a NULL callback to the C forms.
    const std::function<void(LY_CONSTHANDLE)> none;
    EXPECT_EQ(lyEnableBuiltinKeys(context_, "window 1", nullptr, nullptr), LY_RESULT_OK);
    // Two bytes that form one UTF-8 character. They must arrive byte for byte, without a
    // conversion.
    EXPECT_EQ(Ly::DisableBuiltinKeys(context_, "\xC3\xA5", none), LY_RESULT_OK);
    // The tool travels as an integer property, and Describe writes it in decimal: the highest
    // value appears as 10000001 and the lowest as 1.
    EXPECT_EQ(lyLaunchConfigurationTool(context_, LY_CONFIGURATIONTOOL_HIGHEST, nullptr, nullptr), LY_RESULT_OK);
    EXPECT_EQ(Ly::LaunchConfigurationTool(context_, LY_CONFIGURATIONTOOL_LOWEST, none), LY_RESULT_OK);
    EXPECT_THAT(executed,
                ElementsAre(BuiltCommand{LY_COMMANDTYPE_ENABLEBUILTINKEYS, "WindowId", "window 1"},
                            BuiltCommand{LY_COMMANDTYPE_DISABLEBUILTINKEYS, "WindowId", "\xC3\xA5"},
                            BuiltCommand{LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL, "ConfigurationTool", "10000001"},
                            BuiltCommand{LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL, "ConfigurationTool", "1"}));
    // The temporary command and bag are given back; the request would keep the command.
    EXPECT_EQ(MadeObjects(), 0);
}

// Covers the C and the Ly:: forms, which log under different names: the first with the ly prefix,
// the second without. Rows with two bad arguments also fix the order. An empty windowId or a tool
// of 0 is reported even though the context is null too.
TEST_F(ActionApiTest, ExecutingChecksEveryFormWithItsOwnName) {
    const std::function<void(LY_CONSTHANDLE)> none;
    // Casts plain numbers, so that values outside the enumeration can be passed: 0 lies just below
    // the lowest tool and 10000002 just above the highest.
    const auto tool = [](int value) { return static_cast<LY_CONFIGURATIONTOOL>(value); };
    struct Case {
        std::function<LY_RESULT()> call;
        std::string expected;
    };
    const Case cases[] = {
        {[&] { return lyEnableBuiltinKeys(context_, nullptr, nullptr, nullptr); },
         InvalidArgument("windowId", "lyEnableBuiltinKeys", "The argument was NULL.")},
        {[&] { return lyDisableBuiltinKeys(nullptr, "", nullptr, nullptr); },
         InvalidArgument("windowId", "lyDisableBuiltinKeys", "The argument was empty string.")},
        {[&] { return Ly::EnableBuiltinKeys(nullptr, "", none); },
         InvalidArgument("windowId", "EnableBuiltinKeys", "The argument was empty string.")},
        {[&] { return Ly::DisableBuiltinKeys(nullptr, "w", none); },
         InvalidArgument("hContext", "DisableBuiltinKeys", "The handle must not be LY_EMPTY_HANDLE.")},
        {[&] { return lyLaunchConfigurationTool(nullptr, tool(0), nullptr, nullptr); },
         InvalidArgument("ConfigurationTool", "lyLaunchConfigurationTool",
                         "The argument was an invalid LY_CONFIGURATIONTOOL.")},
        {[&] { return Ly::LaunchConfigurationTool(context_, tool(10000002), none); },
         InvalidArgument("ConfigurationTool", "LaunchConfigurationTool",
                         "The argument was an invalid LY_CONFIGURATIONTOOL.")},
        {[&] { return Ly::LaunchConfigurationTool(nullptr, tool(1), none); },
         InvalidArgument("hContext", "LaunchConfigurationTool", "The handle must not be LY_EMPTY_HANDLE.")},
    };
    for (const Case& each : cases) {
        // The log keeps growing through the loop, so each row is judged by what it adds. Exactly
        // one new line is expected, which also shows that a C form and the Ly:: form beneath it do
        // not both log the same failure.
        const size_t before = Errors().size();
        EXPECT_EQ(each.call(), LY_RESULT_INVALIDARGUMENT);
        const auto errors = Errors();
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_EQ(errors.size(), before + 1);
        EXPECT_EQ(errors.back(), each.expected);
    }
}

// The C forms call the Ly:: entry points, so those hooks serve them too, and
// a NULL callback is never called.
TEST_F(ActionApiTest, CFormsCallTheLyEntryPointsWithTheirCallback) {
    ScopedHook<Ly::ExecuteCommandAsyncHook> record(&Ly::SetExecuteCommandAsyncHook, &RecordExecution);
    static int called = 0;
    // A static keeps its value when the test is repeated in one process, so it is set to zero
    // here.
    called = 0;
    ScopedHook<Ly::EnableBuiltinKeysHook> hook(
        &Ly::SetEnableBuiltinKeysHook,
        +[](lyContext*, const char*, const std::function<void(LY_CONSTHANDLE)>& callback) {
            // The hook calls back at once. If the C form handed its callback and user pointer on
            // correctly, the counter goes from 0 to 1, and NOTFOUND must come back as the C form's
            // own result.
            callback(nullptr);
            return LY_RESULT_NOTFOUND;
        });
    EXPECT_EQ(lyEnableBuiltinKeys(
                  context_, "w", +[](LY_CONSTHANDLE, void* count) { ++*static_cast<int*>(count); }, &called),
              LY_RESULT_NOTFOUND);
    EXPECT_EQ(called, 1);
    // This function is not hooked, so the call goes on to RecordExecution, which stores the
    // completion it was given.
    EXPECT_EQ(lyDisableBuiltinKeys(context_, "w", nullptr, nullptr), LY_RESULT_OK);
    // Calling an empty std::function would throw, so the test first makes sure that there is
    // something to call. It then runs it and expects the counter to stay at 1.
    ASSERT_TRUE(lastCompletion);
    lastCompletion(nullptr);
    EXPECT_EQ(called, 1);
}

// The promise carries the result from whichever thread completes the request to the test. The call
// itself still reports OK: the lack of a connection shows in the completion alone.
TEST_F(ActionApiTest, WithoutAConnectionTheCallCompletesWithCancelled) {
    std::promise<LY_RESULT> completed;
    ASSERT_EQ(Ly::LaunchConfigurationTool(context_, LY_CONFIGURATIONTOOL_LOWEST,
                                          [&](LY_CONSTHANDLE asyncData) {
                                              LY_RESULT result{};
                                              lyGetAsyncDataResultCode(asyncData, &result);
                                              completed.set_value(result);
                                          }),
              LY_RESULT_OK);
    auto future = completed.get_future();
    // The limit turns a completion that does not come into a failure. Without it get() would block
    // for good.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(future.get(), LY_RESULT_CANCELLED);
}
