#include "environment/thread_registry.h"

#include "environment/thread.h"

namespace Lyra {

void ThreadRegistry::Add(uint32_t id, std::shared_ptr<Thread> thread) {
    std::lock_guard lock(mutex_);
    threads_.try_emplace(id, std::move(thread));
}

void ThreadRegistry::Remove(uint32_t id) {
    // The node outlives the lock: a thread object whose last reference it
    // held is destroyed, and calls its model, without the mutex held.
    auto removed = [this, id] {
        std::lock_guard lock(mutex_);
        return threads_.extract(id);
    }();
}

void ThreadRegistry::JoinLater(std::shared_ptr<Thread> thread) {
    std::lock_guard lock(mutex_);
    left_.push_back(std::move(thread));
}

// A body that has returned has taken its thread out of the registry. An
// entry under its id is the thread still running, or another one that the
// OS has given the id to, which a join by id would wait for: that one is
// left for the environment's end, when no library thread runs any more.
std::vector<std::shared_ptr<Thread>> ThreadRegistry::TakeLeft(bool ended) {
    std::vector<std::shared_ptr<Thread>> taken;
    std::lock_guard lock(mutex_);
    std::erase_if(left_, [&](std::shared_ptr<Thread>& thread) {
        if (ended && threads_.contains(thread->GetId())) return false;
        taken.push_back(std::move(thread));
        return true;
    });
    return taken;
}

// Outside the lock: the joins and the deletes call the model.
void ThreadRegistry::JoinEnded() {
    for (const auto& thread : TakeLeft(true)) thread->Join();
}

void ThreadRegistry::JoinAll(uint32_t callerId) {
    for (const auto& thread : TakeLeft(false)) {
        if (thread->GetId() != callerId) thread->Join();
    }
}

std::shared_ptr<Thread> ThreadRegistry::Find(uint32_t id) const {
    std::lock_guard lock(mutex_);
    auto entry = threads_.find(id);
    return entry == threads_.end() ? nullptr : entry->second;
}

}  // namespace Lyra
