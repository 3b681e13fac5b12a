#include <windows.h>

#include "platform/platform.h"

namespace Lyra::Platform {

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

bool SessionIdOfProcess(uint32_t processId, uint32_t* sessionId) {
    DWORD session = 0;
    // On failure the call may leave its output as it was: 0 is written here.
    const bool found = ProcessIdToSessionId(processId, &session) != FALSE;
    *sessionId = found ? session : 0;
    return found;
}

}  // namespace Lyra::Platform
