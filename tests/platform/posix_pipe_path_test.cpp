// POSIX backend: which socket a pipe name means, and when a name or its
// directory is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/posix/pipe_path.h"
#include "tests/platform/temporary_directory.h"

using Lyra::Platform::CurrentPipeDirectory;
using Lyra::Platform::PipeDirectory;
using Lyra::Platform::SocketPathOfPipe;

namespace {

const std::string kFallback = "/tmp/varno-" + std::to_string(::geteuid());

TEST(PosixPipePath, NamesMapIntoTheDirectoryOrAreRefused) {
    const PipeDirectory directory{"/run/user/1000", false};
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
    const size_t longestName = sizeof(sockaddr_un::sun_path) - 1 - directory.path.size() - 1;
    const std::string fits(longestName, 'n');
    EXPECT_EQ(SocketPathOfPipe("\\\\.\\pipe\\" + fits, directory), directory.path + "/" + fits);
    EXPECT_EQ(SocketPathOfPipe("\\\\.\\pipe\\" + fits + "n", directory), std::nullopt);
}

TEST(PosixPipePath, RuntimeDirectoryOnlyWhenSetAndAbsolute) {
    const struct {
        const char* variable;
        std::string path;
        bool mustBePrivate;
    } cases[] = {
        {"/run/user/1000", "/run/user/1000", false},
        {"run/user/1000", kFallback, true},
        {"", kFallback, true},
        {nullptr, kFallback, true},
    };
    for (const auto& c : cases) {
        LyraTest::ScopedRuntimeDirectory runtime(c.variable);
        const PipeDirectory chosen = CurrentPipeDirectory();
        EXPECT_EQ(chosen.path, c.path) << (c.variable ? c.variable : "(unset)");
        EXPECT_EQ(chosen.mustBePrivate, c.mustBePrivate) << (c.variable ? c.variable : "(unset)");
    }
}

// The fallback under /tmp is shared ground: only the user's own private
// directory is used, never one another user made, a wider one or a link.
class PosixPrivatePipeDirectory : public testing::Test {
protected:
    std::optional<std::string> PathIn(const std::string& directory) {
        return SocketPathOfPipe("\\\\.\\pipe\\p", PipeDirectory{directory, true});
    }

    LyraTest::TemporaryDirectory temporary;
    const std::string directory = temporary.Path() + "/varno";
};

TEST_F(PosixPrivatePipeDirectory, OwnDirectoryWithMode0700IsUsed) {
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    EXPECT_EQ(PathIn(directory), directory + "/p");
}

TEST_F(PosixPrivatePipeDirectory, WiderModesAreRefused) {
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    for (const mode_t mode : {0755, 0701, 0770, 0500, 01700}) {
        ASSERT_EQ(::chmod(directory.c_str(), mode), 0);
        EXPECT_EQ(PathIn(directory), std::nullopt) << std::oct << mode;
    }
}

TEST_F(PosixPrivatePipeDirectory, MissingFileAndSymlinkAreRefused) {
    EXPECT_EQ(PathIn(directory), std::nullopt);

    std::ofstream(directory).put('x');
    ::chmod(directory.c_str(), 0700);
    EXPECT_EQ(PathIn(directory), std::nullopt);

    const std::string target = temporary.Path() + "/target";
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    const std::string link = temporary.Path() + "/link";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(PathIn(target), target + "/p");
    EXPECT_EQ(PathIn(link), std::nullopt);
}

TEST_F(PosixPrivatePipeDirectory, AnotherUsersDirectoryIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a directory away";
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    ASSERT_EQ(::chown(directory.c_str(), 65534, 65534), 0);
    EXPECT_EQ(PathIn(directory), std::nullopt);
}

}  // namespace
