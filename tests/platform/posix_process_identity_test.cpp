// POSIX backend: the process id and the login session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/posix/process_identity.h"

namespace {

// One closing newline is allowed, but no other blanks and no sign. 4294967294 is the largest id
// accepted: 4294967295 is refused although it fits 32 bits, and 4294967296 no longer fits. Empty
// braces mean that no id is expected.
TEST(PosixSessionId, ParsedFromTheKernelsText) {
    const struct {
        const char* text;
        std::optional<uint32_t> id;
    } cases[] = {
        {"1", 1u},          {"42\n", 42u},      {"0", 0u},  {"4294967294", 4294967294u},
        {"4294967295", {}}, {"4294967296", {}}, {"", {}},   {"\n", {}},
        {"-1", {}},         {" 1", {}},         {"1 ", {}}, {"abc", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lyra::Platform::ParseSessionId(c.text), c.id) << '"' << c.text << '"';
    }
}

TEST(PosixSessionId, OfThisProcessMatchesProcOrFailsWithZero) {
    EXPECT_EQ(Lyra::Platform::CurrentProcessId(), static_cast<uint32_t>(::getpid()));

    // If the file cannot be opened, the text stays empty and parses to no id, so the test then
    // expects the call to fail.
    std::ifstream file("/proc/self/sessionid");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::optional<uint32_t> expected = Lyra::Platform::ParseSessionId(text);

    // Starts at a value other than 0, so that the 0 written on failure can be seen.
    uint32_t id = 77;
    const bool found = Lyra::Platform::SessionIdOfProcess(Lyra::Platform::CurrentProcessId(), &id);
    EXPECT_EQ(found, expected.has_value());
    EXPECT_EQ(id, expected.value_or(0)) << "a failed call still leaves session 0";
}

TEST(PosixSessionId, UnknownProcessFailsWithZero) {
    uint32_t id = 77;
    // Far above the process ids Linux hands out, so no such process exists.
    EXPECT_FALSE(Lyra::Platform::SessionIdOfProcess(0xFFFFFFF0u, &id));
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(Lyra::Platform::LastError(), Lyra::Platform::kErrorFileNotFound);
}

}  // namespace
