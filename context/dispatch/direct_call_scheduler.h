#pragma once

#include "context/dispatch/scheduler.h"

namespace Lyra {

// Runs each job at once on the thread that schedules it.
class DirectCallScheduler final : public IScheduler {
public:
    void Schedule(const std::function<void()>& job) override { job(); }
};

}  // namespace Lyra
