// The library's one waiting primitive: a flag that one thread sets and
// others wait for, in auto-reset or manual-reset mode.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Lyra {

class Event {
public:
    // An auto-reset event releases one waiter per Set and clears itself as
    // that waiter returns; a manual-reset event stays set until Reset.
    explicit Event(bool autoReset = true, bool signaled = false) : autoReset_(autoReset), signaled_(signaled) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    // Set for a caller that keeps the event alive until the call returns:
    // the waiter is woken after the lock is let go, so that it does not
    // run, find the lock still held and sleep again until the setter lets
    // go, two trips through the kernel more for each hand-off.
    void SetOwned();
    void Reset();
    void Wait();
    // Returns whether the event was set within the time; a timed-out wait
    // leaves the event as it was.
    bool Wait(uint32_t timeoutMilliseconds);

private:
    void Notify();

    std::mutex mutex_;
    std::condition_variable condition_;
    const bool autoReset_;
    bool signaled_;
};

}  // namespace Lyra
