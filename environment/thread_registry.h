// The running library threads, by the threading model's thread id. Holding
// a strong reference to each keeps a thread object alive while it runs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Lyra {

class Thread;

class ThreadRegistry {
public:
    // Keeps an entry that already exists for the id.
    void Add(uint32_t id, std::shared_ptr<Thread> thread);
    void Remove(uint32_t id);
    std::shared_ptr<Thread> Find(uint32_t id) const;

    // A thread whose owner went on it, so that nobody else would join it:
    // joined by the next thread start once its body has returned, or as the
    // environment ends.
    void JoinLater(std::shared_ptr<Thread> thread);
    // Joins those of them whose bodies have returned; waits for nothing
    // else.
    void JoinEnded();
    // Joins every one of them but the calling thread (callerId, the model's
    // id of it), which cannot wait for itself.
    void JoinAll(uint32_t callerId);

private:
    // Takes out the threads to join now: the ended ones, or all.
    std::vector<std::shared_ptr<Thread>> TakeLeft(bool ended);

    mutable std::mutex mutex_;
    std::map<uint32_t, std::shared_ptr<Thread>> threads_;
    std::vector<std::shared_ptr<Thread>> left_;
};

}  // namespace Lyra
