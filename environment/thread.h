// A library thread: started through the environment's threading model and
// registered as a library thread while its body runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Lyra {

class Environment;

class Thread : public std::enable_shared_from_this<Thread> {
public:
    using Body = std::function<void()>;

    // Makes and starts a thread. Throws APIException 3 without an
    // environment and 1 when the threading model cannot start a thread,
    // which it reports by throwing: every id it returns, 0 included, is
    // the id of a thread it started.
    static std::shared_ptr<Thread> Create(Body body);

    // The calling thread's registry entry; empty on other threads.
    static std::shared_ptr<Thread> GetCurrentThread();
    // Whether the calling thread is running a library thread's body. Takes
    // no lock, so code that runs under the logging lock may ask.
    static bool IsRunningOnThisThread() noexcept;

    explicit Thread(Body body);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    uint32_t GetId() const noexcept { return id_; }

    // Waits through the threading model until the body has returned. Owners
    // join before they drop their reference. A thread that never started
    // has nothing to wait for.
    void Join() const;
    // For an owner that goes on this very thread, which cannot wait for
    // itself: the environment joins it once its body has returned.
    void JoinLater();

private:
    struct StartRecord;

    void Start();
    static void ThreadEntry(void* record);
    void Run();

    Body body_;
    uint32_t id_ = 0;
    // Whether the model took the thread: only then is it joined and deleted.
    bool started_ = false;
    // A plain pointer: the owner keeps the environment alive.
    Environment* environment_;
};

// Refuses blocking and re-entrant operations on library threads: throws
// APIException 21 there, and 3 without an environment.
void CheckNotOnCallbackThread();

// Names a thread for debuggers; has no other effect and never fails.
void SetThreadName(uint32_t threadId, const std::string& name);

}  // namespace Lyra
