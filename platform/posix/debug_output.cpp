#include <unistd.h>

#include <cstring>

#include "platform/os_debug_output.h"

namespace Lyra::Platform {

// There is no debugger channel on Linux; standard error is the nearest thing.
// One write per text keeps lines from different threads whole.
void WriteOsDebugOutput(const char* text) {
    size_t remaining = std::strlen(text);
    while (remaining > 0) {
        ssize_t written = ::write(STDERR_FILENO, text, remaining);
        if (written <= 0) return;
        text += written;
        remaining -= static_cast<size_t>(written);
    }
}

}  // namespace Lyra::Platform
