#include "platform/named_objects.h"

#include <windows.h>

namespace Lyra::Platform {

bool NamedMutexExists(const char* name) {
    const HANDLE mutex = ::OpenMutexA(SYNCHRONIZE, FALSE, name);
    if (mutex == nullptr) return false;
    ::CloseHandle(mutex);
    return true;
}

// No value is read: that the key opens is all the probe asks.
bool MachineKeyExistsIn32BitView(const char* path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

}  // namespace Lyra::Platform
