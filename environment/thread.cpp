#include "environment/thread.h"

#include "api/common/exceptions.h"
#include "environment/environment.h"
#include "environment/event.h"
#include "environment/slab_blocks.h"
#include "environment/thread_innermost.h"
#include "environment/thread_registry.h"
#include "platform/platform.h"

namespace Lyra {
namespace {

// Around a library thread's body.
struct BodyScope : ThreadInnermost<BodyScope> {};

}  // namespace

// Made by Start, freed on the new thread after its body has run.
struct Thread::StartRecord {
    Thread* thread;
    // Shared, because the creator may still be inside Set when the new
    // thread frees the record.
    std::shared_ptr<Event> started;
    // The running thread keeps the environment, its registry and its model
    // alive, so a body that drops the last other reference to it cannot
    // pull them away under its own thread.
    std::shared_ptr<Environment> environment;
};

std::shared_ptr<Thread> Thread::Create(Body body) {
    auto thread = std::make_shared<Thread>(std::move(body));
    thread->environment_->Threads().JoinEnded();
    thread->Start();
    return thread;
}

bool Thread::IsRunningOnThisThread() noexcept { return BodyScope::Innermost() != nullptr; }

std::shared_ptr<Thread> Thread::GetCurrentThread() { return Environment::GetInstance()->FindCurrentThread(); }

Thread::Thread(Body body) : body_(std::move(body)), environment_(Environment::GetInstance().get()) {}

Thread::~Thread() {
    // A thread that never started is unknown to the model.
    if (!started_) return;
    const LY_THREADINGMODEL& model = environment_->ThreadingModel();
    model.DeleteThreadCallback(id_, model.UserParam);
}

void Thread::Join() const {
    if (!started_) return;
    const LY_THREADINGMODEL& model = environment_->ThreadingModel();
    model.JoinThreadCallback(id_, model.UserParam);
}

void Thread::JoinLater() {
    if (started_) environment_->Threads().JoinLater(shared_from_this());
}

void Thread::Start() {
    auto record =
        std::make_unique<StartRecord>(StartRecord{this, std::make_shared<Event>(), environment_->shared_from_this()});
    const std::shared_ptr<Event> started = record->started;
    const LY_THREADINGMODEL& model = environment_->ThreadingModel();
    try {
        id_ = model.CreateThreadCallback(&Thread::ThreadEntry, record.get(), model.UserParam);
    } catch (...) {
        // Every id a model returns is an id, 0 included, so a model that
        // cannot start a thread has only a throw to say so. Having thrown,
        // it runs nothing, and the record is still ours to free.
        throw APIException("Failed to start a library thread", LY_RESULT_UNKNOWNERROR);
    }
    // From here the new thread owns the record, and may already wait on it.
    record.release();
    started_ = true;
    environment_->Threads().Add(id_, shared_from_this());
    started->Set();
}

void Thread::ThreadEntry(void* raw) {
    std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(raw));
    record->started->Wait();
    record->thread->Run();
}

void Thread::Run() {
    const SlabBlocks::ThreadCache slabBlocks;
    {
        const BodyScope body;
        try {
            body_();
        } catch (...) {
            // Bodies are meant to contain their own failures; one that
            // escapes ends this thread, not the process.
        }
    }
    // May destroy this object: nothing here touches it afterwards.
    environment_->Threads().Remove(id_);
}

void CheckNotOnCallbackThread() {
    if (Thread::GetCurrentThread()) {
        throw APIException("Function may not be called from an Lyra callback thread.",
                           LY_RESULT_CALLEDFROMCALLBACKTHREAD);
    }
}

void SetThreadName(uint32_t threadId, const std::string& name) { Platform::SetThreadName(threadId, name.c_str()); }

}  // namespace Lyra
