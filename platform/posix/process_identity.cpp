/*
 * Reads a process's login session number from procfs and accepts it only when the whole text is a
 * valid number.
 */
#include "platform/posix/process_identity.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "platform/platform.h"
#include "platform/posix/last_error.h"

namespace Lyra::Platform {

std::optional<uint32_t> ParseSessionId(std::string_view text) {
    if (text.ends_with('\n')) text.remove_suffix(1);
    uint32_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // from_chars takes no sign or leading space and reports overflow, and the number must reach
    // the end of the text: "12\n" gives 12, while "12 x" and "4294967296" give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (id == std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return id;
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

bool SessionIdOfProcess(uint32_t processId, uint32_t* sessionId) {
    *sessionId = 0;
    std::ifstream file("/proc/" + std::to_string(processId) + "/sessionid");
    if (!file) return Fail(kErrorFileNotFound);
    // Read until the stream ends, because procfs files report a size of 0.
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::optional<uint32_t> id = ParseSessionId(text);
    if (!id) return Fail(kErrorFileNotFound);
    *sessionId = *id;
    return true;
}

}  // namespace Lyra::Platform
