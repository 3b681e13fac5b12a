#include <memory>

#include "context/dispatch/custom_scheduler.h"
#include "context/dispatch/direct_call_scheduler.h"
#include "context/dispatch/user_frame_scheduler.h"

namespace Lyra {

std::shared_ptr<IScheduler> CreateScheduler(const LY_SCHEDULINGMODEL& model) {
    switch (model.Mode) {
        case LY_SCHEDULINGMODE_USERFRAME:
            return std::make_shared<UserFrameScheduler>();
        case LY_SCHEDULINGMODE_CUSTOM:
            // Without a callback there is nowhere to hand the jobs; run them directly.
            if (model.ScheduleCallback == nullptr) return std::make_shared<DirectCallScheduler>();
            return std::make_shared<CustomScheduler>(&model);
        default:
            return std::make_shared<DirectCallScheduler>();
    }
}

void UserFrameScheduler::PerformScheduledJobs() {
    std::function<void()> job;
    while (queue_.try_dequeue(job)) {
        auto next = std::move(job);
        job = nullptr;
        next();
    }
}

void CustomScheduler::Schedule(const std::function<void()>& job) {
    // Owned by the application from here until it calls ExecuteJob.
    auto* copy = new std::function<void()>(job);
    model_->ScheduleCallback(&CustomScheduler::ExecuteJob, copy, model_->UserParam);
}

void CustomScheduler::ExecuteJob(void* job) {
    std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(job));
    try {
        (*owned)();
    } catch (...) {
        // This runs inside the application's C code; nothing may unwind into it.
    }
}

}  // namespace Lyra
