// Library threads through the built-in and an application threading model:
// registration, the callback-thread guard, failed starts and teardown on a
// library thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/common/exceptions.h"
#include "environment/builtin_threading_model.h"
#include "environment/environment.h"
#include "environment/event.h"
#include "environment/thread.h"
#include "lyra/client.h"
#include "platform/platform.h"
#include "tests/support/log_capture.h"

using namespace LyraTest;
using ::testing::ElementsAre;

namespace {

// Upper limit for waits that should end much sooner; it is used up only when a test fails.
constexpr uint32_t kPatienceMs = 5000;

// Turns a raised APIException into its result code so tests can compare it. Any other exception
// passes through and fails the test. The plain function pointer accepts functions and lambdas
// without captures.
LY_RESULT ResultOf(void (*operation)()) {
    try {
        operation();
        return LY_RESULT_OK;
    } catch (const APIException& exception) {
        return exception.GetResult();
    }
}

// What a body saw about itself while it ran.
struct Observation {
    bool isLibraryThread = false;
    // Serves only to compare identity; it does not keep the thread alive.
    const Lyra::Thread* current = nullptr;
    // Starts as success, so a body that never ran cannot pass for one the guard refused.
    LY_RESULT guard = LY_RESULT_OK;
    uint32_t osThreadId = 0;
};

// Builds a body that fills in the observation and then blocks, keeping the thread alive until the
// test sets the event. Both arguments are captured by reference and must outlive the thread. The
// fields have no lock, so read them only after Join, and set the event before joining or the join
// never returns.
Lyra::Thread::Body Observe(Observation& seen, Lyra::Event& release) {
    return [&seen, &release] {
        seen.isLibraryThread = Lyra::Environment::IsLibraryThread();
        seen.current = Lyra::Thread::GetCurrentThread().get();
        seen.guard = ResultOf(&Lyra::CheckNotOnCallbackThread);
        seen.osThreadId = Lyra::Platform::CurrentThreadId();
        release.Wait();
    };
}

// An application threading model that records every call with the user
// parameter it came with, and runs the threads through the built-in model.
class RecordingModel {
public:
    // Fills the inner model's callbacks, to which each recorded call is passed on with the inner
    // model's own user parameter, not this object.
    RecordingModel() { Lyra::InstallBuiltinThreadingModel(&builtin_); }

    // The returned table carries this object's address, so the object must stay in place until the
    // destroy callback has run.
    LY_THREADINGMODEL Model() { return {&Create, &CurrentId, &Join, &Delete, &Destroy, this}; }

    // Every call but the id queries, which come often.
    std::vector<std::string> Calls() const {
        // Library threads may append while the test reads, so the list is copied under the lock.
        std::lock_guard lock(mutex_);
        return calls_;
    }

    std::atomic<bool> failCreate{false};
    std::atomic<int> idQueries{0};
    std::atomic<bool> deletedOnItsOwnThread{false};
    // Manual reset: once signalled it stays so, and a test that starts waiting late still gets
    // through.
    Lyra::Event deleted{false, false};

private:
    static RecordingModel& Self(void* userParam, const char* call) {
        auto* self = static_cast<RecordingModel*>(userParam);
        // An empty name means fetch the object without recording, as the id queries do. Other
        // calls are noted before they act, so a start that fails still appears as "create".
        if (*call != '\0') {
            std::lock_guard lock(self->mutex_);
            self->calls_.push_back(call);
        }
        return *self;
    }
    static uint32_t Create(LY_THREADENTRY entry, void* argument, void* userParam) {
        RecordingModel& self = Self(userParam, "create");
        // Throws before the inner model is asked, so no thread exists afterwards.
        if (self.failCreate) throw std::runtime_error("no thread this time");
        return self.builtin_.CreateThreadCallback(entry, argument, self.builtin_.UserParam);
    }
    static uint32_t CurrentId(void* userParam) {
        RecordingModel& self = Self(userParam, "");
        ++self.idQueries;
        return self.builtin_.GetCurrentThreadIdCallback(self.builtin_.UserParam);
    }
    static LY_BOOL Join(uint32_t id, void* userParam) {
        RecordingModel& self = Self(userParam, "join");
        return self.builtin_.JoinThreadCallback(id, self.builtin_.UserParam);
    }
    static LY_BOOL Delete(uint32_t id, void* userParam) {
        RecordingModel& self = Self(userParam, "delete");
        // This comparison works because the built-in model's ids are OS thread ids. Each deletion
        // overwrites the flag, so it describes the latest one.
        self.deletedOnItsOwnThread = id == Lyra::Platform::CurrentThreadId();
        const LY_BOOL known = self.builtin_.DeleteThreadCallback(id, self.builtin_.UserParam);
        // Signalled last, so a test woken by it finds the flag stored and the inner deletion done.
        self.deleted.Set();
        return known;
    }
    static void Destroy(void* userParam) {
        RecordingModel& self = Self(userParam, "destroy");
        self.builtin_.DestroyThreadingModelCallback(self.builtin_.UserParam);
    }

