#include "environment/builtin_threading_model.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "environment/event.h"
#include "platform/platform.h"

namespace Lyra {
namespace {

// One OS thread of the built-in model. The thread holds a reference to its
// own record until it has finished with it, so the table may drop the record
// at any moment, from any thread, the thread itself included, and nobody
// has to wait for the body to end.
struct BuiltinThread {
    explicit BuiltinThread(std::function<void()> threadBody) : body(std::move(threadBody)) {}

    std::function<void()> body;
    Event finished{false, false};
};

struct BuiltinThreadTable {
    std::map<uint32_t, std::shared_ptr<BuiltinThread>> threads;
    // Every OS thread started and not yet seen to have ended, joined and
    // deleted ones included: a thread goes on running this library's code
    // for a while after its finished event, and the model waits for that
    // before it is gone, so that the library can be unloaded after it.
    std::vector<Platform::StartedThread> unended;
    std::mutex mutex;
};

BuiltinThreadTable& TableOf(void* userParam) { return *static_cast<BuiltinThreadTable*>(userParam); }

void RunBuiltinThread(void* argument) {
    std::shared_ptr<BuiltinThread> self;
    {
        std::unique_ptr<std::shared_ptr<BuiltinThread>> handoff(static_cast<std::shared_ptr<BuiltinThread>*>(argument));
        self = std::move(*handoff);
    }
    self->body();
    self->finished.Set();
}

uint32_t BuiltinCreateThread(LY_THREADENTRY entry, void* argument, void* userParam) {
    // The thread waits until its table entry exists, so a join or delete
    // issued from inside entry finds it.
    auto start = std::make_shared<Event>();
    auto thread = std::make_shared<BuiltinThread>([start, entry, argument] {
        start->Wait();
        entry(argument);
    });
    auto handoff = std::make_unique<std::shared_ptr<BuiltinThread>>(thread);
    // The OS never gives a thread the id 0, so here it means no thread;
    // the library learns of a failed start only by a throw.
    const Platform::StartedThread started = Platform::StartThread(&RunBuiltinThread, handoff.get());
    const uint32_t id = started.id;
    if (id == 0) throw std::runtime_error("The operating system could not start a thread");
    handoff.release();
    {
        BuiltinThreadTable& table = TableOf(userParam);
        std::lock_guard lock(table.mutex);
        // An id still in the table belongs to a thread that has ended, since
        // the OS has given its id to this one.
        table.threads.insert_or_assign(id, thread);
        // Those that have ended meanwhile are let go of here, so the list
        // holds only the threads still about.
        std::erase_if(table.unended, [](const Platform::StartedThread& other) {
            if (!Platform::ThreadHasEnded(other.handle, false)) return false;
            Platform::CloseThreadHandle(other.handle);
            return true;
        });
        table.unended.push_back(started);
    }
    start->Set();
    return id;
}

uint32_t BuiltinGetCurrentThreadId(void*) { return Platform::CurrentThreadId(); }

LY_BOOL BuiltinJoinThread(uint32_t id, void* userParam) {
    std::shared_ptr<BuiltinThread> thread;
    {
        BuiltinThreadTable& table = TableOf(userParam);
        std::lock_guard lock(table.mutex);
        auto entry = table.threads.find(id);
        if (entry == table.threads.end()) return LY_FALSE;
        thread = entry->second;
    }
    thread->finished.Wait();
    return LY_TRUE;
}

LY_BOOL BuiltinDeleteThread(uint32_t id, void* userParam) {
    BuiltinThreadTable& table = TableOf(userParam);
    std::lock_guard lock(table.mutex);
    return table.threads.erase(id) == 1 ? LY_TRUE : LY_FALSE;
}

// By now every body has returned, but the threads may still be on their way
// out. The calling thread cannot wait for itself, and under the loader lock
// no thread can end, so neither is waited for.
void BuiltinDestroyThreadingModel(void* userParam) {
    const std::unique_ptr<BuiltinThreadTable> table(static_cast<BuiltinThreadTable*>(userParam));
    const bool mayWait = !Platform::HoldsLoaderLock();
    const uint32_t self = Platform::CurrentThreadId();
    for (const Platform::StartedThread& thread : table->unended) {
        Platform::ThreadHasEnded(thread.handle, mayWait && thread.id != self);
        Platform::CloseThreadHandle(thread.handle);
    }
}

}  // namespace

void InstallBuiltinThreadingModel(LY_THREADINGMODEL* model) {
    *model = {&BuiltinCreateThread, &BuiltinGetCurrentThreadId,    &BuiltinJoinThread,
              &BuiltinDeleteThread, &BuiltinDestroyThreadingModel, new BuiltinThreadTable};
}

}  // namespace Lyra
