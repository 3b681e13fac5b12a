// Bounds the calling thread's synchronous I/O in time, for system calls
// that wait without a limit of their own.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace Lyra::Platform {

// From `milliseconds` on, and every few milliseconds after, cancels the
// synchronous I/O of the thread that made this object: a call that only
// starts waiting after the deadline is released as well. The thread's own
// calls then fail with 995.
class SynchronousIoDeadline {
public:
    explicit SynchronousIoDeadline(uint32_t milliseconds);
    // Returns only once no cancel is running any more.
    ~SynchronousIoDeadline();
    SynchronousIoDeadline(const SynchronousIoDeadline&) = delete;
    SynchronousIoDeadline& operator=(const SynchronousIoDeadline&) = delete;

    // False when the system could give no timer; LastError tells why.
    bool Armed() const { return timer_ != nullptr; }
    bool Passed() const { return passed_; }

private:
    static void CALLBACK Expire(void* self, BOOLEAN);

    HANDLE thread_ = nullptr;
    HANDLE timer_ = nullptr;
    std::atomic<bool> passed_{false};
};

}  // namespace Lyra::Platform
