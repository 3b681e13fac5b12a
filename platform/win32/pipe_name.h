// Which names the Win32 backend hands to the system as pipe names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Lyra::Platform {

// The name as a C string when it is a local pipe, "\\.\pipe\NAME" with a
// non-empty NAME and no NUL. Anything else (a file path, a remote pipe)
// is nothing: the system would open it as something other than our pipe.
std::optional<std::string> LocalPipeName(std::string_view name);

}  // namespace Lyra::Platform
