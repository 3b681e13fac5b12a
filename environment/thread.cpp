#include "environment/thread.h"

#include "api/exceptions.h"
#include "context/event.h"
#include "environment/environment.h"
#include "environment/thread_registry.h"
#include "platform/platform.h"

namespace Lyra {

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
    thread->Start();
    return thread;
}

std::shared_ptr<Thread> Thread::GetCurrentThread() { return Environment::GetInstance()->FindCurrentThread(); }

Thread::Thread(Body body) : body_(std::move(body)), environment_(Environment::GetInstance().get()) {}

Thread::~Thread() {
    // A thread that never started is unknown to the model.
    if (id_ == 0) return;
    const LY_THREADINGMODEL& model = environment_->ThreadingModel();
    model.DeleteThreadCallback(id_, model.UserParam);
}

void Thread::Join() const {
    const LY_THREADINGMODEL& model = environment_->ThreadingModel();
    model.JoinThreadCallback(id_, model.UserParam);
}

void Thread::Start() {
    auto record = std::make_unique<StartRecord>(
        StartRecord{this, std::make_shared<Event>(), environment_->shared_from_this()});
    const std::shared_ptr<Event> started = record->started;
    const LY_THREADINGMODEL& model = environment_->ThreadingModel();
    id_ = model.CreateThreadCallback(&Thread::ThreadEntry, record.get(), model.UserParam);
    if (id_ == 0) throw APIException("Failed to start a library thread", LY_RESULT_UNKNOWNERROR);
    record.release();
    environment_->Threads().Add(id_, shared_from_this());
    started->Set();
}

void Thread::ThreadEntry(void* raw) {
    std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(raw));
    record->started->Wait();
    record->thread->Run();
}

void Thread::Run() {
    try {
        body_();
    } catch (...) {
        // Bodies are meant to contain their own failures; one that escapes
        // ends this thread, not the process.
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
