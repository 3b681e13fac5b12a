// Contexts through their entry points: names, tracking, shutdown with every
// time-out path, release and the environment's use count.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "context/context.h"
#include "environment/environment.h"
#include "environment/event.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "tests/support/job_thread.h"
#include "tests/support/log_capture.h"

using namespace LyraTest;
using ::testing::HasSubstr;

namespace {

// Size goes in as the capacity of the buffer, 64 characters with the terminator.
std::string NameOf(lyContext* context) {
    char name[64];
    int size = sizeof name;
    EXPECT_EQ(lyGetContextName(context, name, &size), LY_RESULT_OK);
    return name;
}

// Counts the lines of exactly this level that contain the text. The comparison yields 1 or 0,
// which is added to the count, so a line counts once even if it holds the text twice.
int CountLines(const LogCapture& log, LY_LOGLEVEL level, const std::string& needle) {
    int count = 0;
    for (const LogLine& line : log.Lines())
        count += line.level == level && line.message.find(needle) != std::string::npos;
    return count;
}

// A shutdown wait that a passing test never reaches the end of.
constexpr int kLongWaitMs = 60000;

// Whether a warning holding `needle` was logged within a generous time.
bool AwaitWarning(const LogCapture& log, const std::string& needle) {
    // Uses the steady clock, so a change of the system time cannot shorten or stretch the limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongWaitMs);
    while (CountLines(log, LY_LOGLEVEL_WARNING, needle) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A property bag of the context, held by the application through a handle.
LY_HANDLE HoldBag(lyContext* context) { return GetContext(context)->CreatePropertyBag()->GetHandle(); }

// Gives back the one reference that a handle stands for. It pairs with HoldBag and with the
// handles that lyGetTrackedObjects hands out.
void Release(LY_HANDLE handle) { Lyra::ObjectFromHandle(handle)->ReleaseHandle(); }

// The fixture sets up an environment for each test, but the contexts belong to the test body,
// which has to release them itself.
class ContextTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(environment.result, LY_RESULT_OK); }
    lyContext* Create(LY_BOOL track = LY_FALSE) {
        lyContext* context = LY_EMPTY_HANDLE;
        // Non-fatal, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one. A failed creation gives the caller an empty handle.
        EXPECT_EQ(lyCreateContext(&context, track), LY_RESULT_OK);
        return context;
    }
    ScopedEnvironment environment;
};

}  // namespace

TEST_F(ContextTest, NamesCountUpAndAreNeverReused) {
    lyContext* first = Create();
    // The eight characters of "Context_" are skipped, so "Context_12" gives 12. The number is read
    // and not assumed, since contexts made earlier in the same process have already moved the
    // counter on.
    const int number = std::stoi(NameOf(first).substr(8));
    EXPECT_EQ(NameOf(first), "Context_" + std::to_string(number));
    ASSERT_EQ(lyReleaseContext(&first), LY_RESULT_OK);
    EXPECT_EQ(first, LY_EMPTY_HANDLE);
    lyContext* second = Create();
    // The first context is already released at this point, so a number that was given back on
    // release would show up here.
    EXPECT_EQ(NameOf(second), "Context_" + std::to_string(number + 1));
    EXPECT_EQ(lySetContextName(second, "Mine"), LY_RESULT_OK);
    EXPECT_EQ(NameOf(second), "Mine");
    lyReleaseContext(&second);
}

TEST_F(ContextTest, NameFollowsTheSizeProtocol) {
    lyContext* context = Create();
    lySetContextName(context, "Context_12");
    int size = 0;
    EXPECT_EQ(lyGetContextName(context, nullptr, &size), LY_RESULT_OK);
    // "Context_12" has ten characters, and the terminator makes eleven. The same number comes back
    // when the buffer is too small, so a caller can size a new buffer from either answer.
    EXPECT_EQ(size, 11);
    char small[5];
    size = 5;
    EXPECT_EQ(lyGetContextName(context, small, &size), LY_RESULT_BUFFERTOOSMALL);
    EXPECT_EQ(size, 11);
    // A null buffer is a question about the size only while the size is 0. With 4 it is a bad
    // argument.
    size = 4;
    EXPECT_EQ(lyGetContextName(context, nullptr, &size), LY_RESULT_INVALIDARGUMENT);
    lyReleaseContext(&context);
}

