// How the POSIX backend reads a process's login session.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Lyra::Platform {

// The text of /proc/<pid>/sessionid; nothing when it is no decimal number
// or is 4294967295, the kernel's "no login session".
std::optional<uint32_t> ParseSessionId(std::string_view text);

}  // namespace Lyra::Platform
