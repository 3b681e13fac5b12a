// Where POSIX keeps what stands in for the Windows machine registry and
// named mutexes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/pipe_path.h"

namespace Lyra::Platform {

// HKEY_LOCAL_MACHINE\A\B in the 32-bit view is the directory ROOT/A/B; the
// root is /etc/varno/registry/wow6432 unless a test has set another.
// Returns the root that was in use.
std::string SetMachineRegistryRoot(std::string root);

// The directory of a key path, or nothing for a path with an empty, "." or
// ".." part, a '/' or a NUL inside.
std::optional<std::string> DirectoryOfMachineKey(std::string_view path, const std::string& root);

// The lock file of "Global\NAME": NAME.mutex in the pipe directory, or
// nothing for another name form or a NAME that is no plain file name.
std::optional<std::string> LockFileOfMutex(std::string_view name, const PipeDirectory& directory);

}  // namespace Lyra::Platform