    LY_THREADINGMODEL builtin_{};
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

// An application threading model with ids of its own, numbered from 0 in
// the order of the starts, running each thread through the built-in model.
// It can refuse one start, which it reports by throwing.
class NumberingModel {
public:
    // Joins and deletes by id, in the order they came.
    struct Ledger {
        // Holds ids in ascending order, since they are handed out and appended under one lock. A
        // refused start leaves no entry.
        std::vector<uint32_t> started;
        std::vector<uint32_t> joined;
        std::vector<uint32_t> deleted;
    };

    // The answer to an id query on a thread this model did not start. Zero cannot serve for that,
    // because it is the first real id.
    static constexpr uint32_t kApplicationThread = 0xFFFFFFFFu;

    NumberingModel() { Lyra::InstallBuiltinThreadingModel(&builtin_); }

    // As with the recording model, the address handed out here must stay valid until the destroy
    // callback has run.
    LY_THREADINGMODEL Model() { return {&Create, &CurrentId, &Join, &Delete, &Destroy, this}; }

    Ledger Record() const {
        std::lock_guard lock(mutex_);
        return ledger_;
    }

    // The start with this number (1: the first) throws; 0: none does.
    int failingStart = 0;
    Lyra::Event destroyed{false, false};

private:
    // Carries the chosen id to the new thread together with the library's entry point and
    // argument.
    struct Launch {
        uint32_t id;
        LY_THREADENTRY entry;
        void* argument;
    };

    static NumberingModel& Self(void* userParam) { return *static_cast<NumberingModel*>(userParam); }
    static uint32_t& OwnId() {
        // Each thread has its own copy, which keeps the default unless RunLaunch overwrites it.
        // Queries therefore need no lock.
        static thread_local uint32_t id = kApplicationThread;
        return id;
    }
    static void RunLaunch(void* raw) {
        // Takes over the allocation that Create gave up and frees it when the entry returns.
        const std::unique_ptr<Launch> launch(static_cast<Launch*>(raw));
        // Must come before the entry runs, or the library's first id query on this thread would
        // get the application value.
        OwnId() = launch->id;
        launch->entry(launch->argument);
    }
    static uint32_t Create(LY_THREADENTRY entry, void* argument, void* userParam) {
        NumberingModel& self = Self(userParam);
        // Held until the OS id is stored. The new thread may run at once, but a join or delete for
        // it has to pass through Note, which waits here and then finds the mapping.
        std::lock_guard lock(self.mutex_);
        // Counts refused starts as well, so exactly one start fails. With failingStart 2, the
        // first start passes and gets id 0, the second throws, and a third would get id 1. The
        // count is at least 1 here, so 0 never matches.
        if (++self.starts_ == self.failingStart) throw std::runtime_error("no thread this time");
        const auto id = static_cast<uint32_t>(self.ledger_.started.size());
        auto launch = std::make_unique<Launch>(Launch{id, entry, argument});
        self.osIds_[id] = self.builtin_.CreateThreadCallback(&RunLaunch, launch.get(), self.builtin_.UserParam);
        // Ownership is given up only after the start succeeded; if it throws, the launch is freed
        // here. The new thread may already have deleted the object, but release does not touch it.
        launch.release();
        self.ledger_.started.push_back(id);
        return id;
    }
    static uint32_t CurrentId(void*) { return OwnId(); }
    static LY_BOOL Join(uint32_t id, void* userParam) {
        NumberingModel& self = Self(userParam);
        // Note drops the lock before returning. The join below can block until the thread ends,
        // and other threads may need the lock meanwhile.
        const uint32_t osId = self.Note(id, &Ledger::joined);
        return self.builtin_.JoinThreadCallback(osId, self.builtin_.UserParam);
    }
    static LY_BOOL Delete(uint32_t id, void* userParam) {
        NumberingModel& self = Self(userParam);
        const uint32_t osId = self.Note(id, &Ledger::deleted);
        return self.builtin_.DeleteThreadCallback(osId, self.builtin_.UserParam);
    }
    static void Destroy(void* userParam) {
        NumberingModel& self = Self(userParam);
        self.builtin_.DestroyThreadingModelCallback(self.builtin_.UserParam);
        // Signalled after the inner model is destroyed, because the waiting test may then let this
        // object go.
        self.destroyed.Set();
    }

