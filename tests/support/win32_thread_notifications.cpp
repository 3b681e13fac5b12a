#include "tests/support/win32_thread_notifications.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<LyraTest::ThreadNotificationHook> g_hook{nullptr};

void NTAPI OnThreadNotification(PVOID, DWORD reason, PVOID) {
    const LyraTest::ThreadNotificationHook hook = g_hook.load();
    if (hook == nullptr) return;
    if (reason == DLL_THREAD_ATTACH) hook(LyraTest::ThreadNotification::Start);
    if (reason == DLL_THREAD_DETACH) hook(LyraTest::ThreadNotification::End);
}

}  // namespace

// A TLS callback of the program: the loader calls those that the CRT's
// sections .CRT$XLA and .CRT$XLZ enclose.
extern "C" __attribute__((section(".CRT$XLL"), used)) const PIMAGE_TLS_CALLBACK lyraTestThreadNotification =
    &OnThreadNotification;

void LyraTest::SetThreadNotificationHook(ThreadNotificationHook hook) { g_hook.store(hook); }
