/*
 * Finds modules already loaded in the process, and their exported functions, without loading
 * anything.
 */
#include "platform/loaded_modules.h"

#include <windows.h>

namespace Lyra::Platform {

ModuleHandle FindLoadedModule(const char* name) {
    return static_cast<ModuleHandle>(reinterpret_cast<uintptr_t>(::GetModuleHandleA(name)));
}

// GetModuleHandleA adds no reference, so a FreeLibrary here would drop one that belongs to someone
// else.
void ReleaseModule(ModuleHandle) {}

ModuleFunction FindModuleFunction(ModuleHandle module, const char* name) {
    if (module == ModuleHandle::None || name == nullptr) return nullptr;
    const FARPROC function = ::GetProcAddress(reinterpret_cast<HMODULE>(module), name);
    return reinterpret_cast<ModuleFunction>(function);
}

}  // namespace Lyra::Platform
