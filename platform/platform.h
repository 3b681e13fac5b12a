// The platform contract: every operating-system service the library uses.
// Nothing above this directory includes an OS header for these services.
// Results use the Win32 error numbers that the callers test, on every
// backend, so the code above can reason about failures in one vocabulary.
#pragma once

#include <cstdint>

namespace Lyra::Platform {

// ---- diagnostics -----------------------------------------------------------

// Writes text to the debugger output (OutputDebugStringA; stderr on POSIX).
void OutputDebugText(const char* text);

// Tests observe debugger output through a tap; while one is set it receives
// the text instead of the OS. Returns the previous tap.
using DebugOutputTap = void (*)(const char* text);
DebugOutputTap SetDebugOutputTap(DebugOutputTap tap);

// ---- time ------------------------------------------------------------------

// The performance counter, in milliseconds.
double PerformanceCounterMilliseconds();
void SleepMilliseconds(uint32_t milliseconds);

}  // namespace Lyra::Platform
