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

// ---- threads ---------------------------------------------------------------

using ThreadProcedure = void (*)(void* argument);

// Starts procedure(argument) on a new OS thread with the default stack size
// (_beginthread on Windows). Returns the new thread's OS id, or 0 when no
// thread could be started. The thread is never joined through this layer:
// callers wait for their own "finished" signal. The procedure must not
// return before StartThread has (callers hold it at a start event).
uint32_t StartThread(ThreadProcedure procedure, void* argument);

// The OS id of the calling thread (GetCurrentThreadId; gettid on Linux).
uint32_t CurrentThreadId();

// Names a thread for debuggers. Never fails; Linux keeps 15 bytes of it.
void SetThreadName(uint32_t threadId, const char* name);

}  // namespace Lyra::Platform