// Several calls carry more than one bad argument, so the logged parameter shows the order. The
// first has an invalid LY_BOOL and a filled out variable, and reports trackObjects. The third has
// a null context, -2 and 2, and reports logLeakingObjectsInfo. With the flag corrected,
// cleanupTimeout is next.
TEST_F(ContextTest, ArgumentChecksInOrder) {
    lyContext* context = Create();
    lyContext* held = context;
    EXPECT_EQ(lyCreateContext(&held, 2), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(lyCreateContext(&held, LY_FALSE), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(lyShutdownContext(nullptr, -2, 2), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(lyShutdownContext(nullptr, -2, LY_FALSE), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(lySetContextName(context, ""), LY_RESULT_INVALIDARGUMENT);
    const std::vector<std::string> expected = {
        "\"trackObjects\" when calling function: \"lyCreateContext\". The argument was an invalid LY_BOOL.",
        "\"phContext\" when calling function: \"lyCreateContext\". The argument was not an empty handle which is "
        "required for assignment.",
        "\"logLeakingObjectsInfo\" when calling function: \"lyShutdownContext\". The argument was an invalid LY_BOOL.",
        "\"cleanupTimeout\" when calling function: \"lyShutdownContext\". The argument was: -2, but is required not "
        "be less than: -1.",
        "\"name\" when calling function: \"lySetContextName\". The argument was empty string.",
    };
    for (const std::string& text : expected) {
        EXPECT_EQ(CountLines(environment.log, LY_LOGLEVEL_ERROR, text), 1) << text;
    }
    lyReleaseContext(&context);
    // The first release emptied the variable, so the second passes an empty handle. The message is
    // expected once in total, which also shows that the shutdown calls above stopped before they
    // looked at their null context.
    EXPECT_EQ(lyReleaseContext(&context), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(CountLines(environment.log, LY_LOGLEVEL_ERROR, "The handle must not be LY_EMPTY_HANDLE."), 1);
}

TEST_F(ContextTest, TrackingListsTheParametersBagUntilShutdown) {
    lyContext* context = Create(LY_TRUE);
    int size = 0;
    EXPECT_EQ(lyGetTrackedObjects(context, nullptr, &size), LY_RESULT_OK);
    // A new context already has one tracked object, its own parameters bag.
    EXPECT_EQ(size, 1);
    LY_HANDLE objects[1] = {};
    EXPECT_EQ(lyGetTrackedObjects(context, objects, &size), LY_RESULT_OK);
    EXPECT_EQ(Lyra::ObjectFromHandle(objects[0])->GetType(), LY_INTERACTIONOBJECTTYPE_PROPERTYBAG);
    // The listed handle holds a reference of its own. It has to go before the shutdown, which has
    // a time-out of 0 and would otherwise find the bag still held.
    Release(objects[0]);
    EXPECT_EQ(lyShutdownContext(context, 0, LY_FALSE), LY_RESULT_OK);
    size = 0;
    EXPECT_EQ(lyGetTrackedObjects(context, nullptr, &size), LY_RESULT_OK);
    EXPECT_EQ(size, 0);
    lyReleaseContext(&context);

    lyContext* untracked = Create(LY_FALSE);
    size = 0;
    // Tracking that is off has a result code of its own, so it cannot be mistaken for an empty
    // list.
    EXPECT_EQ(lyGetTrackedObjects(untracked, nullptr, &size), LY_RESULT_OBJECTTRACKINGNOTENABLED);
    lyReleaseContext(&untracked);
}

// A time-out of -1 skips both the wait and the report, even though a bag is held and the leak
// information is asked for.
TEST_F(ContextTest, ShutdownWithoutWaitNeverWaitsOrReports) {
    lyContext* context = Create(LY_TRUE);
    LY_HANDLE held = HoldBag(context);
    EXPECT_EQ(lyShutdownContext(context, -1, LY_TRUE), LY_RESULT_OK);
    EXPECT_EQ(CountLines(environment.log, LY_LOGLEVEL_INFO, "All interaction objects have been released!"), 0);
    EXPECT_EQ(CountLines(environment.log, LY_LOGLEVEL_WARNING, "leaking"), 0);
    // The bag is still held, so a running context would time out here. OK therefore shows that the
    // call saw the context as stopped.
    EXPECT_EQ(lyShutdownContext(context, 0, LY_TRUE), LY_RESULT_OK) << "a stopped context returns at once";
    Release(held);
    lyReleaseContext(&context);
}

TEST_F(ContextTest, ShutdownTimesOutLeavesContextRunningThenCompletes) {
    lyContext* context = Create(LY_TRUE);
    LY_HANDLE held = HoldBag(context);
    // A time-out of 0 checks once and gives up. The context must stay usable, because the call
    // after the release is expected to shut it down properly and log its completion.
    EXPECT_EQ(lyShutdownContext(context, 0, LY_TRUE), LY_RESULT_CLEANUPTIMEDOUT);
    auto lines = environment.log.Lines();
    // The count is 1: the held bag is reported, but the context's own parameters bag is not.
    const std::string report = "Detected leaking objects.\nDetected 1 leaking objects.\n";
    EXPECT_EQ(CountLines(environment.log, LY_LOGLEVEL_WARNING, report), 1);
    Release(held);
    EXPECT_EQ(lyShutdownContext(context, 0, LY_FALSE), LY_RESULT_OK);
    EXPECT_EQ(CountLines(environment.log, LY_LOGLEVEL_INFO, "Interaction Context shutdown completed!"), 1);
    lyReleaseContext(&context);
}

// The objects go as the wait reports them, so every change of the count is
// seen however slowly the machine runs; an untracked context that runs out
// of time only gives advice.
TEST_F(ContextTest, BoundedWaitWarnsOnEveryChangeOfCount) {
    // Without tracking the context knows how many objects are left but not which ones, so its
    // report can just advise turning tracking on.
    lyContext* context = Create(LY_FALSE);
    std::vector<LY_HANDLE> held = {HoldBag(context), HoldBag(context), HoldBag(context)};
    EXPECT_EQ(lyShutdownContext(context, 0, LY_TRUE), LY_RESULT_CLEANUPTIMEDOUT);
    EXPECT_EQ(CountLines(environment.log, LY_LOGLEVEL_WARNING,
                         "Enable object tracking when creating context to get details on the leaking objects!"),
              1);

    const std::string waiting = "All interaction objects have not yet been released, waiting...\n";
    // Each release waits for the warning that reports the previous count, so the counts 3 and 2
    // are both seen. The last two bags go together, and since the wait may or may not catch the
    // count at 1, nothing is expected for it.
    std::thread releaser([&] {
        EXPECT_TRUE(AwaitWarning(environment.log, waiting + "3 interaction objects"));
        Release(held[0]);
        EXPECT_TRUE(AwaitWarning(environment.log, waiting + "2 interaction objects"));
        Release(held[1]);
        Release(held[2]);
    });
    // Ends when the last bag goes, long before the time-out. The releaser holds references to
    // locals and must be joined before the test returns.
    EXPECT_EQ(lyShutdownContext(context, kLongWaitMs, LY_TRUE), LY_RESULT_OK);
    releaser.join();
    // Once per count: the wait warns on a change and does not repeat itself while the number stays
    // the same.
    EXPECT_EQ(CountLines(environment.log, LY_LOGLEVEL_WARNING, waiting + "3 interaction objects"), 1);
    EXPECT_EQ(CountLines(environment.log, LY_LOGLEVEL_WARNING, waiting + "2 interaction objects"), 1);
    lyReleaseContext(&context);
}

TEST_F(ContextTest, UninitialiseRefusedUntilReleasedAndReleaseCountsOnce) {
    lyContext* context = Create();
    LY_HANDLE held = HoldBag(context);  // keeps the context alive after release
    EXPECT_EQ(lyShutdownContext(context, -1, LY_FALSE), LY_RESULT_OK);
    EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_ENVIRONMENTSTILLINUSE) << "shut down still counts";
    // A release empties the variable it is given and no other, so the copy still points at the
    // context. The held bag keeps that context alive, which is what makes a second release through
    // the copy possible.
    lyContext* copy = context;
    ASSERT_EQ(lyReleaseContext(&context), LY_RESULT_OK);
    ASSERT_EQ(lyReleaseContext(&copy), LY_RESULT_OK);
    auto environmentRef = Lyra::Environment::GetInstance();
    // Two releases of one context lower the use count once. Counting both would give -1.
    EXPECT_EQ(environmentRef->UseCount(), 0);
    // The local reference would itself keep the environment alive, so it is dropped before the
    // last object goes.
    environmentRef.reset();
    Release(held);
}

// Setting parameters copies the source's properties into the context's own bag. After the shutdown
// that bag is gone, so the same call returns NOTFOUND with a source that is still valid.
TEST_F(ContextTest, ParametersMergeAndFailCleanlyAfterShutdown) {
    lyContext* context = Create();
    auto source = GetContext(context)->CreatePropertyBag();
    source->CreateProperty("ClientMode", LY_PROPERTYFLAG_NONE)->SetIntegerValue(3);
    LY_HANDLE sourceHandle = source->GetHandle();
    EXPECT_EQ(lySetContextParams(context, sourceHandle), LY_RESULT_OK);
    Lyra::Property* mode = nullptr;
    ASSERT_TRUE(GetContext(context)->GetParams()->TryGetProperty(mode, "ClientMode"));
    EXPECT_EQ(mode->GetIntegerValue(), 3);
    lyShutdownContext(context, -1, LY_FALSE);
    EXPECT_EQ(lySetContextParams(context, sourceHandle), LY_RESULT_NOTFOUND);
    // The handle and the shared pointer each hold the source bag, so both are given up.
    Release(sourceHandle);
    source.reset();
    lyReleaseContext(&context);
}

TEST_F(ContextTest, AgentIdIsUpperCaseAddressAndUnknownTypesFail) {
    lyContext* one = Create();
    lyContext* two = Create();
    // "AgentId" has 7 characters and the address 16, which makes 23. The search for other
    // characters starts at index 7 for the same reason.
    const std::string id = GetContext(one)->GetAgentId();
    // Spelled out: GoogleTest's regular expressions on Windows have no [0-9A-F] or {16}.
    EXPECT_EQ(id.size(), 23u) << id;
    EXPECT_THAT(id, ::testing::StartsWith("AgentId"));
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF", 7), std::string::npos) << id;
    // Both contexts are alive at this moment, so their addresses must differ. After a release an
    // address could be used again.
    EXPECT_NE(id, GetContext(two)->GetAgentId());
    // An unknown type is both logged and thrown, and the exception is the one the standard library
    // throws for an empty std::function.
    EXPECT_THROW(GetContext(one)->CreateObject(static_cast<LY_INTERACTIONOBJECTTYPE>(13), nullptr),
                 std::bad_function_call);
    EXPECT_EQ(CountLines(environment.log, LY_LOGLEVEL_ERROR, "Unknown object type: 13"), 1);
    lyReleaseContext(&one);
    lyReleaseContext(&two);
}

TEST(ContextScheduling, DirectCallRefusesScheduledJobs) {
    ScopedEnvironment environment;
    lyContext* context = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateContext(&context, LY_FALSE), LY_RESULT_OK);
    // The call is meant for the user-frame mode, where the application runs the queued jobs
    // itself. The default environment schedules in another way and refuses it.
    EXPECT_EQ(lyPerformScheduledJobs(context), LY_RESULT_WRONGSCHEDULINGMODE);
    lyReleaseContext(&context);
}

namespace {

// A user-frame environment with one context; each test releases the
// context and uninitialises the library itself.
class UserFrameScheduling : public ::testing::Test {
protected:
    void SetUp() override {
        // User-frame scheduling needs no functions from the application, so the rest of the model
        // is null. The override flag in the call below marks the model as one of the parts
        // supplied here.
        LY_SCHEDULINGMODEL model{LY_SCHEDULINGMODE_USERFRAME, nullptr, nullptr, nullptr};
        ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_SCHEDULINGMODEL, nullptr, nullptr, &model, nullptr),
                  LY_RESULT_OK);
        ASSERT_EQ(lyCreateContext(&context, LY_FALSE), LY_RESULT_OK);
    }

    lyContext* context = LY_EMPTY_HANDLE;
};

}  // namespace

// A user-frame shutdown pumps the queue: the job that holds the last object
// runs on the waiting thread, and a throwing job does not end the shutdown.
TEST_F(UserFrameScheduling, ShutdownPumpsQueuedJobs) {
    auto shared = GetContext(context);
    std::shared_ptr<Lyra::IInteractionObject> held = shared->CreatePropertyBag();
    // Queued ahead of the job that lets the bag go, so the shutdown can succeed only if the pump
    // carries on after the exception.
    shared->GetScheduler()->Schedule([] { throw std::runtime_error("job"); });
    // Captures the local by reference. That works because the shutdown below runs the job while
    // the variable still exists.
    shared->GetScheduler()->Schedule([&held] { held.reset(); });
    // The test's own reference to the context must not be what keeps it alive later on.
    shared.reset();
    EXPECT_EQ(lyShutdownContext(context, 0, LY_FALSE), LY_RESULT_OK) << "released by the pump, before the deadline";
    int ran = 0;
    // The scheduler still takes jobs after the shutdown, and the application can still run them.
    GetContext(context)->GetScheduler()->Schedule([&] { ++ran; });
    EXPECT_EQ(lyPerformScheduledJobs(context), LY_RESULT_OK);
    EXPECT_EQ(ran, 1);
    lyReleaseContext(&context);
    EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
}

// Once released, a user-frame context has no frame left to run its jobs:
// the cancelled request completes on the releasing thread, inside the
// release, and nothing keeps the context or the environment afterwards.
TEST_F(UserFrameScheduling, ReleaseRunsTheJobsLeftBehind) {
    LY_HANDLE command = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateCommand(context, &command, LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL), LY_RESULT_OK);
    // Needs no lock: the completions are expected on this thread, and the thread id is stored to
    // prove it.
    std::vector<std::pair<LY_RESULT, std::thread::id>> completions;
    ASSERT_EQ(Ly::ExecuteCommandAsync(command,
                                      [&](LY_CONSTHANDLE asyncData) {
                                          LY_RESULT result{};
                                          lyGetAsyncDataResultCode(asyncData, &result);
                                          completions.emplace_back(result, std::this_thread::get_id());
                                      }),
              LY_RESULT_OK);
    lyReleaseObject(&command);
    ASSERT_EQ(lyReleaseContext(&context), LY_RESULT_OK);
    // One completion, with CANCELLED, already there when the release returns. Nobody called
    // lyPerformScheduledJobs, so the release must have run the job.
    EXPECT_THAT(completions, ::testing::ElementsAre(std::make_pair(LY_RESULT_CANCELLED, std::this_thread::get_id())));
    ASSERT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    // Starts with the opposite of the expected answer, so a call that returned without writing the
    // variable would be noticed.
    LY_BOOL initialized = LY_TRUE;
    EXPECT_EQ(lyIsLyraInitialized(&initialized), LY_RESULT_OK);
    EXPECT_EQ(initialized, LY_FALSE) << "a queued job kept the context and the environment";
}