    // Appends the id to the chosen list and translates it to the OS id. An unknown id is recorded
    // too, so the ledger check exposes it, and translates to 0.
    uint32_t Note(uint32_t id, std::vector<uint32_t> Ledger::*calls) {
        std::lock_guard lock(mutex_);
        (ledger_.*calls).push_back(id);
        const auto osId = osIds_.find(id);
        return osId == osIds_.end() ? 0 : osId->second;
    }

    LY_THREADINGMODEL builtin_{};
    mutable std::mutex mutex_;
    int starts_ = 0;
    std::map<uint32_t, uint32_t> osIds_;
    Ledger ledger_;
};

// Every thread the model started was joined and deleted once, and nothing
// else was.
void ExpectEachStartedThreadJoinedAndDeleted(const NumberingModel::Ledger& ledger) {
    // Joins are reduced to distinct ids, so joining a thread twice passes: 1, 0, 1 becomes 0, 1.
    // Deletions keep their duplicates, so deleting a thread twice fails. The started list is
    // already in order.
    std::vector<uint32_t> joined = ledger.joined;
    std::sort(joined.begin(), joined.end());
    joined.erase(std::unique(joined.begin(), joined.end()), joined.end());
    std::vector<uint32_t> deleted = ledger.deleted;
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(joined, ledger.started);
    EXPECT_EQ(deleted, ledger.started);
}

class ApplicationModelThreads : public ::testing::Test {
protected:
    void SetUp() override {
        LY_THREADINGMODEL threading = model.Model();
        // The table is a local that ends with SetUp, while its user parameter points to the
        // fixture's model, which lives on.
        ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_THREADINGMODEL, nullptr, &threading, nullptr, nullptr),
                  LY_RESULT_OK);
    }
    // The model must outlive the environment, which a library thread may
    // be the last to release.
    void TearDown() override {
        LY_BOOL initialized = LY_FALSE;
        lyIsLyraInitialized(&initialized);
        // Some tests uninitialise by themselves to inspect the calls, so this must not be done
        // blindly.
        if (initialized) lyUninitializeLyra();
        WaitForEnvironmentEnd();
    }

    RecordingModel model;
};

}  // namespace

TEST(BuiltinModelThreads, RegisteredAndRecognisedOnlyWhileRunning) {
    ScopedEnvironment environment;
    // Declared after the environment and so released before it ends.
    auto instance = Lyra::Environment::GetInstance();
    Observation seen;
    Lyra::Event release;
    auto thread = Lyra::Thread::Create(Observe(seen, release));
    // The body is still blocked on the event, so the thread is certainly running during the
    // lookup.
    const uint32_t id = thread->GetId();
    EXPECT_EQ(instance->Threads().Find(id), thread) << "registered before its body runs";

    release.Set();
    thread->Join();
    EXPECT_TRUE(seen.isLibraryThread);
    // The handle is still held, so the address cannot have been reused by another thread object.
    EXPECT_EQ(seen.current, thread.get());
    EXPECT_EQ(seen.guard, LY_RESULT_CALLEDFROMCALLBACKTHREAD);
    EXPECT_EQ(seen.osThreadId, id) << "the built-in model uses the OS thread id";
    EXPECT_EQ(instance->Threads().Find(id), nullptr) << "unregistered once the body has returned";

    // The same three questions, asked on the test's own thread, get the opposite answers.
    EXPECT_FALSE(Lyra::Environment::IsLibraryThread());
    EXPECT_EQ(Lyra::Thread::GetCurrentThread(), nullptr);
    EXPECT_EQ(ResultOf(&Lyra::CheckNotOnCallbackThread), LY_RESULT_OK);
}

TEST(BuiltinModelThreads, GuardTextOnALibraryThread) {
    ScopedEnvironment environment;
    std::string text;
    auto thread = Lyra::Thread::Create([&text] {
        try {
            Lyra::CheckNotOnCallbackThread();
        } catch (const APIException& exception) {
            text = exception.what();
        }
    });
    // The join also makes it safe to read the text that the other thread wrote.
    thread->Join();
    EXPECT_EQ(text, "Function may not be called from an Lyra callback thread.");
}

