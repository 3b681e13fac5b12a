// The one process-wide environment: the application's models, the log
// sinks, the registry of library threads and the count of contexts that
// use it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "environment/thread_registry.h"
#include "lyra/client.hpp"

namespace Lyra {

class Environment : public std::enable_shared_from_this<Environment>, public virtual ILogger {
public:
    using LogSink = std::function<void(LY_LOGLEVEL, const char*, const char*)>;

    Environment(LY_LYRACOMPONENTOVERRIDEFLAGS flags, const LY_THREADINGMODEL* threadingModel,
                const LY_LOGGINGMODEL* loggingModel, const LY_SCHEDULINGMODEL* schedulingModel);
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    static void Initialize(LY_LYRACOMPONENTOVERRIDEFLAGS flags, const LY_THREADINGMODEL* threadingModel,
                           const LY_LOGGINGMODEL* loggingModel, const LY_SCHEDULINGMODEL* schedulingModel);
    static void Uninitialize();
    static std::shared_ptr<Environment> GetInstance();
    // Whether the calling thread is a registered library thread; false
    // without an environment.
    static bool IsLibraryThread();

    // The environment pointer, read without the lock: NULL when none exists,
    // and set until the destruction of the last one has ended. Only tested,
    // never followed: the object may be half destroyed.
    static Environment* Current() noexcept { return current_.load(std::memory_order_acquire); }

    void Log(LY_LOGLEVEL level, const std::string& scope, const std::string& message) const override;
    // True inside a log sink or model callback on this thread, where a
    // nested line would be dropped anyway.
    static bool IsLoggingOnThisThread() noexcept;
    void SetLoggingModel(const LY_LOGGINGMODEL* model);

    const LY_THREADINGMODEL& ThreadingModel() const noexcept { return threadingModel_; }
    const LY_SCHEDULINGMODEL& SchedulingModel() const noexcept { return schedulingModel_; }
    ThreadRegistry& Threads() noexcept { return *threadRegistry_; }
    // The registry's entry for the calling thread, asked through the model.
    std::shared_ptr<Thread> FindCurrentThread() const;

    // Contexts count themselves in from initialisation to release.
    void AddUse() noexcept { useCount_.fetch_add(1); }
    void RemoveUse() noexcept { useCount_.fetch_sub(1); }
    int32_t UseCount() const noexcept { return useCount_.load(); }

private:
    std::vector<LogSink> UpdateLogSinks() const;
    void CallLogCallback(LY_LOGLEVEL level, const char* scope, const char* message) const;
    void DestroyLoggingModel();

    static std::atomic<Environment*> current_;

    std::shared_ptr<Environment> selfReference_;
    LY_THREADINGMODEL threadingModel_{};
    std::unique_ptr<ThreadRegistry> threadRegistry_ = std::make_unique<ThreadRegistry>();
    mutable std::mutex loggingMutex_;
    LY_LOGGINGMODEL loggingModel_{};
    std::vector<LogSink> logSinks_;
    LY_SCHEDULINGMODEL schedulingModel_{};
    std::atomic<int32_t> useCount_{0};
};

// Throws APIException 3 when no environment exists.
void CheckEnvironmentInitialized();

}  // namespace Lyra
