/*
 * Runs a context's life from creation to release. Initialize makes the context hold a shared
 * pointer to itself, which keeps it alive behind the raw handle until Release moves that pointer
 * out. In between, objects count themselves in and out through RegisterObject and
 * UnregisterObject, and Shutdown stops the interaction layer, drops the parameters and polls that
 * count until it reaches zero or the time runs out. With user-frame scheduling, the waits and the
 * release also run queued jobs on the calling thread.
 */
#include "context/context.h"

#include <algorithm>
#include <functional>
#include <typeinfo>

#include "api/common/address_text.h"
#include "api/common/exceptions.h"
#include "context/dispatch/user_frame_scheduler.h"
#include "environment/environment.h"
#include "environment/thread.h"
#include "interaction/interaction_layer.h"
#include "objects/live_count_batch.h"
#include "objects/object_factories.h"
#include "objects/property_bag.h"
#include "objects/text_format.h"
#include "platform/platform.h"
#include "transport/named_pipe_connector.h"
#include "transport/transport_layer.h"

namespace Lyra {
namespace {

// Shared by the contexts of the process; the atomic step gives contexts made at the same moment
// different numbers, starting with Context_1.
std::atomic<int32_t> g_nameCounter{1};

constexpr int kReleasePollIntervalMs = 100;  // LY_RELEASE_POLL_INTERVAL_MS

}  // namespace

Context::Context(bool trackObjects)
    : name_("Context_" + std::to_string(g_nameCounter.fetch_add(1))), trackObjects_(trackObjects) {
    logger_.emplace(this, "Context");
}

Context::~Context() = default;

// The local shared pointer ends with this call, so the returned handle stays valid only through
// the self reference that Initialize stored.
lyContext* Context::Create(bool trackObjects) {
    auto context = std::make_shared<Context>(trackObjects);
    context->Initialize();
    return context->GetHandle();
}

// Kept apart from the constructor because shared_from_this works only once a shared pointer owns
// the object.
void Context::Initialize() {
    try {
        selfReference_ = shared_from_this();
        params_ = PropertyBag::Create(selfReference_, LY_PROPERTYBAGTYPE_OBJECT, false);
        environment_ = Environment::GetInstance();
        environment_->AddUse();
        // The environment must be in place first: its scheduling model decides the kind of
        // scheduler, and PerformScheduledJobs later casts by that same model.
        scheduler_ = CreateScheduler(environment_->SchedulingModel());
        const auto transport = std::make_shared<TransportLayer>(this);
        transportLayer_ = transport;
        interactionLayer_ = std::make_shared<InteractionLayer>(this, transport);
        connector_ = std::make_shared<NamedPipeConnector>(this);
    } catch (...) {
        UndoInitialize();
        throw;
    }
}

// A half-made context must neither keep the environment in use nor keep
// itself alive.
void Context::UndoInitialize() noexcept {
    // Taken down in the reverse order of making; a failure part way leaves the later members null,
    // and resetting those does nothing.
    connector_.reset();
    interactionLayer_.reset();
    transportLayer_.reset();
    if (environment_) environment_->RemoveUse();
    std::shared_ptr<PropertyBag> params;
    {
        std::lock_guard lock(paramsMutex_);
        // Swapped out under the lock but dropped after it, so that the bag's destruction never
        // runs with paramsMutex_ held.
        params.swap(params_);
    }
    params.reset();
    auto self = std::move(selfReference_);
    released_ = true;
}

// The handle is the header's address, like every other handle.
lyContext* Context::GetHandle() noexcept {
    ObjectHeaderBase* header = this;
    return reinterpret_cast<lyContext*>(header);
}

// A tracked object registers one by one, under the tracking lock anyway.
LiveCountBatch* Context::UntrackedBatch() const noexcept {
    return trackObjects_ ? nullptr : LiveCountBatch::OfThread(this);
}

// Untracked objects are counted through the thread's batch when there is one, otherwise directly;
// tracked ones are always counted directly and also entered in the map.
void Context::RegisterObject(IInteractionObject* object) {
    if (LiveCountBatch* batch = UntrackedBatch()) return batch->Made(liveObjectCount_);
    liveObjectCount_.Made(1);
    if (!trackObjects_) return;
    std::weak_ptr<IInteractionObject> weak = object->GetSharedPtr();
    std::lock_guard lock(trackingMutex_);
    trackedObjects_[object] = std::move(weak);
}

void Context::UnregisterObject(IInteractionObject* object) {
    if (LiveCountBatch* batch = UntrackedBatch()) return batch->Ended(liveObjectCount_);
    liveObjectCount_.Ended(1);
    if (!trackObjects_) return;
    std::lock_guard lock(trackingMutex_);
    trackedObjects_.erase(object);
}

std::vector<std::shared_ptr<IInteractionObject>> Context::LockTrackedObjects() const {
    std::vector<std::shared_ptr<IInteractionObject>> objects;
    std::lock_guard lock(trackingMutex_);
    objects.reserve(trackedObjects_.size());
    for (const auto& [address, weak] : trackedObjects_) {
        // An object whose last owner has gone but which has not unregistered yet fails to lock and
        // is left out.
        if (auto object = weak.lock()) objects.push_back(std::move(object));
    }
    return objects;
}

std::vector<std::shared_ptr<IInteractionObject>> Context::GetTrackedObjects() const {
    if (!trackObjects_) throw APIException("Object tracking is not enabled", LY_RESULT_OBJECTTRACKINGNOTENABLED);
    return LockTrackedObjects();
}

std::shared_ptr<PropertyBag> Context::CreatePropertyBag() {
    return PropertyBag::Create(shared_from_this(), LY_PROPERTYBAGTYPE_OBJECT, false);
}

std::shared_ptr<IInteractionObject> Context::CreateObject(LY_INTERACTIONOBJECTTYPE type,
                                                          const std::shared_ptr<IInteractionObject>& source) {
    const ObjectFactory factory = FindObjectFactory(type);
    if (factory == nullptr) {
        Log(LY_LOGLEVEL_ERROR, "Unknown object type: " + std::to_string(static_cast<int32_t>(type)));
        throw std::bad_function_call();
    }
    return factory(shared_from_this(), source);
}

bool Context::PerformScheduledJobs() {
    if (environment_->SchedulingModel().Mode != LY_SCHEDULINGMODE_USERFRAME) return false;
    // The cast is unchecked and rests on the mode test above.
    static_cast<UserFrameScheduler&>(*scheduler_).PerformScheduledJobs();
    return true;
}

std::shared_ptr<PropertyBag> Context::GetParams() const {
    std::lock_guard lock(paramsMutex_);
    return params_;
}

std::string Context::GetName() const {
    std::lock_guard lock(nameMutex_);
    return name_;
}

void Context::SetName(const std::string& name) {
    std::lock_guard lock(nameMutex_);
    name_ = name;
}

std::string Context::GetAgentId() const { return "AgentId" + FormatAddress(this); }

void Context::Log(LY_LOGLEVEL level, const std::string& message) const { logger_->Log(level, message); }

// The mutex is held through the whole wait, so a second caller blocks and then finds the context
// stopped. After a timeout running_ stays true, and a later call goes through the steps again,
// with params_ already empty.
bool Context::Shutdown(int timeoutMs, bool logLeaks) {
    std::lock_guard lock(shutdownMutex_);
    if (!running_) return true;
    Log(LY_LOGLEVEL_INFO, "Shutting down Interaction Context...");
    interactionLayer_->Shutdown();
    std::shared_ptr<PropertyBag> params;
    {
        std::lock_guard paramsLock(paramsMutex_);
        params.swap(params_);
    }
    params.reset();
    if (!WaitForRelease(timeoutMs, logLeaks)) return false;
    running_ = false;
    Log(LY_LOGLEVEL_INFO, "Interaction Context shutdown completed!");
    return true;
}

// Pumped by waits, so that they never depend on a job that only the
// waiting thread would run.
void Context::PumpScheduledJobs() noexcept {
    // A throwing job ends the call early, so it is logged and the call repeated until one returns
    // normally.
    for (;;) {
        try {
            PerformScheduledJobs();
            return;
        } catch (...) {
            logger_->LogCurrentException("A scheduled job failed: ");
        }
    }
}

bool Context::WaitForRelease(int timeoutMs, bool logLeaks) {
    if (timeoutMs == -1) return true;  // LY_SHUTDOWN_NO_WAIT
    // A timeout of 0 still checks the count, pumps once and checks again before giving up.
    const double deadline = timeoutMs + Platform::PerformanceCounterMilliseconds();
    int32_t lastReported = 0;
    for (bool firstPass = true;; firstPass = false) {
        if (liveObjectCount_.Live() == 0) break;
        PumpScheduledJobs();
        // The pump may have released the last objects.
        if (liveObjectCount_.Live() == 0) break;
        const double now = Platform::PerformanceCounterMilliseconds();
        if (now >= deadline) {
            ReportLeaks(logLeaks);
            return false;
        }
        const int32_t count = liveObjectCount_.Live();
        // Silent on the first pass, then logged only when the number changes: 3 objects left over
        // several passes give one warning.
        if (!firstPass && count != lastReported) {
            lastReported = count;
            Log(LY_LOGLEVEL_WARNING, "All interaction objects have not yet been released, waiting...\n" +
                                         std::to_string(count) + " interaction objects have not yet been released");
        }
        // Never sleeps past the deadline: a timeout of 250 sleeps about 100, 100 and 50 ms.
        Platform::SleepMilliseconds(static_cast<uint32_t>(std::min<double>(kReleasePollIntervalMs, deadline - now)));
    }
    Log(LY_LOGLEVEL_INFO, "All interaction objects have been released!");
    return true;
}

void Context::ReportLeaks(bool logLeaks) {
    if (!logLeaks) return;
    if (!trackObjects_) {
        Log(LY_LOGLEVEL_WARNING, "Enable object tracking when creating context to get details on the leaking objects!");
        return;
    }
    // Formatted outside the tracking lock: an object dropped meanwhile must be
    // free to unregister.
    const auto objects = LockTrackedObjects();
    std::string text =
        "Detected leaking objects.\nDetected " + std::to_string(liveObjectCount_.Live()) + " leaking objects.\n";
    // The strong references keep each object whole while it is formatted. The count above is read
    // separately, so it can differ from the number of objects listed.
    for (const auto& object : objects) text += FormatObjectAsString(*object) + "\n";
    Log(LY_LOGLEVEL_WARNING, text);
}

bool Context::Release() {
    CheckNotOnCallbackThread();
    Shutdown(-1, false);
    // Only the first caller gets past this exchange, so the use count is given back once.
    if (released_.exchange(true)) return true;
    RunJobsLeftToTheApplication();
    environment_->RemoveUse();
    // Moved into a local because this may be the last reference: the context can then be destroyed
    // as the function returns, so no member may be touched after this line.
    auto self = std::move(selfReference_);
    return true;
}

// With user frames only the application runs the jobs, and once the context
// is released it no longer can: the jobs still queued (the cancelled
// requests among them), which hold the context, would keep it and the
// environment for ever. So the dispatchers hand on what they hold and the
// releasing thread runs it.
void Context::RunJobsLeftToTheApplication() noexcept {
    if (environment_->SchedulingModel().Mode != LY_SCHEDULINGMODE_USERFRAME) return;
    static_cast<InteractionLayer&>(*interactionLayer_).StopDispatchers();
    PumpScheduledJobs();
}

// Context is final, so comparing the dynamic type is the cast's whole test,
// at a fraction of the cost: composites ask for the context of every object
// they fill.
lyContext* ContextHandleOf(const IContext* context) noexcept {
    if (context == nullptr || typeid(*context) != typeid(Context)) return nullptr;
    return const_cast<Context*>(static_cast<const Context*>(context))->GetHandle();
}

}  // namespace Lyra

namespace {
// Reverses GetHandle: the handle is the header's address, and the static_cast from the header to
// Context applies whatever offset the base has.
Lyra::Context* ContextFromHandle(const lyContext* handle) {
    auto* header = reinterpret_cast<ObjectHeader<Lyra::Context>*>(const_cast<lyContext*>(handle));
    return static_cast<Lyra::Context*>(header);
}
}  // namespace

// The caller gets a share of the ownership, so the context outlives a Release on another thread
// for as long as the pointer is held.
std::shared_ptr<Lyra::Context> GetContext(lyContext* handle) { return ContextFromHandle(handle)->shared_from_this(); }

std::shared_ptr<const Lyra::Context> GetContext(const lyContext* handle) {
    return ContextFromHandle(handle)->shared_from_this();
}

lyContext* CreateContext(bool trackObjects) { return Lyra::Context::Create(trackObjects); }
