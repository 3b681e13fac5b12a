/*
 * Finds libraries the process has already loaded and looks up their functions; RTLD_NOLOAD keeps
 * dlopen from loading anything new. A successful lookup adds a reference, which ReleaseModule
 * gives back.
 */
#include "platform/loaded_modules.h"

#include <dlfcn.h>

namespace Lyra::Platform {

ModuleHandle FindLoadedModule(const char* name) {
    return static_cast<ModuleHandle>(reinterpret_cast<uintptr_t>(::dlopen(name, RTLD_LAZY | RTLD_NOLOAD)));
}

void ReleaseModule(ModuleHandle module) {
    if (module != ModuleHandle::None) ::dlclose(reinterpret_cast<void*>(module));
}

ModuleFunction FindModuleFunction(ModuleHandle module, const char* name) {
    if (module == ModuleHandle::None || name == nullptr) return nullptr;
    return reinterpret_cast<ModuleFunction>(::dlsym(reinterpret_cast<void*>(module), name));
}

}  // namespace Lyra::Platform
