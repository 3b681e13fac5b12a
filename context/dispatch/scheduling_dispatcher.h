// A dispatcher whose worker hands each item, with the real handler, to the
// context's scheduler as one job.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "context/dispatch/dispatcher.h"
#include "context/dispatch/scheduler.h"

namespace Lyra {

template <typename T>
class SchedulingDispatcher final : public Dispatcher<T> {
public:
    using typename Dispatcher<T>::Handler;
    using typename Dispatcher<T>::IdleHandler;
    using typename Dispatcher<T>::Store;

    SchedulingDispatcher(std::string name, std::shared_ptr<IScheduler> scheduler, Handler handler,
                         IdleHandler idle = nullptr)
        : Dispatcher<T>(std::move(name), ScheduleItem(std::move(scheduler), std::move(handler)), std::move(idle)) {}
    SchedulingDispatcher(std::string name, std::shared_ptr<Store> store, std::shared_ptr<IScheduler> scheduler,
                         Handler handler)
        : Dispatcher<T>(std::move(name), std::move(store), ScheduleItem(std::move(scheduler), std::move(handler))) {}

private:
    // What scheduling raises, and what the handler raises when the scheduler
    // runs the job at once, the dispatcher swallows; a job run later is the
    // scheduler's concern.
    static Handler ScheduleItem(std::shared_ptr<IScheduler> scheduler, Handler handler) {
        return [scheduler = std::move(scheduler), handler = std::move(handler)](const T& item) {
            scheduler->Schedule([handler, item] { handler(item); });
        };
    }
};

}  // namespace Lyra
