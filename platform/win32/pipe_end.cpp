#include "platform/win32/pipe_end.h"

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

}  // namespace

PipeEnd::~PipeEnd() {
    CloseHandle(pipe_);
    CloseHandle(cancelled_);
}

bool PipeEnd::IsCancelled() const { return WaitForSingleObject(cancelled_, 0) == WAIT_OBJECT_0; }

bool PipeEnd::Await(BOOL started, OVERLAPPED& overlapped, DWORD* transferred) {
    if (!started && GetLastError() != ERROR_IO_PENDING) return false;
    const HANDLE events[] = {overlapped.hEvent, cancelled_};
    if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) CancelIoEx(pipe_, &overlapped);
    // The call owns `overlapped` until it has ended, cancelled or not.
    return GetOverlappedResult(pipe_, &overlapped, transferred, TRUE) != FALSE;
}

bool PipeEnd::Read(void* buffer, uint32_t size, uint32_t* bytesRead) {
    if (use_ == PipeEndUse::Write) return Fail(kErrorAccessDenied);
    if (IsCancelled()) return Fail(kErrorOperationAborted);
    if (size == 0) return true;
    Operation operation;
    if (operation.overlapped.hEvent == nullptr) return false;
    DWORD received = 0;
    const bool done = Await(ReadFile(pipe_, buffer, size, nullptr, &operation.overlapped), operation.overlapped, &received);
    // Also the delivered part of a longer message (234). The number goes
    // out as the system gave it: a read that fails otherwise than on a
    // closed peer is the caller's to report.
    *bytesRead = received;
    return done ? true : Fail(GetLastError());
}

bool PipeEnd::Write(const void* data, uint32_t size) {
    if (use_ == PipeEndUse::Read) return Fail(kErrorAccessDenied);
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

void PipeEnd::Cancel() {
    SetEvent(cancelled_);
    CancelIoEx(pipe_, nullptr);
}

HandleTable<PipeEnd>& PipeEnds() {
    // Never destroyed: threads may still close pipes while the process exits.
    static auto* table = new HandleTable<PipeEnd>;
    return *table;
}

PipeHandle AdoptPipe(HANDLE pipe, PipeEndUse use) {
    const HANDLE cancelled = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (cancelled == nullptr) {
        const DWORD error = GetLastError();
        CloseHandle(pipe);
        return FailWith(error, PipeHandle::None);
    }
    std::shared_ptr<PipeEnd> end;
    try {
        end = std::make_shared<PipeEnd>(pipe, cancelled, use);
    } catch (...) {
        CloseHandle(pipe);
        CloseHandle(cancelled);
        throw;
    }
    return PipeEnds().Add(std::move(end));
}

}  // namespace Lyra::Platform
