// One request/reply exchange on a pipe, bounded as a whole by its time-out.
#include <windows.h>
// <windows.h> maps CallNamedPipe onto CallNamedPipeA, which would rename ours.
#undef CallNamedPipe

#include <optional>

#include "platform/platform.h"
#include "platform/win32/last_error.h"
#include "platform/win32/pipe_name.h"
#include "platform/win32/synchronous_io_deadline.h"

namespace Lyra::Platform {
namespace {

// CallNamedPipeA's own wait for a free instance. 0 and 0xFFFFFFFF would
// mean "the server's default" and "for ever".
DWORD InstanceWait(uint32_t timeoutMilliseconds) {
    if (timeoutMilliseconds == 0) return NMPWAIT_NOWAIT;
    return timeoutMilliseconds == NMPWAIT_WAIT_FOREVER ? NMPWAIT_WAIT_FOREVER - 1 : timeoutMilliseconds;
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

}  // namespace

// The reply is the one message the engine answers with; CallNamedPipeA
// reads no further, so a frame split over several messages arrives cut.
bool CallNamedPipe(std::string_view name, const void* request, uint32_t requestSize, void* reply,
                   uint32_t replySize, uint32_t* bytesRead, uint32_t timeoutMilliseconds) {
    *bytesRead = 0;
    const std::optional<std::string> path = LocalPipeName(name);
    if (!path) return Fail(kErrorFileNotFound);

    DWORD received = 0;
    DWORD error = ERROR_SUCCESS;
    bool deadlinePassed = false;
    {
        // CallNamedPipeA bounds only its wait for a free instance; the
        // deadline also releases a reply that never comes.
        SynchronousIoDeadline deadline(timeoutMilliseconds);
        if (!deadline.Armed()) {
            error = GetLastError();
        } else if (!::CallNamedPipeA(path->c_str(), const_cast<void*>(request), requestSize, reply, replySize,
                                   &received, InstanceWait(timeoutMilliseconds))) {
            error = GetLastError();
        }
        deadlinePassed = deadline.Passed();
    }
    *bytesRead = received;
    return error == ERROR_SUCCESS ? true : Fail(CallErrorOf(error, deadlinePassed));
}

}  // namespace Lyra::Platform