// The last reference may go on the context's own dispatcher, in the job that
// completes a request cancelled by the release: the teardown finishes there,
// without waiting for that thread, and the environment ends after it.
TEST(ContextTeardown, EndsOnItsOwnDispatcherWhenAPendingCompletionHoldsIt) {
    ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_NONE, nullptr, nullptr, nullptr, nullptr), LY_RESULT_OK);
    lyContext* context = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateContext(&context, LY_FALSE), LY_RESULT_OK);
    LY_HANDLE command = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateCommand(context, &command, LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL), LY_RESULT_OK);
    // Holds the completion up on the dispatcher, which keeps the teardown open until the test has
    // looked at the state in between.
    Lyra::Event release(false, false);
    std::atomic<bool> completed{false};
    ASSERT_EQ(Ly::ExecuteCommandAsync(command,
                                      [&](LY_CONSTHANDLE) {
                                          release.Wait();
                                          completed = true;
                                      }),
              LY_RESULT_OK);
    lyReleaseObject(&command);
    ASSERT_EQ(lyReleaseContext(&context), LY_RESULT_OK);
    ASSERT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    LY_BOOL initialized = LY_FALSE;
    EXPECT_EQ(lyIsLyraInitialized(&initialized), LY_RESULT_OK);
    // Uninitialising has already returned OK, yet the library still reports itself as initialised,
    // since the pending completion refers to the context.
    EXPECT_EQ(initialized, LY_TRUE) << "the completion's message holds the context";

    release.Set();
    // The completion uses locals of this test, so the test has to wait for the end on the other
    // thread before it returns.
    EXPECT_TRUE(WaitForEnvironmentEnd());
    EXPECT_TRUE(completed);
}

