/*
 * Keeps failures in the calling thread's Win32 last-error value and folds related pipe errors into
 * one code.
 */
#include "platform/win32/last_error.h"

#include <windows.h>

#include "platform/platform.h"

namespace Lyra::Platform {

uint32_t LastError() { return GetLastError(); }

bool Fail(uint32_t error) {
    SetLastError(error);
    return false;
}

uint32_t PipeErrorOf(uint32_t error) {
    switch (error) {
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED:
            return kErrorBrokenPipe;
        // A malformed name is reported like a pipe that does not exist.
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return kErrorFileNotFound;
        default:
            return error;
    }
}

}  // namespace Lyra::Platform
