#include "platform/posix/last_error.h"

#include <cerrno>

#include "platform/platform.h"

namespace Lyra::Platform {
namespace {
thread_local uint32_t t_lastError = 0;
}  // namespace

uint32_t LastError() { return t_lastError; }

bool Fail(uint32_t error) {
    t_lastError = error;
    return false;
}

uint32_t ErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
        case ENOTDIR:
        case ECONNREFUSED:  // a socket file left behind by a listener that is gone
            return kErrorFileNotFound;
        case EACCES:
        case EPERM:
            return kErrorAccessDenied;
        case EBADF:
        case ENOTSOCK:
            return kErrorInvalidHandle;
        case EPIPE:
        case ECONNRESET:
        case ENOTCONN:
            return kErrorBrokenPipe;
        case EAGAIN:  // a full backlog, for a connect
            return kErrorPipeBusy;
        case ETIMEDOUT:
            return kErrorTimeout;
        default:
            return kErrorGeneralFailure;
    }
}

}  // namespace Lyra::Platform
