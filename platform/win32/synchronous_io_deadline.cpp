/*
 * A timer-queue callback marks the deadline passed and cancels the constructing thread's blocked
 * I/O through a duplicated handle.
 */
#include "platform/win32/synchronous_io_deadline.h"

namespace Lyra::Platform {
namespace {
// With a 50 ms limit, Expire runs at about 50, 60, 70 ms.
constexpr DWORD kRepeatMilliseconds = 10;
}

SynchronousIoDeadline::SynchronousIoDeadline(uint32_t milliseconds) {
    // CancelSynchronousIo needs a real handle of the thread, not the pseudo one.
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread_, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        thread_ = nullptr;
        return;
    }
    if (!CreateTimerQueueTimer(&timer_, nullptr, &SynchronousIoDeadline::Expire, this, milliseconds,
                               kRepeatMilliseconds, WT_EXECUTEDEFAULT)) {
        timer_ = nullptr;
    }
}

SynchronousIoDeadline::~SynchronousIoDeadline() {
    // INVALID_HANDLE_VALUE waits out a running Expire, which still uses this object and thread_,
    // so the handle is closed afterwards.
    if (timer_ != nullptr) DeleteTimerQueueTimer(nullptr, timer_, INVALID_HANDLE_VALUE);
    if (thread_ != nullptr) CloseHandle(thread_);
}

void CALLBACK SynchronousIoDeadline::Expire(void* self, BOOLEAN) {
    auto* deadline = static_cast<SynchronousIoDeadline*>(self);
    // Set before the cancel, so the thread it releases already finds Passed() true.
    deadline->passed_ = true;
    CancelSynchronousIo(deadline->thread_);
}

}  // namespace Lyra::Platform
