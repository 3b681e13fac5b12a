// POSIX backend: which socket a pipe name means, and when a name or its
// directory is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/pipe_path.h"
#include "tests/platform/temporary_directory.h"
#include "tests/support/log_capture.h"

using Lyra::Platform::CurrentPipeDirectory;
using Lyra::Platform::PipeDirectory;
using Lyra::Platform::SocketPathOfPipe;

namespace {

// Ends in the effective user id, so that users do not share a directory: id 1000 gives
// /tmp/varno-1000.
const std::string kFallback = "/tmp/varno-" + std::to_string(::geteuid());

// The prefix must match exactly, and the rest must be a single file name. "..." is an ordinary
// name and is accepted, while "." and ".." mean directories and are refused.
TEST(PosixPipePath, NamesMapIntoTheDirectoryOrAreRefused) {
    const PipeDirectory directory{"/run/user/1000", false};
    // The case with a NUL gives its length, 9 for the prefix plus 3, so that the byte and the "b"
    // after it reach the function.
    const struct {
        std::string name;
        std::optional<std::string> path;
    } cases[] = {
        {"\\\\.\\pipe\\VARNO_Connector_Pipe_1.1_0", "/run/user/1000/VARNO_Connector_Pipe_1.1_0"},
        {"\\\\.\\pipe\\client 7_O", "/run/user/1000/client 7_O"},
        {"\\\\.\\pipe\\...", "/run/user/1000/..."},
        {"\\\\.\\pipe\\", std::nullopt},
        {"\\\\.\\pipe\\.", std::nullopt},
        {"\\\\.\\pipe\\..", std::nullopt},
        {"\\\\.\\pipe\\a/b", std::nullopt},
        {"\\\\.\\pipe\\../escape", std::nullopt},
        {"\\\\.\\pipe\\a\\b", std::nullopt},
        {std::string("\\\\.\\pipe\\a\0b", 12), std::nullopt},
        {"\\\\.\\pipe", std::nullopt},
        {"\\\\server\\pipe\\a", std::nullopt},
        {"//./pipe/a", std::nullopt},
        {"a", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SocketPathOfPipe(c.name, directory), c.path) << c.name;
    }
}

TEST(PosixPipePath, APathThatDoesNotFitASocketAddressIsRefusedNotCut) {
    const PipeDirectory directory{"/run/user/1000", false};
    // One byte is taken off for the closing NUL and one for the slash. With the 108 bytes of
    // sun_path on Linux and the 14 of the directory, 92 remain: 14 + 1 + 92 + 1 = 108.
    const size_t longestName = sizeof(sockaddr_un::sun_path) - 1 - directory.path.size() - 1;
    const std::string fits(longestName, 'n');
    EXPECT_EQ(SocketPathOfPipe("\\\\.\\pipe\\" + fits, directory), directory.path + "/" + fits);
    // One byte more must give no path at all, because a shortened one would name a different
    // socket.
    EXPECT_EQ(SocketPathOfPipe("\\\\.\\pipe\\" + fits + "n", directory), std::nullopt);
}

// The runtime directory is used only when it is private to the user: an
// absolute path to an own directory, not a link, that neither group nor
// others may write to. Anything else falls back to the checked directory
// and says why.
class PosixRuntimeDirectory : public testing::Test {
protected:
    std::string Make(const char* name, mode_t mode) {
        const std::string path = temporary.Path() + "/" + name;
        EXPECT_EQ(::mkdir(path.c_str(), 0700), 0);
        // mkdir() applies the umask, so the mode is set separately: under a umask of 022, asking
        // mkdir() for 0777 would leave 0755, and the "open" case would be accepted.
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    }

