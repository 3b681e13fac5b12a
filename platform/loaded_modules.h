// Functions of modules that the process has already loaded. Nothing here
// ever loads a module.
#pragma once

#include <cstdint>

namespace Lyra::Platform {

enum class ModuleHandle : uintptr_t { None = 0 };
using ModuleFunction = void (*)();

// GetModuleHandleA: the module of that name when it is loaded, None
// otherwise; NULL names the program itself. POSIX takes a reference
// (dlopen with RTLD_NOLOAD), which keeps the module loaded until
// ReleaseModule; Windows takes none and ReleaseModule does nothing.
ModuleHandle FindLoadedModule(const char* name);
void ReleaseModule(ModuleHandle module);

// GetProcAddress: the exported function of that name, or NULL.
ModuleFunction FindModuleFunction(ModuleHandle module, const char* name);

}  // namespace Lyra::Platform