namespace {

// The library in the test's scheduling mode (custom: a job thread of the
// test's own, which outlives everything the test makes), a context and a
// command of it.
class CommandInModeTest : public ::testing::TestWithParam<LY_SCHEDULINGMODE> {
protected:
    // Returns through reference parameters because the ASSERT macros need a void function. They
    // leave this function alone, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as
    // well.
    void StartContextWithCommand(lyContext*& context, LY_HANDLE& command) {
        LY_SCHEDULINGMODEL model{GetParam(), nullptr, nullptr, nullptr};
        // In custom mode the jobs go to the fixture's own thread, so the whole model is replaced
        // and not just its mode.
        if (GetParam() == LY_SCHEDULINGMODE_CUSTOM) model = jobs_.Model();
        ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_SCHEDULINGMODEL, nullptr, nullptr, &model, nullptr),
                  LY_RESULT_OK);
        ASSERT_EQ(lyCreateContext(&context, LY_FALSE), LY_RESULT_OK);
        ASSERT_EQ(lyCreateCommand(context, &command, LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL), LY_RESULT_OK);
    }

private:
    JobThread jobs_;
};

// Adds nothing to its base. It gives these tests a suite name of their own, which GoogleTest needs
// to instantiate them apart from the others that share the base.
class KeptCommandTest : public CommandInModeTest {};

}  // namespace

