// Library threads through the built-in and an application threading model:
// registration, the callback-thread guard, failed starts and teardown on a
// library thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/exceptions.h"
#include "context/event.h"
#include "environment/builtin_threading_model.h"
#include "environment/environment.h"
#include "environment/thread.h"
#include "lyra/client.h"
#include "platform/platform.h"
#include "tests/support/log_capture.h"

using namespace LyraTest;
using ::testing::ElementsAre;

namespace {

constexpr uint32_t kPatienceMs = 5000;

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
    const Lyra::Thread* current = nullptr;
    LY_RESULT guard = LY_RESULT_OK;
    uint32_t osThreadId = 0;
};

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
    RecordingModel() { Lyra::InstallBuiltinThreadingModel(&builtin_); }

    LY_THREADINGMODEL Model() { return {&Create, &CurrentId, &Join, &Delete, &Destroy, this}; }

    // Every call but the id queries, which come often.
    std::vector<std::string> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    std::atomic<bool> failCreate{false};
    std::atomic<int> idQueries{0};
    std::atomic<bool> deletedOnItsOwnThread{false};
    Lyra::Event deleted{false, false};

private:
    static RecordingModel& Self(void* userParam, const char* call) {
        auto* self = static_cast<RecordingModel*>(userParam);
        if (*call != '\0') {
            std::lock_guard lock(self->mutex_);
            self->calls_.push_back(call);
        }
        return *self;
    }
    static uint32_t Create(LY_THREADENTRY entry, void* argument, void* userParam) {
        RecordingModel& self = Self(userParam, "create");
        if (self.failCreate) return 0;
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
        self.deletedOnItsOwnThread = id == Lyra::Platform::CurrentThreadId();
        const LY_BOOL known = self.builtin_.DeleteThreadCallback(id, self.builtin_.UserParam);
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

class ApplicationModelThreads : public ::testing::Test {
protected:
    void SetUp() override {
        LY_THREADINGMODEL threading = model.Model();
        ASSERT_EQ(lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_THREADINGMODEL, nullptr, &threading, nullptr, nullptr),
                  LY_RESULT_OK);
    }
    // The model must outlive the environment, which a library thread may
    // be the last to release.
    void TearDown() override {
        LY_BOOL initialized = LY_FALSE;
        lyIsLyraInitialized(&initialized);
        if (initialized) lyUninitializeLyra();
        WaitForEnvironmentEnd();
    }

    RecordingModel model;
};

}  // namespace

TEST(BuiltinModelThreads, RegisteredAndRecognisedOnlyWhileRunning) {
    ScopedEnvironment environment;
    auto instance = Lyra::Environment::GetInstance();
    Observation seen;
    Lyra::Event release;
    auto thread = Lyra::Thread::Create(Observe(seen, release));
    const uint32_t id = thread->GetId();
    EXPECT_EQ(instance->Threads().Find(id), thread) << "registered before its body runs";

    release.Set();
    thread->Join();
    EXPECT_TRUE(seen.isLibraryThread);
    EXPECT_EQ(seen.current, thread.get());
    EXPECT_EQ(seen.guard, LY_RESULT_CALLEDFROMCALLBACKTHREAD);
    EXPECT_EQ(seen.osThreadId, id) << "the built-in model uses the OS thread id";
    EXPECT_EQ(instance->Threads().Find(id), nullptr) << "unregistered once the body has returned";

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
    thread->Join();
    EXPECT_EQ(text, "Function may not be called from an Lyra callback thread.");
}

TEST(BuiltinModelThreads, JoinAnswersAtOnceForUnknownAndFinishedThreads) {
    ScopedEnvironment environment;
    const LY_THREADINGMODEL& model = Lyra::Environment::GetInstance()->ThreadingModel();
    EXPECT_EQ(model.JoinThreadCallback(0x7fffffff, model.UserParam), LY_FALSE);
    EXPECT_EQ(model.DeleteThreadCallback(0x7fffffff, model.UserParam), LY_FALSE);

    auto thread = Lyra::Thread::Create([] {});
    thread->Join();
    EXPECT_EQ(model.JoinThreadCallback(thread->GetId(), model.UserParam), LY_TRUE) << "finished stays finished";
}

TEST(BuiltinModelThreads, ThrowingBodyEndsOnlyItsThread) {
    ScopedEnvironment environment;
    auto instance = Lyra::Environment::GetInstance();
    for (auto body : {+[] { throw std::runtime_error("body failed"); }, +[] { throw 42; }}) {
        auto thread = Lyra::Thread::Create(body);
        thread->Join();
        EXPECT_EQ(instance->Threads().Find(thread->GetId()), nullptr);
    }
}

TEST(LibraryThreads, NeedAnEnvironment) {
    EXPECT_FALSE(Lyra::Environment::IsLibraryThread());
    EXPECT_EQ(ResultOf(&Lyra::CheckNotOnCallbackThread), LY_RESULT_ENVIRONMENTNOTINITIALIZED);
    EXPECT_EQ(ResultOf([] { Lyra::Thread::Create([] {}); }), LY_RESULT_ENVIRONMENTNOTINITIALIZED);
}

TEST(ThreadRegistry, AddKeepsTheFirstEntryAndRemoveIgnoresUnknownIds) {
    ScopedEnvironment environment;
    auto first = std::make_shared<Lyra::Thread>([] {});
    auto second = std::make_shared<Lyra::Thread>([] {});
    Lyra::ThreadRegistry registry;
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
    thread.reset();
    EXPECT_TRUE(seen.isLibraryThread);
    EXPECT_EQ(seen.guard, LY_RESULT_CALLEDFROMCALLBACKTHREAD);
    EXPECT_GT(model.idQueries.load(), 0);
    ASSERT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    EXPECT_THAT(model.Calls(), ElementsAre("create", "join", "delete", "destroy"));
}

TEST_F(ApplicationModelThreads, FailedStartRaisesAndRegistersNothing) {
    model.failCreate = true;
    EXPECT_EQ(ResultOf([] { Lyra::Thread::Create([] {}); }), LY_RESULT_UNKNOWNERROR);
    EXPECT_EQ(Lyra::Environment::GetInstance()->Threads().Find(0), nullptr);
    ASSERT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    EXPECT_THAT(model.Calls(), ElementsAre("create", "destroy")) << "nothing to join or delete";
}

TEST_F(ApplicationModelThreads, ThreadDroppedByItsOwnerReleasesItselfWithoutWaiting) {
    Lyra::Event release;
    auto thread = Lyra::Thread::Create([&release] { release.Wait(); });
    thread.reset();
    release.Set();
    ASSERT_TRUE(model.deleted.Wait(kPatienceMs)) << "the thread waited for itself";
    EXPECT_TRUE(model.deletedOnItsOwnThread);
}

TEST_F(ApplicationModelThreads, EnvironmentReleasedOnALibraryThreadTearsDownInOrder) {
    Lyra::Event release;
    auto thread = Lyra::Thread::Create([&release] { release.Wait(); });
    thread.reset();
    ASSERT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
    LY_BOOL initialized = LY_FALSE;
    lyIsLyraInitialized(&initialized);
    EXPECT_EQ(initialized, LY_TRUE) << "a running library thread keeps the environment";

    release.Set();
    ASSERT_TRUE(WaitForEnvironmentEnd());
    EXPECT_TRUE(model.deletedOnItsOwnThread);
    EXPECT_THAT(model.Calls(), ElementsAre("create", "delete", "destroy"));
}
