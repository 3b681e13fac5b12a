#include "platform/win32/pipe_end.h"

#include <mutex>

#include "platform/platform.h"
#include "platform/win32/last_error.h"

namespace Lyra::Platform {
namespace {

// One overlapped call with an event of its own, so calls on one handle
// from several threads never wake each other.
struct Operation {
    Operation() { overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr); }
    ~Operation() {
        if (overlapped.hEvent != nullptr) CloseHandle(overlapped.hEvent);
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    OVERLAPPED overlapped{};
};

class OverlappedPipeEnd final : public PipeEnd {
public:
    // Owns both handles from here on; `cancelled` is a manual-reset event.
    OverlappedPipeEnd(HANDLE pipe, HANDLE cancelled, PipeEndUse use)
        : PipeEnd(use), pipe_(pipe), cancelled_(cancelled) {}
    ~OverlappedPipeEnd() override {
        CloseHandle(pipe_);
        CloseHandle(cancelled_);
    }

    bool Read(void* buffer, uint32_t size, uint32_t* bytesRead) override {
        if (IsCancelled()) return Fail(kErrorOperationAborted);
        if (size == 0) return true;
        Operation operation;
        if (operation.overlapped.hEvent == nullptr) return false;
        DWORD received = 0;
        const bool done =
            Await(ReadFile(pipe_, buffer, size, nullptr, &operation.overlapped), operation.overlapped, &received);
        // Also the delivered part of a longer message (234). The number goes
        // out as the system gave it: a read that fails otherwise than on a
        // closed peer is the caller's to report.
        *bytesRead = received;
        return done ? true : Fail(GetLastError());
    }

    bool Write(const void* data, uint32_t size) override {
        std::lock_guard lock(writeLock_);
        if (IsCancelled()) return Fail(kErrorOperationAborted);
        Operation operation;
        if (operation.overlapped.hEvent == nullptr) return false;
        DWORD sent = 0;
        if (!Await(WriteFile(pipe_, data, size, nullptr, &operation.overlapped), operation.overlapped, &sent)) {
            return Fail(PipeErrorOf(GetLastError()));
        }
        return sent == size ? true : Fail(kErrorGeneralFailure);
    }

    void Cancel() override {
        SetEvent(cancelled_);
        CancelIoEx(pipe_, nullptr);
    }

private:
    bool IsCancelled() const { return WaitForSingleObject(cancelled_, 0) == WAIT_OBJECT_0; }

    // Waits for an overlapped call that `started` reports on, or for the
    // cancel, and then for the call's own end.
    bool Await(BOOL started, OVERLAPPED& overlapped, DWORD* transferred) {
        if (!started && GetLastError() != ERROR_IO_PENDING) return false;
        const HANDLE events[] = {overlapped.hEvent, cancelled_};
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) CancelIoEx(pipe_, &overlapped);
        // The call owns `overlapped` until it has ended, cancelled or not.
        return GetOverlappedResult(pipe_, &overlapped, transferred, TRUE) != FALSE;
    }

    const HANDLE pipe_;
    const HANDLE cancelled_;
    // Message pipes keep frames whole; writers take turns on byte pipes too.
    std::mutex writeLock_;
};

}  // namespace

PipeHandle AdoptPipe(HANDLE pipe, PipeEndUse use) {
    const HANDLE cancelled = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (cancelled == nullptr) {
        const DWORD error = GetLastError();
        CloseHandle(pipe);
        return FailWith(error, PipeHandle::None);
    }
    std::shared_ptr<PipeEnd> end;
    try {
        end = std::make_shared<OverlappedPipeEnd>(pipe, cancelled, use);
    } catch (...) {
        CloseHandle(pipe);
        CloseHandle(cancelled);
        throw;
    }
    return PipeEnds().Add(std::move(end));
}

}  // namespace Lyra::Platform
