// The platform contract: every operating-system service the library uses.
// Nothing above this directory includes an OS header for these services.
// Results use the Win32 error numbers that the callers test, on every
// backend, so the code above can reason about failures in one vocabulary.
#pragma once

#include <cstdint>
#include <string_view>

namespace Lyra::Platform {

// ---- diagnostics -----------------------------------------------------------

// Writes text to the debugger output (OutputDebugStringA; stderr on POSIX).
void OutputDebugText(const char* text);

// Tests observe debugger output through a tap; while one is set it receives
// the text instead of the OS. Returns the previous tap.
using DebugOutputTap = void (*)(const char* text);
DebugOutputTap SetDebugOutputTap(DebugOutputTap tap);

// What the platform has to tell the application's log (a warning, such as
// a runtime directory it would not use) goes to the sink the layer above
// installs; without one it is dropped. Returns the previous sink.
using WarningSink = void (*)(const char* text);
WarningSink SetWarningSink(WarningSink sink);
void ReportWarning(const char* text);

// ---- time ------------------------------------------------------------------

// The performance counter, in milliseconds.
double PerformanceCounterMilliseconds();
// The raw counter and its ticks per second (QueryPerformanceCounter and
// QueryPerformanceFrequency; CLOCK_MONOTONIC in nanoseconds on POSIX).
int64_t PerformanceCounter();
int64_t PerformanceFrequency();
void SleepMilliseconds(uint32_t milliseconds);

// ---- threads ---------------------------------------------------------------

using ThreadProcedure = void (*)(void* argument);

// What tells whether a started OS thread has ended. Opaque: only this layer
// interprets the value. None where there is nothing to wait for.
enum class ThreadHandle : uintptr_t { None = 0 };

struct StartedThread {
    uint32_t id = 0;  // 0: no thread could be started
    ThreadHandle handle = ThreadHandle::None;
};

// Starts procedure(argument) on a new OS thread with the default stack size
// (_beginthread on Windows). Gives the new thread's OS id, 0 when no thread
// could be started, and its handle, which the caller closes. The new thread
// does not run the procedure before StartThread has its id. Callers learn
// that the procedure has returned from their own "finished" signal; that
// the OS thread has ended, from the handle.
StartedThread StartThread(ThreadProcedure procedure, void* argument);

// Whether the thread has ended; with wait, waits for it first. A Windows
// thread runs code after its procedure has returned (the rest of its start
// routine and every module's exit notification, under the loader lock), and
// only one that has ended can no longer be inside a module that is about to
// be unloaded. POSIX threads are detached: their handle is None, and they
// count as ended at once.
bool ThreadHasEnded(ThreadHandle handle, bool wait);
void CloseThreadHandle(ThreadHandle handle);

// Whether the calling thread holds the Windows loader lock, as it does in
// every module's entry point. A wait there for a thread to end never returns,
// since an ending thread needs the lock. Always false on POSIX.
bool HoldsLoaderLock();

// The OS id of the calling thread (GetCurrentThreadId; gettid on Linux).
uint32_t CurrentThreadId();

// Names a thread for debuggers. Never fails; Linux keeps 15 bytes of it.
void SetThreadName(uint32_t threadId, const char* name);

// ---- error numbers ---------------------------------------------------------

// The Win32 error numbers that LastError reports and the callers test.
inline constexpr uint32_t kErrorFileNotFound = 2;        // ERROR_FILE_NOT_FOUND
inline constexpr uint32_t kErrorAccessDenied = 5;        // ERROR_ACCESS_DENIED
inline constexpr uint32_t kErrorInvalidHandle = 6;       // ERROR_INVALID_HANDLE
inline constexpr uint32_t kErrorGeneralFailure = 31;     // ERROR_GEN_FAILURE
inline constexpr uint32_t kErrorBrokenPipe = 109;        // ERROR_BROKEN_PIPE
inline constexpr uint32_t kErrorTimeout = 121;           // ERROR_SEM_TIMEOUT
inline constexpr uint32_t kErrorPipeBusy = 231;          // ERROR_PIPE_BUSY
inline constexpr uint32_t kErrorMoreData = 234;          // ERROR_MORE_DATA
inline constexpr uint32_t kErrorOperationAborted = 995;  // ERROR_OPERATION_ABORTED

// The error number of the calling thread's last failed call below
// (GetLastError). Each failing call sets it; a successful call may leave it.
uint32_t LastError();

// ---- process identity ------------------------------------------------------

// GetCurrentProcessId.
uint32_t CurrentProcessId();

// ProcessIdToSessionId: the login session of a process. On failure returns
// false, sets LastError and writes 0, so callers that fall back to session 0
// can use the value either way.
bool SessionIdOfProcess(uint32_t processId, uint32_t* sessionId);

// ---- pipes -----------------------------------------------------------------
//
// Pipe names have the Windows form "\\.\pipe\NAME". A name is taken as it
// is: a NUL inside it, or anything the backend cannot map, is "not found" (2),
// never a truncated other name. Every failing call returns false (or
// PipeHandle::None), sets LastError and leaves no handle behind. Failures
// other than those listed report another Win32 number (31 when the backend
// has none closer).

// An open pipe end. Opaque: only this layer interprets the value. Values are
// not reused while the process runs, so a handle used after ClosePipe fails
// with 6 instead of reaching another pipe (platform/handle_table.h gives a
// backend such values).
enum class PipeHandle : uint64_t { None = 0 };

// The side of a message pipe the client uses; the engine serves the other.
enum class PipeAccess : uint32_t { Read = 0, Write = 1 };

// CreateFileA(name, GENERIC_READ or GENERIC_WRITE, FILE_SHARE_WRITE or
// FILE_SHARE_READ, no security, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL): opens
// a client end for synchronous I/O without waiting for a free instance.
// Errors: 2 no such pipe or nobody serves it, 231 every instance busy,
// 5 access denied.
PipeHandle OpenPipe(std::string_view name, PipeAccess access);

// ReadFile of at most `size` bytes; blocks until some arrive. On success
// *bytesRead is the count (0 only when size is 0). Errors: 109 the peer
// closed its end, 995 CancelPipeIo released the read (also every read after
// a cancel), 6 not an open handle, 5 a write end. 234 (the message goes on
// beyond `size`; *bytesRead bytes were delivered and the rest follows on
// the next read) is possible on backends with message-mode pipes; on a byte
// stream (POSIX) a message simply arrives across several reads. Any other
// failure reports the system's own number, on Windows unchanged (233 when
// the serving side disconnected the client, 232 while the pipe is being
// closed), so that the caller can tell it from a peer that closed its end.
bool ReadPipe(PipeHandle pipe, void* buffer, uint32_t size, uint32_t* bytesRead);

// WriteFile of one whole frame: true only when all `size` bytes went out.
// Concurrent writes on one handle never interleave their bytes. Never raises
// a signal when the peer is gone. Errors: 109 the peer closed, 995 after a
// cancel, 6 not an open handle, 5 a read end.
bool WritePipe(PipeHandle pipe, const void* data, uint32_t size);
// The same for a frame in two pieces, head first (its header, then its
// payload), so that a large payload needs no copy behind a header; where
// the backend takes a frame only in one buffer, the pieces are joined
// first. 31 when together they do not fit a u32 size.
bool WritePipe(PipeHandle pipe, const void* head, uint32_t headSize, const void* body, uint32_t bodySize);

// CancelIoEx(pipe, NULL): a ReadPipe or WritePipe blocked on another thread
// returns false with 995. Callers close the handle right after; they rely
// on nothing else. Error: 6 not an open handle.
bool CancelPipeIo(PipeHandle pipe);

// CloseHandle. Safe while another thread is still inside ReadPipe or
// WritePipe on the same handle after CancelPipeIo: the OS object goes away
// only once that call has returned. Error: 6 not an open handle.
bool ClosePipe(PipeHandle pipe);

// CallNamedPipeA: connects to `name`, writes `request` (one frame), reads the
// reply into `reply` until one complete frame (u32 little-endian length,
// then the payload) has arrived or the peer closes, then disconnects. The
// time-out bounds the whole exchange, the wait for a free instance included,
// so an engine that accepts and never answers cannot hold the caller.
// (CallNamedPipeA alone bounds only that wait; a backend built on it must
// bound the reply as well.) On success *bytesRead is the count of reply
// bytes. Errors: 2 no such pipe or nobody serves it, 231 still busy at the
// deadline, 121 connected but no complete reply by the deadline, 234 the
// reply is larger than `replySize` (the buffer holds its first replySize
// bytes), 109 the peer closed before answering at all.
bool CallNamedPipe(std::string_view name, const void* request, uint32_t requestSize, void* reply, uint32_t replySize,
                   uint32_t* bytesRead, uint32_t timeoutMilliseconds);

}  // namespace Lyra::Platform
