// Backend half of the debugger output: each backend provides it.
#pragma once

namespace Lyra::Platform {
void WriteOsDebugOutput(const char* text);
}
