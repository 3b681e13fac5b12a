// The library as an application uses it, through its public header only:
// initialised in one scheduling mode, with one context whose connection
// state is recorded.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "lyra/client.h"
#include "tests/support/job_thread.h"
#include "tests/transport/recorder.h"

namespace LyraTest {

// Generous for a loaded machine; a passing test never waits this long.
inline constexpr std::chrono::milliseconds kWait{5000};

class Application {
public:
    explicit Application(LY_SCHEDULINGMODE mode);
    // Disables the connection, releases the context and uninitialises.
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    lyContext* Context() const { return context_; }
    LY_SCHEDULINGMODE Mode() const { return mode_; }
    // Where handlers must run in this mode: this thread for user frames, the
    // job thread for custom scheduling; nothing for direct calls.
    std::thread::id HandlerThread() const;
    // Whether the calling thread runs this application's jobs now: inside
    // a lyPerformScheduledJobs of WaitUntil with user frames, on the job
    // thread with custom scheduling, anywhere with direct calls.
    bool InFrame() const;

    // Waits until done() holds; with user frames it runs the scheduled jobs
    // on this thread meanwhile, as an application's frame loop does.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kWait);
    // Until done(the recorder's values) holds.
    template <typename T, typename Done>
    bool WaitUntil(Recorder<T>& recorder, Done done, std::chrono::milliseconds timeout = kWait) {
        return WaitUntil([&] { return done(recorder.Values()); }, timeout);
    }

    // Enables the connection and waits for "trying to connect", then "connected".
    void Connect();

    Recorder<LY_CONNECTIONSTATE> states;
    // The calls of the application's callbacks, for waits to wake up on.
    void Notify();

private:
    void Disconnect();

    const LY_SCHEDULINGMODE mode_;
    std::unique_ptr<JobThread> jobs_;
    lyContext* context_ = nullptr;
    bool initialized_ = false;
    bool enabled_ = false;
    std::mutex mutex_;
    std::condition_variable notified_;
    uint64_t notifications_ = 0;
};

// The three scheduling modes, and their names for parameterised tests.
#define LY_EVERY_SCHEDULING_MODE \
    ::testing::Values(LY_SCHEDULINGMODE_DIRECTCALL, LY_SCHEDULINGMODE_USERFRAME, LY_SCHEDULINGMODE_CUSTOM)
std::string SchedulingModeName(const ::testing::TestParamInfo<LY_SCHEDULINGMODE>& info);

}  // namespace LyraTest
