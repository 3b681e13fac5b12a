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

std::shared_ptr<Thread> ThreadRegistry::Find(uint32_t id) const {
    std::lock_guard lock(mutex_);
    auto entry = threads_.find(id);
    return entry == threads_.end() ? nullptr : entry->second;
}

}  // namespace Lyra
