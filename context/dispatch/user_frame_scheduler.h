#pragma once

#include <concurrentqueue/concurrentqueue.h>

#include "context/dispatch/scheduler.h"

namespace Lyra {

// Queues jobs until the application runs them with lyPerformScheduledJobs.
// Library threads push while the application takes, without a lock.
class UserFrameScheduler final : public IScheduler {
public:
    void Schedule(const std::function<void()>& job) override { queue_.enqueue(job); }

    // Runs queued jobs on the calling thread until the queue is empty; jobs
    // queued meanwhile run too. A job that throws is destroyed and the
    // exception goes on; the jobs behind it stay queued.
    void PerformScheduledJobs();

private:
    moodycamel::ConcurrentQueue<std::function<void()>> queue_;
};

}  // namespace Lyra