TEST(BuiltinModelThreads, JoinAnswersAtOnceForUnknownAndFinishedThreads) {
    ScopedEnvironment environment;
    const LY_THREADINGMODEL& model = Lyra::Environment::GetInstance()->ThreadingModel();
    // An id the model does not know gives false at once, rather than blocking or raising.
    EXPECT_EQ(model.JoinThreadCallback(0x7fffffff, model.UserParam), LY_FALSE);
    EXPECT_EQ(model.DeleteThreadCallback(0x7fffffff, model.UserParam), LY_FALSE);

    auto thread = Lyra::Thread::Create([] {});
    thread->Join();
    // The handle is still held and the thread already joined; a second join reports true, unlike
    // the unknown id.
    EXPECT_EQ(model.JoinThreadCallback(thread->GetId(), model.UserParam), LY_TRUE) << "finished stays finished";
}

TEST(BuiltinModelThreads, ThrowingBodyEndsOnlyItsThread) {
    ScopedEnvironment environment;
    auto instance = Lyra::Environment::GetInstance();
    // The plus signs turn both lambdas into the same function pointer type, which the list needs.
    // The second throws an int, so handling only std::exception would not be enough: an exception
    // leaving a thread ends the process.
    for (auto body : {+[] { throw std::runtime_error("body failed"); }, +[] { throw 42; }}) {
        auto thread = Lyra::Thread::Create(body);
        thread->Join();
        EXPECT_EQ(instance->Threads().Find(thread->GetId()), nullptr);
    }
}

TEST(LibraryThreads, NeedAnEnvironment) {
    // Without an environment this query just answers no, while the guard and thread creation raise
    // an error.
    EXPECT_FALSE(Lyra::Environment::IsLibraryThread());
    EXPECT_EQ(ResultOf(&Lyra::CheckNotOnCallbackThread), LY_RESULT_ENVIRONMENTNOTINITIALIZED);
    EXPECT_EQ(ResultOf([] { Lyra::Thread::Create([] {}); }), LY_RESULT_ENVIRONMENTNOTINITIALIZED);
}

TEST(ThreadRegistry, AddKeepsTheFirstEntryAndRemoveIgnoresUnknownIds) {
    ScopedEnvironment environment;
    auto first = std::make_shared<Lyra::Thread>([] {});
    auto second = std::make_shared<Lyra::Thread>([] {});
    Lyra::ThreadRegistry registry;
    // Here 7 and 8 are merely keys. The second Add under 7 changes nothing, and removing 8 leaves
    // 7 in place.
    registry.Add(7, first);
    registry.Add(7, second);
    registry.Remove(8);
    EXPECT_EQ(registry.Find(7), first);
    registry.Remove(7);
    EXPECT_EQ(registry.Find(7), nullptr);
}

TEST_F(ApplicationModelThreads, EveryThreadGoesThroughTheModelWithItsUserParam) {
    Observation seen;
    Lyra::Event release;
    auto thread = Lyra::Thread::Create(Observe(seen, release));
    release.Set();
    thread->Join();
    // Drops the test's handle so that the deletion comes before the environment is torn down.
    thread.reset();
    EXPECT_TRUE(seen.isLibraryThread);
    EXPECT_EQ(seen.guard, LY_RESULT_CALLEDFROMCALLBACKTHREAD);
    // Only checked for being used, since the number of queries is no fixed part of the contract.
    EXPECT_GT(model.idQueries.load(), 0);
    ASSERT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    EXPECT_THAT(model.Calls(), ElementsAre("create", "join", "delete", "destroy"));
}

TEST_F(ApplicationModelThreads, FailedStartRaisesAndLeavesNothingToJoin) {
    model.failCreate = true;
    // The model's runtime_error does not reach the caller as such; it arrives as an API exception
    // with this code.
    EXPECT_EQ(ResultOf([] { Lyra::Thread::Create([] {}); }), LY_RESULT_UNKNOWNERROR);
    ASSERT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    EXPECT_THAT(model.Calls(), ElementsAre("create", "destroy")) << "nothing to join or delete";
}

