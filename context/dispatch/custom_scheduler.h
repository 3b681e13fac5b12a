#pragma once

#include "context/dispatch/scheduler.h"

namespace Lyra {

// Hands each job to the application's callback, which runs it through
// ExecuteJob exactly once, wherever it likes.
class CustomScheduler final : public IScheduler {
public:
    explicit CustomScheduler(const LY_SCHEDULINGMODEL* model) : model_(model) {}
    void Schedule(const std::function<void()>& job) override;

    // Runs and frees one job. Never lets an exception into the application.
    static void ExecuteJob(void* job);

private:
    const LY_SCHEDULINGMODEL* model_;
};

}  // namespace Lyra
