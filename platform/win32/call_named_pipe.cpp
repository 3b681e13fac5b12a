// One request/reply exchange on a pipe, bounded as a whole by its time-out.
#include <windows.h>
// <windows.h> maps CallNamedPipe onto CallNamedPipeA, which would rename ours.
#undef CallNamedPipe

#include <algorithm>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/win32/last_error.h"
#include "platform/win32/pipe_name.h"
#include "platform/win32/synchronous_io_deadline.h"

namespace Lyra::Platform {
namespace {

// WaitNamedPipeA's wait; 0 and 0xFFFFFFFF would mean "the server's default"
// and "for ever".
DWORD InstanceWait(uint32_t milliseconds) {
    return milliseconds == NMPWAIT_WAIT_FOREVER ? NMPWAIT_WAIT_FOREVER - 1 : std::max<DWORD>(milliseconds, 1);
}

uint32_t CallErrorOf(DWORD error, bool deadlinePassed) {
    switch (error) {
        case ERROR_SEM_TIMEOUT:  // the wait for a free instance ran out
            return kErrorPipeBusy;
        case ERROR_OPERATION_ABORTED:
            return deadlinePassed ? kErrorTimeout : error;
        default:
            return PipeErrorOf(error);
    }
}

// CallNamedPipeA itself, with the reply bounded by the time left.
DWORD Exchange(const std::string& path, const void* request, uint32_t requestSize, void* reply, uint32_t replySize,
               DWORD* received, uint32_t milliseconds, bool* deadlinePassed) {
    SynchronousIoDeadline deadline(milliseconds);
    DWORD error = ERROR_SUCCESS;
    if (!deadline.Armed()) {
        error = GetLastError();
    } else if (!::CallNamedPipeA(path.c_str(), const_cast<void*>(request), requestSize, reply, replySize, received,
                                 NMPWAIT_NOWAIT)) {
        error = GetLastError();
    }
    *deadlinePassed = deadline.Passed();
    return error;
}

}  // namespace

// The reply is the one message the engine answers with; CallNamedPipeA
// reads no further, so a frame split over several messages arrives cut.
bool CallNamedPipe(std::string_view name, const void* request, uint32_t requestSize, void* reply, uint32_t replySize,
                   uint32_t* bytesRead, uint32_t timeoutMilliseconds) {
    *bytesRead = 0;
    const std::optional<std::string> path = LocalPipeName(name);
    if (!path) return Fail(kErrorFileNotFound);

    // CallNamedPipeA would wait for a free instance as well, but a wait it
    // gives up could not be told from a reply that never came: the wait is
    // made here, and what is left of the time-out bounds the exchange.
    const ULONGLONG start = GetTickCount64();
    if (!WaitNamedPipeA(path->c_str(), InstanceWait(timeoutMilliseconds))) {
        return Fail(CallErrorOf(GetLastError(), false));
    }
    const ULONGLONG waited = GetTickCount64() - start;
    const auto left = static_cast<uint32_t>(waited < timeoutMilliseconds ? timeoutMilliseconds - waited : 0);

    DWORD received = 0;
    bool deadlinePassed = false;
    const DWORD error = Exchange(*path, request, requestSize, reply, replySize, &received, left, &deadlinePassed);
    *bytesRead = received;
    return error == ERROR_SUCCESS ? true : Fail(CallErrorOf(error, deadlinePassed));
}

}  // namespace Lyra::Platform
