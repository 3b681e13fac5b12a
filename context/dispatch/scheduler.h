// Where and when a context's callbacks run.
#pragma once

#include <functional>
#include <memory>

#include "lyra/client.h"

namespace Lyra {

class IScheduler {
public:
    virtual void Schedule(const std::function<void()>& job) = 0;

protected:
    ~IScheduler() = default;  // owned through shared_ptr to the concrete class
};

// Makes the scheduler that the scheduling model asks for; model must outlive it.
std::shared_ptr<IScheduler> CreateScheduler(const LY_SCHEDULINGMODEL& model);

}  // namespace Lyra
