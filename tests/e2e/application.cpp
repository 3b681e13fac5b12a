#include "tests/e2e/application.h"

#include <cstdio>

#include "tests/support/environment_end.h"

namespace LyraTest {
namespace {

// Bounds the pause between two checks, so a condition that changes without a Notify, such as a
// recorded Completion, is still noticed soon.
constexpr std::chrono::milliseconds kPollSlice{2};

// Raised while WaitUntil runs the scheduled jobs.
thread_local bool t_inFrame = false;

}  // namespace

Application::Application(LY_SCHEDULINGMODE mode) : mode_(mode) {
    // Created before the library is initialised, since the scheduling model handed over there
    // comes from this thread.
    if (mode == LY_SCHEDULINGMODE_CUSTOM) jobs_ = std::make_unique<JobThread>();
    const LY_SCHEDULINGMODEL scheduling = jobs_ ? jobs_->Model() : LY_SCHEDULINGMODEL{mode, nullptr, nullptr, nullptr};
    // Only the warnings and errors, for a failing test to show.
    const LY_LOGGINGMODEL logging{LY_LOGTARGET_CALLBACK,
                                  [](LY_LOGLEVEL level, const char* scope, const char* message, void*) {
                                      if (level >= LY_LOGLEVEL_WARNING) std::printf("[lyra %s] %s\n", scope, message);
                                  },
                                  nullptr, nullptr};
    const auto flags = static_cast<LY_LYRACOMPONENTOVERRIDEFLAGS>(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL |
                                                                  LY_LYRACOMPONENTOVERRIDEFLAGS_SCHEDULINGMODEL);
    initialized_ = lyInitializeLyra(flags, &logging, nullptr, &scheduling, nullptr) == LY_RESULT_OK;
    EXPECT_TRUE(initialized_);
    EXPECT_EQ(lyCreateContext(&context_, LY_FALSE), LY_RESULT_OK);
    int ticket = 0;
    // Registered before any connection is enabled, so that Connect can count on seeing the first
    // state.
    EXPECT_EQ(lyRegisterConnectionStateChangedHandler(
                  context_, &ticket,
                  [](LY_CONNECTIONSTATE state, void* self) {
                      auto* application = static_cast<Application*>(self);
                      application->states.Add(state);
                      application->Notify();
                  },
                  this),
              LY_RESULT_OK);
}

Application::~Application() {
    if (context_ != nullptr) {
        Disconnect();
        EXPECT_EQ(lyReleaseContext(&context_), LY_RESULT_OK);
    }
    // The job thread runs what the library still hands it until the
    // environment has gone; only then may the callbacks' state go.
    if (initialized_) {
        EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
        WaitForEnvironmentEnd();
    }
    jobs_.reset();
}

std::thread::id Application::HandlerThread() const {
    if (mode_ == LY_SCHEDULINGMODE_USERFRAME) return std::this_thread::get_id();
    if (mode_ == LY_SCHEDULINGMODE_CUSTOM) return jobs_->Id();
    // A default id belongs to no thread, so it never equals the id of a running one.
    return {};
}

bool Application::InFrame() const {
    if (mode_ == LY_SCHEDULINGMODE_USERFRAME) return t_inFrame;
    if (mode_ == LY_SCHEDULINGMODE_CUSTOM) return std::this_thread::get_id() == jobs_->Id();
    return true;
}

void Application::Notify() {
    std::lock_guard lock(mutex_);
    ++notifications_;
    notified_.notify_all();
}

bool Application::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        uint64_t seen = 0;
        {
            std::lock_guard lock(mutex_);
            seen = notifications_;
        }
        if (mode_ == LY_SCHEDULINGMODE_USERFRAME) {
            t_inFrame = true;
            EXPECT_EQ(lyPerformScheduledJobs(context_), LY_RESULT_OK);
            t_inFrame = false;
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Jobs queued for this thread wake nobody: user frames poll.
        std::unique_lock lock(mutex_);
        notified_.wait_for(lock, kPollSlice, [&] { return notifications_ != seen; });
    }
}

void Application::Connect() {
    // States of earlier connections stay in the recorder: with 3 already there, entries 3 and 4
    // are the ones checked.
    const size_t before = states.Values().size();
    ASSERT_EQ(lyEnableConnection(context_), LY_RESULT_OK);
    enabled_ = true;
    ASSERT_TRUE(WaitUntil(states, [&](const std::vector<LY_CONNECTIONSTATE>& seen) {
        return seen.size() >= before + 2;
    })) << "no connection";
    const std::vector<LY_CONNECTIONSTATE> seen = states.Values();
    EXPECT_EQ(seen[before], LY_CONNECTIONSTATE_TRYINGTOCONNECT);
    EXPECT_EQ(seen[before + 1], LY_CONNECTIONSTATE_CONNECTED);
    LY_CONNECTIONSTATE state = LY_CONNECTIONSTATE_DISCONNECTED;
    EXPECT_EQ(lyGetConnectionState(context_, &state), LY_RESULT_OK);
    EXPECT_EQ(state, LY_CONNECTIONSTATE_CONNECTED);
}

void Application::Disconnect() {
    // Only a connection that was successfully enabled is disabled, and only once.
    if (!enabled_) return;
    enabled_ = false;
    EXPECT_EQ(lyDisableConnection(context_), LY_RESULT_OK);
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores and needs each to be unique.
std::string SchedulingModeName(const ::testing::TestParamInfo<LY_SCHEDULINGMODE>& info) {
    switch (info.param) {
        case LY_SCHEDULINGMODE_DIRECTCALL:
            return "DirectCall";
        case LY_SCHEDULINGMODE_USERFRAME:
            return "UserFrame";
        case LY_SCHEDULINGMODE_CUSTOM:
            return "Custom";
    }
    return "Unknown";
}

}  // namespace LyraTest
