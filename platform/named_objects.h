// The traces another process leaves on the machine: a named mutex that
// exists while it runs and a registry key that its installation made. Each
// probe opens the object and closes it at once; neither keeps state or fails
// in any other way than "not there".
#pragma once

namespace Lyra::Platform {

// OpenMutexA(SYNCHRONIZE, not inheritable, name). POSIX serves "Global\NAME"
// only: it exists while a process holds an exclusive lock on NAME.mutex in
// the pipe directory, so a process that crashed leaves no trace.
bool NamedMutexExists(const char* name);

// RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | KEY_WOW64_32KEY):
// whether the key opens in the 32-bit view of the registry. POSIX stands the
// view in by a directory tree (posix/machine_registry.h).
bool MachineKeyExistsIn32BitView(const char* path);

}  // namespace Lyra::Platform
