// The running library threads, by the threading model's thread id. Holding
// a strong reference to each keeps a thread object alive while it runs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace Lyra {

class Thread;

class ThreadRegistry {
public:
    // Keeps an entry that already exists for the id.
    void Add(uint32_t id, std::shared_ptr<Thread> thread);
    void Remove(uint32_t id);
    std::shared_ptr<Thread> Find(uint32_t id) const;

private:
    mutable std::mutex mutex_;
    std::map<uint32_t, std::shared_ptr<Thread>> threads_;
};

}  // namespace Lyra
