// The application's own thread for custom scheduling: it runs every job the
// library hands it, in order, also those still queued when it stops. A test
// may hold the jobs back, as a busy application does.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "lyra/client.h"

namespace LyraTest {

class JobThread {
public:
    JobThread() : thread_([this] { Run(); }) {}
    ~JobThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            held_ = false;
            queued_.notify_all();
        }
        thread_.join();
    }
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    // The scheduling model that hands the library's jobs to this thread.
    LY_SCHEDULINGMODEL Model() { return {LY_SCHEDULINGMODE_CUSTOM, &JobThread::Schedule, nullptr, this}; }
    static void Schedule(LY_SCHEDULEDJOB job, void* argument, void* self) {
        auto* jobs = static_cast<JobThread*>(self);
        std::lock_guard lock(jobs->mutex_);
        jobs->jobs_.emplace_back(job, argument);
        jobs->queued_.notify_all();
    }
    std::thread::id Id() const { return thread_.get_id(); }

    // Jobs queued from now on wait until Resume; the one running finishes.
    void Hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void Resume() {
        std::lock_guard lock(mutex_);
        held_ = false;
        queued_.notify_all();
    }

private:
    void Run() {
        for (;;) {
            std::pair<LY_SCHEDULEDJOB, void*> next;
            {
                std::unique_lock lock(mutex_);
                queued_.wait(lock, [this] { return stopping_ || (!held_ && !jobs_.empty()); });
                if (jobs_.empty()) return;
                next = jobs_.front();
                jobs_.pop_front();
            }
            next.first(next.second);
        }
    }

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::pair<LY_SCHEDULEDJOB, void*>> jobs_;
    bool held_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace LyraTest
