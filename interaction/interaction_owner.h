// What the interaction layer asks of the context that owns it. The context
// implements it; the layer never sees the context itself.
#pragma once

#include <memory>
#include <string>

namespace Lyra {

class IContext;
class IScheduler;

class IInteractionOwner {
public:
    // The name in the scope of every log line.
    virtual std::string GetName() const = 0;
    // Runs the dispatchers' work.
    virtual std::shared_ptr<IScheduler> GetScheduler() = 0;
    // The client's name towards the engine in registration commands.
    virtual std::string GetAgentId() const = 0;
    // The context that the messages and objects the layer makes belong to;
    // expired once the context is being destroyed.
    virtual std::weak_ptr<IContext> WeakContext() = 0;
    // Runs the application's queued jobs, so that a wait never depends on
    // a job only the waiting thread would run.
    virtual void PumpScheduledJobs() noexcept = 0;

protected:
    // Never deleted through this interface.
    ~IInteractionOwner() = default;
};

}  // namespace Lyra
