// The library's entry point. Everything else the library needs at load is
// static, so loading starts no thread and calls nothing of the host.
#include <windows.h>

// No thread attach or detach notifications: the library has nothing to do
// for them, and they would cost every thread of the host a call.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) ::DisableThreadLibraryCalls(module);
    return TRUE;
}
