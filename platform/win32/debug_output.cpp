/*
 * Passes text on to an attached debugger through OutputDebugStringA.
 */
#include <windows.h>

#include "platform/os_debug_output.h"

namespace Lyra::Platform {

void WriteOsDebugOutput(const char* text) { OutputDebugStringA(text); }

}  // namespace Lyra::Platform
