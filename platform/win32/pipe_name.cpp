/*
 * Accepts only local pipe names and returns them with their spelling unchanged.
 */
#include "platform/win32/pipe_name.h"

#include <algorithm>
#include <cctype>

namespace Lyra::Platform {

std::optional<std::string> LocalPipeName(std::string_view name) {
    constexpr std::string_view kPrefix = "\\\\.\\pipe\\";
    // The length check also keeps std::equal within name, and refuses the bare prefix.
    if (name.size() <= kPrefix.size() || name.find('\0') != std::string_view::npos) return std::nullopt;
    // The system compares the prefix without regard to case.
    const bool local = std::equal(kPrefix.begin(), kPrefix.end(), name.begin(), [](char expected, char given) {
        // Only the given character is lowered, so kPrefix must stay in lower case.
        return expected == std::tolower(static_cast<unsigned char>(given));
    });
    if (!local) return std::nullopt;
    return std::string(name);
}

}  // namespace Lyra::Platform