    LyraTest::TemporaryDirectory temporary;
};

TEST_F(PosixRuntimeDirectory, OnlyAPrivateDirectoryOfTheUserIsUsed) {
    const std::string own = Make("own", 0700);
    // Others may read this directory but not write to it, which is enough for a runtime directory;
    // the fallback directory is held to exactly 0700.
    const std::string readable = Make("readable", 0755);
    const std::string open = Make("open", 0777);
    const std::string groupWritable = Make("group", 0770);
    // Points to a directory that is accepted under its own path, so the refusal can only come from
    // the link.
    const std::string link = temporary.Path() + "/link";
    ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
    const std::string file = temporary.Path() + "/file";
    std::ofstream(file).put('x');
    // An unset or empty variable falls back without a reason, since there is no value to complain
    // about. Each other value that is turned down must name its cause.
    const struct {
        std::optional<std::string> variable;
        std::string path;
        std::string reason;  // empty: no refusal
    } cases[] = {
        {own, own, ""},
        {readable, readable, ""},
        {std::nullopt, kFallback, ""},
        {"", kFallback, ""},
        {"run/user/1000", kFallback, "it is not an absolute path"},
        {temporary.Path() + "/missing", kFallback, "it does not exist"},
        {link, kFallback, "it is a symbolic link"},
        {file, kFallback, "it is not a directory"},
        {open, kFallback, "its group or others may write to it"},
        {groupWritable, kFallback, "its group or others may write to it"},
    };
    for (const auto& c : cases) {
        // A null pointer stands for an unset variable, as getenv() would return it.
        const char* variable = c.variable ? c.variable->c_str() : nullptr;
        const PipeDirectory chosen = Lyra::Platform::ChoosePipeDirectory(variable);
        const std::string label = c.variable.value_or("(unset)");
        EXPECT_EQ(chosen.path, c.path) << label;
        // A directory taken from the variable has been checked by the time it is chosen. The
        // fallback has not, so it carries the flag that makes SocketPathOfPipe check it when a
        // path is asked for.
        EXPECT_EQ(chosen.mustBePrivate, c.path == kFallback) << label;
        if (c.reason.empty()) {
            EXPECT_EQ(chosen.refusal, "") << label;
        } else {
            EXPECT_EQ(chosen.refusal, "XDG_RUNTIME_DIR \"" + label + "\" is not used for pipes: " + c.reason +
                                          "; using " + kFallback + " instead");
        }
    }
}

TEST_F(PosixRuntimeDirectory, AnotherUsersDirectoryIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a directory away";
    const std::string theirs = Make("theirs", 0700);
    // The mode stays 0700, so the owner is the only thing left to object to.
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    const PipeDirectory chosen = Lyra::Platform::ChoosePipeDirectory(theirs.c_str());
    EXPECT_EQ(chosen.path, kFallback);
    EXPECT_NE(chosen.refusal.find("it belongs to another user"), std::string::npos) << chosen.refusal;
}

// The refusal reaches the application's log once as a warning, however
// often connections ask for the directory.
TEST_F(PosixRuntimeDirectory, ARefusalIsLoggedOnceAsAWarning) {
    LyraTest::ScopedEnvironment environment;
    // The environment comes before the first request for the directory, so that its log is there
    // to receive the warning.
    ASSERT_EQ(environment.result, LY_RESULT_OK);
    const std::string open = Make("open", 0777);
    LyraTest::ScopedRuntimeDirectory runtime(open.c_str());
    // Three requests with the same refused directory: each gets the fallback, but only one warning
    // may come of them.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CurrentPipeDirectory().path, kFallback);
    std::vector<LyraTest::LogLine> warnings;
    for (const LyraTest::LogLine& line : environment.log.Lines()) {
        if (line.level == LY_LOGLEVEL_WARNING) warnings.push_back(line);
    }
    // Must stop the test on failure, because the lines below index the first element.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].scope, "Platform");
    EXPECT_EQ(warnings[0].message, "XDG_RUNTIME_DIR \"" + open +
                                       "\" is not used for pipes: its group or others may write to it; using " +
                                       kFallback + " instead");
}

// The fallback under /tmp is shared ground: only the user's own private
// directory is used, never one another user made, a wider one or a link.
class PosixPrivatePipeDirectory : public testing::Test {
protected:
    std::optional<std::string> PathIn(const std::string& directory) {
        // The true sets mustBePrivate, so the directory itself is examined and not only the name.
        // A usable directory gives its path plus "/p".
        return SocketPathOfPipe("\\\\.\\pipe\\p", PipeDirectory{directory, true});
    }

    LyraTest::TemporaryDirectory temporary;
    // Only a path at first: each test creates what it wants to find there, or leaves it missing.
    // It is built from temporary, which must stay declared before it.
    const std::string directory = temporary.Path() + "/varno";
};

// The accepted case against which the refusals below are measured; they differ from it in mode,
// kind or owner.
TEST_F(PosixPrivatePipeDirectory, OwnDirectoryWithMode0700IsUsed) {
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    EXPECT_EQ(PathIn(directory), directory + "/p");
}

TEST_F(PosixPrivatePipeDirectory, WiderModesAreRefused) {
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    // The mode must be exactly 0700. 0755, 0701 and 0770 let others in, but 0500 only takes the
    // owner's write bit away and 01700 only adds the sticky bit, and both are refused too.
    for (const mode_t mode : {0755, 0701, 0770, 0500, 01700}) {
        ASSERT_EQ(::chmod(directory.c_str(), mode), 0);
        EXPECT_EQ(PathIn(directory), std::nullopt) << std::oct << mode;
    }
}

TEST_F(PosixPrivatePipeDirectory, MissingFileAndSymlinkAreRefused) {
    EXPECT_EQ(PathIn(directory), std::nullopt);

    // The file gets mode 0700 as well, so that it is refused for being a file and not for its
    // permissions.
    std::ofstream(directory).put('x');
    ::chmod(directory.c_str(), 0700);
    EXPECT_EQ(PathIn(directory), std::nullopt);

    const std::string target = temporary.Path() + "/target";
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    const std::string link = temporary.Path() + "/link";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // The target is accepted under its own path, which leaves the link as the only reason for the
    // refusal that follows.
    EXPECT_EQ(PathIn(target), target + "/p");
    EXPECT_EQ(PathIn(link), std::nullopt);
}

TEST_F(PosixPrivatePipeDirectory, AnotherUsersDirectoryIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a directory away";
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    // Changes the owner only; the mode is still the accepted 0700.
    ASSERT_EQ(::chown(directory.c_str(), 65534, 65534), 0);
    EXPECT_EQ(PathIn(directory), std::nullopt);
}

}  // namespace