// A command the application keeps past the release of its context can still
// be executed: the request cannot be sent, so it completes with 28, in every
// scheduling mode, and its completion lets the context and the environment
// go. A completion that executes it again is not entered anew from inside
// itself.
TEST_P(KeptCommandTest, ExecutedAfterTheReleaseCompletesWith28) {
    lyContext* context = LY_EMPTY_HANDLE;
    LY_HANDLE command = LY_EMPTY_HANDLE;
    ASSERT_NO_FATAL_FAILURE(StartContextWithCommand(context, command));
    ASSERT_EQ(lyReleaseContext(&context), LY_RESULT_OK);

    constexpr size_t kExecutions = 3;
    std::mutex mutex;
    std::vector<LY_RESULT> completions;
    std::atomic<int> inside{0};
    std::atomic<bool> nested{false};
    // Stored in a named std::function so that the body can pass itself on to the next execution.
    // It captures locals by reference, so the test must not return before the last run is over.
    std::function<void(LY_CONSTHANDLE)> completion = [&](LY_CONSTHANDLE asyncData) {
        // fetch_add returns the value from before, so a result other than 0 means that another
        // completion has not finished yet. The flag stays set once that has been seen.
        nested = nested || inside.fetch_add(1) != 0;
        LY_RESULT result{};
        lyGetAsyncDataResultCode(asyncData, &result);
        size_t count = 0;
        {
            // The lock covers the list alone. It is given up before the next execution, so a
            // completion run from inside that call would be recorded as nested and not block on
            // the mutex.
            std::lock_guard lock(mutex);
            completions.push_back(result);
            count = completions.size();
        }
        // Completions one and two execute the command again, and the third releases it. That makes
        // three results from a single call by the test, and the release lets the context go.
        if (count < kExecutions) {
            EXPECT_EQ(Ly::ExecuteCommandAsync(command, completion), LY_RESULT_OK);
        } else {
            lyReleaseObject(&command);
        }
        // Lowered after the next execution was started, so a completion entered from inside that
        // call still finds 1.
        --inside;
    };
    EXPECT_EQ(Ly::ExecuteCommandAsync(command, completion), LY_RESULT_OK);
    EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    // Only once the last completion has let the command go.
    ASSERT_TRUE(WaitForEnvironmentEnd());
    std::lock_guard lock(mutex);
    EXPECT_EQ(completions, std::vector<LY_RESULT>(kExecutions, LY_RESULT_CANCELLED));
    EXPECT_FALSE(nested);
}