TEST_F(ApplicationModelThreads, ThreadDroppedByItsOwnerReleasesItselfWithoutWaiting) {
    Lyra::Event release;
    auto thread = Lyra::Thread::Create([&release] { release.Wait(); });
    // The handle must go before the event is set. Otherwise the body could finish first and the
    // deletion would happen on the test's thread, missing the case under test.
    thread.reset();
    release.Set();
    // A thread joining itself would never reach the deletion, and this wait would run out after
    // 5000 ms.
    ASSERT_TRUE(model.deleted.Wait(kPatienceMs)) << "the thread waited for itself";
    EXPECT_TRUE(model.deletedOnItsOwnThread);
}

TEST_F(ApplicationModelThreads, EnvironmentReleasedOnALibraryThreadTearsDownInOrder) {
    Lyra::Event release;
    auto thread = Lyra::Thread::Create([&release] { release.Wait(); });
    thread.reset();
    // Succeeds although a thread is still running; the real teardown is left to that thread.
    ASSERT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    LY_BOOL initialized = LY_FALSE;
    lyIsLyraInitialized(&initialized);
    EXPECT_EQ(initialized, LY_TRUE) << "a running library thread keeps the environment";

    release.Set();
    ASSERT_TRUE(WaitForEnvironmentEnd());
    EXPECT_TRUE(model.deletedOnItsOwnThread);
    // No join appears, as the last release happens on the thread itself, and the model is
    // destroyed only after the deletion.
    EXPECT_THAT(model.Calls(), ElementsAre("create", "delete", "destroy"));
}

// A context's whole life with the model: initialise, make the context,
// release it, uninitialise. Returns what making the context gave.
LY_RESULT LiveAContext(NumberingModel& model) {
    LY_THREADINGMODEL threading = model.Model();
    EXPECT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_THREADINGMODEL, nullptr, &threading, nullptr, nullptr),
              LY_RESULT_OK);
    lyContext* context = LY_EMPTY_HANDLE;
    const LY_RESULT created = lyCreateContext(&context, LY_FALSE);
    // Only a context that was made is released; after a failure the handle must still be empty.
    if (created == LY_RESULT_OK) {
        EXPECT_EQ(lyReleaseContext(&context), LY_RESULT_OK);
    } else {
        EXPECT_EQ(context, LY_EMPTY_HANDLE);
    }
    EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_OK) << "a context made or not keeps nothing in use";
    // Teardown may finish on a library thread after the uninitialise call returns. The caller's
    // model goes out of scope soon afterwards, so this wait keeps it alive long enough.
    EXPECT_TRUE(model.destroyed.Wait(kPatienceMs));
    return created;
}

TEST(NumberedFromZeroThreads, ServeAContextAndAreAllJoinedAndDeleted) {
    NumberingModel model;
    EXPECT_EQ(LiveAContext(model), LY_RESULT_OK);
    const NumberingModel::Ledger ledger = model.Record();
    // Guards the next check, since front on an empty list is undefined.
    ASSERT_FALSE(ledger.started.empty());
    // Confirms that id 0 was really in play, so treating it as "no thread" would show up below.
    EXPECT_EQ(ledger.started.front(), 0u);
    ExpectEachStartedThreadJoinedAndDeleted(ledger);
}

// Whichever of a context's thread starts fails, the context is not made, the
// threads started before it are joined and deleted, and nothing waits for
// the one that never ran.
TEST(NumberedFromZeroThreads, AFailedStartFailsTheContextCleanly) {
    // Measured with a run in which nothing fails, so the loop follows the library when a context's
    // number of threads changes.
    size_t startsPerContext = 0;
    {
        NumberingModel model;
        ASSERT_EQ(LiveAContext(model), LY_RESULT_OK);
        startsPerContext = model.Record().started.size();
    }
    ASSERT_GT(startsPerContext, 0u);
    for (int failing = 1; failing <= static_cast<int>(startsPerContext); ++failing) {
        SCOPED_TRACE("failing start " + std::to_string(failing));
        // A fresh model each round restarts both the start count and the ids.
        NumberingModel model;
        model.failingStart = failing;
        EXPECT_EQ(LiveAContext(model), LY_RESULT_UNKNOWNERROR);
        const NumberingModel::Ledger ledger = model.Record();
        // When start 3 fails, two threads were started, with ids 0 and 1, and no later start was
        // attempted.
        EXPECT_EQ(ledger.started.size(), static_cast<size_t>(failing - 1));
        ExpectEachStartedThreadJoinedAndDeleted(ledger);
    }
}
