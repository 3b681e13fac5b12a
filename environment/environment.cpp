#include "environment/environment.h"

#include <string>

#include "api/common/exceptions.h"
#include "environment/builtin_threading_model.h"
#include "environment/logging.h"
#include "environment/thread_hooks.h"
#include "environment/thread_innermost.h"
#include "platform/platform.h"

namespace Lyra {
namespace {

constexpr const char* kEnvironmentScope = "Environment";

// The platform's warnings, as warning lines of the environment's log; none
// is written while no environment is up.
void LogPlatformWarning(const char* text) {
    try {
        Environment::GetInstance()->Log(LY_LOGLEVEL_WARNING, "Platform", text);
    } catch (...) {
    }
}

// Never destroyed, so that no exit-time order can leave a thread holding a
// dead lock.
std::recursive_mutex& EnvironmentLock() {
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

// The environment as the locked operations reach it. The raw pointer may
// be read without the lock but never followed: the object behind it may be
// in the middle of its destruction on another thread. Guarded by the
// environment lock; never destroyed, like the lock.
std::weak_ptr<Environment>& CurrentInstance() {
    static auto* instance = new std::weak_ptr<Environment>;
    return *instance;
}

std::atomic<int32_t> g_instanceCounter{0};

// The logging lock is not recursive. A sink or model callback that logs
// again on the same thread would deadlock; such nested lines are dropped.
class InsideLoggingScope : public ThreadInnermost<InsideLoggingScope> {
public:
    InsideLoggingScope() noexcept = default;
};

bool HasEveryCallback(const LY_THREADINGMODEL& model) {
    return model.CreateThreadCallback && model.GetCurrentThreadIdCallback && model.JoinThreadCallback &&
           model.DeleteThreadCallback && model.DestroyThreadingModelCallback;
}

}  // namespace

std::atomic<Environment*> Environment::current_{nullptr};

Environment::Environment(LY_LYRACOMPONENTOVERRIDEFLAGS flags, const LY_THREADINGMODEL* threadingModel,
                         const LY_LOGGINGMODEL* loggingModel, const LY_SCHEDULINGMODEL* schedulingModel) {
    const int32_t instance = ++g_instanceCounter;

    // A model the caller announced but did not pass, or one with a missing
    // callback that the library would call blindly, counts as not given.
    if ((flags & LY_LYRACOMPONENTOVERRIDEFLAGS_THREADINGMODEL) && threadingModel && HasEveryCallback(*threadingModel)) {
        threadingModel_ = *threadingModel;
    } else {
        InstallBuiltinThreadingModel(&threadingModel_);
    }
    if (flags & LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL) SetLoggingModel(loggingModel);
    if ((flags & LY_LYRACOMPONENTOVERRIDEFLAGS_SCHEDULINGMODEL) && schedulingModel) {
        schedulingModel_ = *schedulingModel;
    } else {
        schedulingModel_.Mode = LY_SCHEDULINGMODE_DIRECTCALL;
    }

    Log(LY_LOGLEVEL_DEBUG, kEnvironmentScope, "Lyra client environment created: " + std::to_string(instance));
    current_.store(this, std::memory_order_release);
}

// The pointer goes last: an application that sees lyIsLyraInitialized
// report 0 may free what its models' callbacks use, so none of them (the
// destroy callbacks and the thread deletions included) may come after it.
// While the destruction runs, GetInstance already finds no environment.
Environment::~Environment() {
    Log(LY_LOGLEVEL_DEBUG, kEnvironmentScope,
        "Deleting Lyra client environment: " + std::to_string(g_instanceCounter.load()));
    // Each running thread holds the environment, so those left to join have
    // returned by now, the calling thread perhaps excepted.
    threadRegistry_->JoinAll(threadingModel_.GetCurrentThreadIdCallback(threadingModel_.UserParam));
    try {
        SetLoggingModel(nullptr);
    } catch (...) {
        // The application's destroy callback threw; destruction goes on.
    }
    // Thread objects still registered release themselves through the model,
    // so they go before it.
    threadRegistry_.reset();
    try {
        threadingModel_.DestroyThreadingModelCallback(threadingModel_.UserParam);
    } catch (...) {
    }
    current_.store(nullptr, std::memory_order_release);
}

void Environment::Initialize(LY_LYRACOMPONENTOVERRIDEFLAGS flags, const LY_THREADINGMODEL* threadingModel,
                             const LY_LOGGINGMODEL* loggingModel, const LY_SCHEDULINGMODEL* schedulingModel) {
    std::lock_guard lock(EnvironmentLock());
    if (Current() != nullptr) {
        throw APIException("Lyra client environment already initialized", LY_RESULT_ENVIRONMENTALREADYINITIALIZED);
    }
    auto environment = std::make_shared<Environment>(flags, threadingModel, loggingModel, schedulingModel);
    environment->selfReference_ = environment;
    CurrentInstance() = environment;
    Platform::SetWarningSink(&LogPlatformWarning);
}

void Environment::Uninitialize() {
    std::lock_guard lock(EnvironmentLock());
    // Empty too while another thread destroys the environment.
    const std::shared_ptr<Environment> environment = CurrentInstance().lock();
    if (environment == nullptr) {
        throw APIException("Lyra client environment not initialized", LY_RESULT_ENVIRONMENTNOTINITIALIZED);
    }
    if (environment->useCount_.load() >= 1) {
        throw APIException("Lyra client environment is still in use", LY_RESULT_ENVIRONMENTSTILLINUSE);
    }
    // Moved out first so the destructor never runs inside reset() on a
    // member of the object being destroyed.
    auto self = std::move(environment->selfReference_);
}

void CheckEnvironmentInitialized() {
    if (Environment::Current() == nullptr) {
        throw APIException(
            "The Lyra client environment has not been initialized. Use lyInitializeLyra() prior to any other call.",
            LY_RESULT_ENVIRONMENTNOTINITIALIZED);
    }
}

std::shared_ptr<Environment> Environment::GetInstance() {
    std::lock_guard lock(EnvironmentLock());
    CheckEnvironmentInitialized();
    // The pointer is still set while the last reference is being dropped on
    // another thread; treat that moment as "no environment".
    auto instance = CurrentInstance().lock();
    if (!instance) {
        throw APIException(
            "The Lyra client environment has not been initialized. Use lyInitializeLyra() prior to any other call.",
            LY_RESULT_ENVIRONMENTNOTINITIALIZED);
    }
    return instance;
}

bool Environment::IsLibraryThread() {
    std::lock_guard lock(EnvironmentLock());
    auto environment = CurrentInstance().lock();
    return environment && environment->FindCurrentThread() != nullptr;
}

std::shared_ptr<Thread> Environment::FindCurrentThread() const {
    return threadRegistry_->Find(threadingModel_.GetCurrentThreadIdCallback(threadingModel_.UserParam));
}

bool Environment::IsLoggingOnThisThread() noexcept { return InsideLoggingScope::Innermost() != nullptr; }

void Environment::Log(LY_LOGLEVEL level, const std::string& scope, const std::string& message) const {
    if (level == LY_LOGLEVEL_DEBUG || IsLoggingOnThisThread()) return;
    std::lock_guard lock(loggingMutex_);
    InsideLoggingScope inside;
    for (const LogSink& sink : logSinks_) {
        LogSink copy = sink;
        copy(level, scope.c_str(), message.c_str());
    }
}

void Environment::SetLoggingModel(const LY_LOGGINGMODEL* model) {
    std::lock_guard lock(loggingMutex_);
    InsideLoggingScope inside;
    struct Rebuild {
        Environment* self;
        const LY_LOGGINGMODEL* model;
        // Runs also when the old model's destroy callback throws.
        ~Rebuild() {
            self->loggingModel_ = model ? *model : LY_LOGGINGMODEL{};
            self->logSinks_ = self->UpdateLogSinks();
        }
    } rebuild{this, model};
    DestroyLoggingModel();
}

void Environment::DestroyLoggingModel() {
    if (loggingModel_.DestroyLoggingModelCallback == nullptr) return;
    ThreadHookScope hooks;
    loggingModel_.DestroyLoggingModelCallback(loggingModel_.UserParam);
}

std::vector<Environment::LogSink> Environment::UpdateLogSinks() const {
    std::vector<LogSink> sinks;
    if (loggingModel_.Targets & LY_LOGTARGET_CONSOLE) sinks.emplace_back(&WriteLogLineToConsole);
    if (loggingModel_.Targets & LY_LOGTARGET_DEBUGGER) sinks.emplace_back(&WriteLogLineToDebugger);
    // A callback target without a callback would call through NULL.
    if ((loggingModel_.Targets & LY_LOGTARGET_CALLBACK) && loggingModel_.LogCallback) {
        sinks.emplace_back([this](LY_LOGLEVEL level, const char* scope, const char* message) {
            CallLogCallback(level, scope, message);
        });
    }
    return sinks;
}

void Environment::CallLogCallback(LY_LOGLEVEL level, const char* scope, const char* message) const {
    ThreadHookScope hooks;
    loggingModel_.LogCallback(level, scope, message, loggingModel_.UserParam);
}

}  // namespace Lyra