// Runs the test once per scheduling mode; user-frame gets no call to lyPerformScheduledJobs, as
// the context is already released.
INSTANTIATE_TEST_SUITE_P(Modes, KeptCommandTest,
                         ::testing::Values(LY_SCHEDULINGMODE_DIRECTCALL, LY_SCHEDULINGMODE_USERFRAME,
                                           LY_SCHEDULINGMODE_CUSTOM));

namespace {

class UnsentRequestTest : public CommandInModeTest {};

}  // namespace

// A request that cannot be sent (no connection yet, or the context shut
// down) completes with 28, and never inside the call that sent it, in every
// scheduling mode: an application may hold a lock of its own around the call
// that its completion takes.
TEST_P(UnsentRequestTest, CompletesWith28OutsideTheCall) {
    lyContext* context = LY_EMPTY_HANDLE;
    LY_HANDLE command = LY_EMPTY_HANDLE;
    ASSERT_NO_FATAL_FAILURE(StartContextWithCommand(context, command));

    std::mutex mutex;
    std::condition_variable completed;
    std::vector<LY_RESULT> results;
    std::atomic<bool> sending{false};
    std::atomic<bool> insideTheCall{false};
    const std::thread::id caller = std::this_thread::get_id();
    const auto completion = [&](LY_CONSTHANDLE asyncData) {
        // The thread alone does not decide. In user-frame mode completions rightly run on the
        // caller's thread, but later, inside lyPerformScheduledJobs, when sending is false again.
        insideTheCall = insideTheCall || (sending && std::this_thread::get_id() == caller);
        LY_RESULT result{};
        lyGetAsyncDataResultCode(asyncData, &result);
        std::lock_guard lock(mutex);
        results.push_back(result);
        completed.notify_all();
    };
    // Sends one request and waits until the total number of results reaches count. The deadline
    // makes a lost completion end in a failed comparison and not in a hang.
    const auto sendAndAwait = [&](size_t count) {
        sending = true;
        EXPECT_EQ(Ly::ExecuteCommandAsync(command, completion), LY_RESULT_OK);
        sending = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongWaitMs);
        std::unique_lock lock(mutex);
        while (results.size() < count && std::chrono::steady_clock::now() < deadline) {
            if (GetParam() != LY_SCHEDULINGMODE_USERFRAME) {
                // May return early, without a new result, so the loop tests the count and the
                // deadline again.
                completed.wait_until(lock, deadline);
                continue;
            }
            // The completion runs on this thread inside the next call and takes the same mutex, so
            // holding the lock here would deadlock.
            lock.unlock();
            EXPECT_EQ(lyPerformScheduledJobs(context), LY_RESULT_OK);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            lock.lock();
        }
    };
    sendAndAwait(1);  // never connected
    ASSERT_EQ(lyShutdownContext(context, -1, LY_FALSE), LY_RESULT_OK);
    sendAndAwait(2);  // shut down
    EXPECT_FALSE(insideTheCall);
    {
        std::lock_guard lock(mutex);
        // Both reasons for not sending, no connection and a context that was shut down, give the
        // same result.
        EXPECT_EQ(results, std::vector<LY_RESULT>(2, LY_RESULT_CANCELLED));
    }
    lyReleaseObject(&command);
    ASSERT_EQ(lyReleaseContext(&context), LY_RESULT_OK);
    EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    // The environment may end on another thread after the call above has returned, so the test
    // waits for it before the next one starts the library again.
    EXPECT_TRUE(WaitForEnvironmentEnd());
}

INSTANTIATE_TEST_SUITE_P(Modes, UnsentRequestTest,
                         ::testing::Values(LY_SCHEDULINGMODE_DIRECTCALL, LY_SCHEDULINGMODE_USERFRAME,
                                           LY_SCHEDULINGMODE_CUSTOM));
