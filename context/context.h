// A context: the application's unit of work with the engine. It owns the
// property pool of its objects, counts and optionally tracks them, holds
// the parameters and the scheduler, and shuts down with a bounded wait.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "context/dispatch/scheduler.h"
#include "context/state_handler_paths.h"
#include "environment/component_logger.h"
#include "interaction/interaction_owner.h"
#include "lyra/client.hpp"
#include "objects/live_count_batch.h"
#include "objects/object_header.h"
#include "objects/property_pool.h"
#include "transport/transport_owner.h"

namespace Lyra {

class Environment;

class Context final : public ObjectHeader<Context>,
                      public std::enable_shared_from_this<Context>,
                      public IContext,
                      public ITransportOwner,
                      public IInteractionOwner {
public:
    static constexpr uint32_t ObjectTag() noexcept { return LY_CONTEXT_TAG; }

    explicit Context(bool trackObjects);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Makes and initialises a context; returns its handle.
    static lyContext* Create(bool trackObjects);

    void RegisterObject(IInteractionObject* object) override;
    void UnregisterObject(IInteractionObject* object) override;
    std::vector<std::shared_ptr<IInteractionObject>> GetTrackedObjects() const override;
    std::shared_ptr<ITransportLayer> GetTransportLayer() const override { return transportLayer_; }
    std::shared_ptr<ITransportLayer> GetTransportLayer() override { return transportLayer_; }
    std::shared_ptr<IInteractionLayer> GetInteractionLayer() const override { return interactionLayer_; }
    std::shared_ptr<IInteractionLayer> GetInteractionLayer() override { return interactionLayer_; }
    std::shared_ptr<IConnector> GetConnector() override { return connector_; }
    std::shared_ptr<PropertyBag> CreatePropertyBag() override;
    PropertyPool* GetPropertyPool() override { return &propertyPool_; }
    std::shared_ptr<IInteractionObject> CreateObject(LY_INTERACTIONOBJECTTYPE type,
                                                     const std::shared_ptr<IInteractionObject>& source) override;
    bool PerformScheduledJobs() override;
    std::shared_ptr<IScheduler> GetScheduler() override { return scheduler_; }
    std::weak_ptr<IContext> WeakContext() override { return weak_from_this(); }

    lyContext* GetHandle() noexcept;
    std::shared_ptr<PropertyBag> GetParams() const override;
    std::string GetName() const override;
    void SetName(const std::string& name);
    std::string GetAgentId() const override;
    int32_t GetLiveObjectCount() const noexcept { return liveObjectCount_.Live(); }

    // False when the wait for the objects ran out; the context then stays running.
    bool Shutdown(int timeoutMs, bool logLeaks);
    // Shuts down without waiting, gives back the environment's use count
    // (once, however often it is called) and drops the self reference.
    bool Release();

    // Runs the application's queued jobs on the calling thread (user frame);
    // a job that throws does not keep the others from running.
    void PumpScheduledJobs() noexcept override;

    StateHandlerPaths& GetStateHandlerPaths() noexcept { return stateHandlerPaths_; }

private:
    void Initialize();
    void UndoInitialize() noexcept;
    bool WaitForRelease(int timeoutMs, bool logLeaks);
    LiveCountBatch* UntrackedBatch() const noexcept;
    void RunJobsLeftToTheApplication() noexcept;
    void ReportLeaks(bool logLeaks);
    std::vector<std::shared_ptr<IInteractionObject>> LockTrackedObjects() const;
    void Log(LY_LOGLEVEL level, const std::string& message) const;

    std::shared_ptr<Context> selfReference_;
    std::shared_ptr<Environment> environment_;
    mutable std::mutex nameMutex_;
    std::string name_;
    mutable std::mutex paramsMutex_;
    std::shared_ptr<PropertyBag> params_;
    mutable std::mutex trackingMutex_;
    std::mutex shutdownMutex_;
    bool running_ = true;
    std::atomic<bool> released_{false};
    const bool trackObjects_;
    LiveCount liveObjectCount_;
    // Weak references taken when an object registers, so that listing and
    // reporting never touch an object whose destruction has begun.
    std::map<IInteractionObject*, std::weak_ptr<IInteractionObject>> trackedObjects_;
    PropertyPool propertyPool_;
    std::shared_ptr<IScheduler> scheduler_;
    // After the scheduler, so that they go first: stopping them may still
    // run scheduled jobs.
    std::shared_ptr<ITransportLayer> transportLayer_;
    std::shared_ptr<IInteractionLayer> interactionLayer_;
    std::shared_ptr<IConnector> connector_;
    std::optional<ComponentLogger> logger_;
    StateHandlerPaths stateHandlerPaths_;
};

// The handle of a context (the address of its header); NULL for NULL.
lyContext* ContextHandleOf(const IContext* context) noexcept;

}  // namespace Lyra

// The context behind a handle that the entry point has validated.
LY_API std::shared_ptr<Lyra::Context> GetContext(lyContext* handle);
LY_API std::shared_ptr<const Lyra::Context> GetContext(const lyContext* handle);
LY_API lyContext* CreateContext(bool trackObjects);
