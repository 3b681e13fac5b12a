// What the transport asks of the context that owns it. The context
// implements it; the transport never sees the context itself.
#pragma once

#include <memory>
#include <string>

namespace Lyra {

class IScheduler;
class PropertyBag;

class ITransportOwner {
public:
    // The name in the scope of every log line.
    virtual std::string GetName() const = 0;
    // The parameters the connector reads ("ClientMode"); empty after shutdown.
    virtual std::shared_ptr<PropertyBag> GetParams() const = 0;
    // Delivers connection-state changes.
    virtual std::shared_ptr<IScheduler> GetScheduler() = 0;
    // The client's name towards the engine in "CONNECT".
    virtual std::string GetAgentId() const = 0;
    // Runs the application's queued jobs, so that a wait never depends on
    // a job only the waiting thread would run.
    virtual void PumpScheduledJobs() noexcept = 0;

protected:
    // Never deleted through this interface.
    ~ITransportOwner() = default;
};

}  // namespace Lyra
