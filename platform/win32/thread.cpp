#include <process.h>
#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <future>
#include <memory>

#include "platform/platform.h"

namespace Lyra::Platform {
namespace {

struct StartRecord {
    ThreadProcedure procedure;
    void* argument;
    std::future<void> idTaken;
};

// The CRT closes a _beginthread handle when the thread ends, so the thread
// waits until its creator has read the id from the handle.
void __cdecl Trampoline(void* raw) {
    std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(raw));
    record->idTaken.wait();
    const ThreadProcedure procedure = record->procedure;
    void* const argument = record->argument;
    record.reset();
    procedure(argument);
}

}  // namespace

StartedThread StartThread(ThreadProcedure procedure, void* argument) {
    std::promise<void> idTaken;
    auto record = std::make_unique<StartRecord>(StartRecord{procedure, argument, idTaken.get_future()});
    const uintptr_t started = _beginthread(&Trampoline, 0, record.get());
    if (started == 0 || started == static_cast<uintptr_t>(-1)) return {};
    record.release();  // the new thread's now
    const HANDLE crtHandle = reinterpret_cast<HANDLE>(started);
    const uint32_t id = GetThreadId(crtHandle);
    // A handle of our own, which outlives the thread. Without one nothing
    // can be waited for, which only leaves the caller where it was before.
    HANDLE own = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), crtHandle, GetCurrentProcess(), &own, SYNCHRONIZE, FALSE, 0)) {
        own = nullptr;
    }
    idTaken.set_value();
    return {id, static_cast<ThreadHandle>(reinterpret_cast<uintptr_t>(own))};
}

bool ThreadHasEnded(ThreadHandle handle, bool wait) {
    if (handle == ThreadHandle::None) return true;
    const DWORD waited = WaitForSingleObject(reinterpret_cast<HANDLE>(handle), wait ? INFINITE : 0);
    return waited != WAIT_TIMEOUT;
}

void CloseThreadHandle(ThreadHandle handle) {
    if (handle != ThreadHandle::None) CloseHandle(reinterpret_cast<HANDLE>(handle));
}

// The process environment block points at the loader lock, a critical
// section, at the same place since Windows NT (Wine keeps it there too);
// the public headers name that field only "reserved".
bool HoldsLoaderLock() {
#if defined(_WIN64)
    constexpr size_t kLoaderLockOffset = 0x110;
#else
    constexpr size_t kLoaderLockOffset = 0xA0;
#endif
    const auto* block = reinterpret_cast<const BYTE*>(reinterpret_cast<TEB*>(NtCurrentTeb())->ProcessEnvironmentBlock);
    const auto* lock = *reinterpret_cast<const RTL_CRITICAL_SECTION* const*>(block + kLoaderLockOffset);
    return lock != nullptr && HandleToULong(lock->OwningThread) == GetCurrentThreadId();
}

uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

namespace {

// The debuggers' convention for naming a thread: an exception they catch
// and continue, carrying this record.
constexpr DWORD kThreadNameException = 0x406D1388;

#pragma pack(push, 8)
struct ThreadNameInfo {
    DWORD type;  // always 0x1000
    LPCSTR name;
    DWORD threadId;
    DWORD flags;  // reserved, 0
};
#pragma pack(pop)
static_assert(sizeof(ThreadNameInfo) == 3 * sizeof(ULONG_PTR));

// Without a debugger nobody would handle the exception and the process
// would end; this handler continues it. Vectored handlers run after the
// debugger has had its first chance, so a debugger still sees the name.
LONG CALLBACK ContinueThreadNameException(EXCEPTION_POINTERS* pointers) {
    return pointers->ExceptionRecord->ExceptionCode == kThreadNameException ? EXCEPTION_CONTINUE_EXECUTION
                                                                            : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void SetThreadName(uint32_t threadId, const char* name) {
    if (name == nullptr) return;
    // Installed only around the raise: a handler left behind would point
    // into this library after it is unloaded.
    PVOID handler = AddVectoredExceptionHandler(1, &ContinueThreadNameException);
    if (handler == nullptr) return;
    ThreadNameInfo info{0x1000, name, threadId, 0};
    RaiseException(kThreadNameException, 0, sizeof(info) / sizeof(ULONG_PTR),
                   reinterpret_cast<const ULONG_PTR*>(&info));
    RemoveVectoredExceptionHandler(handler);
}

}  // namespace Lyra::Platform
