// POSIX backend: where named mutexes and registry keys live, that a crashed
// holder leaves no mutex, and the registry root tests can move.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/named_mutex_holder.h"
#include "platform/named_objects.h"
#include "platform/posix/machine_registry.h"
#include "tests/platform/temporary_directory.h"

namespace {

using Lyra::Platform::DirectoryOfMachineKey;
using Lyra::Platform::LockFileOfMutex;
using Lyra::Platform::MachineKeyExistsIn32BitView;
using Lyra::Platform::NamedMutexExists;
using Lyra::Platform::NamedMutexHolder;

TEST(PosixNamedObjects, MutexNamesMapIntoThePipeDirectoryOrAreRefused) {
    const Lyra::Platform::PipeDirectory directory{"/run/user/1000", false};
    // The case with a NUL passes its length, 7 for the prefix plus 3, because a plain literal
    // would end at the NUL and turn into the valid name Global\a.
    const struct {
        std::string name;
        std::optional<std::string> path;
    } cases[] = {
        {"Global\\{2267DCC8-12DD-463D-A817-50BBCFFD4EF3}",
         "/run/user/1000/{2267DCC8-12DD-463D-A817-50BBCFFD4EF3}.mutex"},
        {"Global\\a b", "/run/user/1000/a b.mutex"},
        {"Global\\", std::nullopt},
        {"Global\\..", std::nullopt},
        {"Global\\a/b", std::nullopt},
        {"Global\\a\\b", std::nullopt},
        {std::string("Global\\a\0b", 10), std::nullopt},
        {"Local\\a", std::nullopt},
        {"a", std::nullopt},
    };
    for (const auto& each : cases) EXPECT_EQ(LockFileOfMutex(each.name, directory), each.path) << each.name;
    // A shared directory that is not the user's private one is never used.
    EXPECT_EQ(LockFileOfMutex("Global\\a", {"/nonexistent-lyra-dir", true}), std::nullopt);
}

// Each backslash separates two directories below the root. Empty parts are refused at the start,
// in the middle and at the end, and so is "..": A\..\B would otherwise resolve to /r/B.
TEST(PosixNamedObjects, KeyPathsMapBelowTheRootOrAreRefused) {
    const struct {
        std::string path;
        std::optional<std::string> directory;
    } cases[] = {
        {"SOFTWARE\\Varno\\VarnoUpdater\\QDR", "/r/SOFTWARE/Varno/VarnoUpdater/QDR"},
        {"SOFTWARE", "/r/SOFTWARE"},
        {"", std::nullopt},
        {"SOFTWARE\\", std::nullopt},
        {"\\SOFTWARE", std::nullopt},
        {"A\\\\B", std::nullopt},
        {"A\\..\\B", std::nullopt},
        {"A/B", std::nullopt},
    };
    for (const auto& each : cases) EXPECT_EQ(DirectoryOfMachineKey(each.path, "/r"), each.directory) << each.path;
}

TEST(PosixNamedObjects, KeyExistsWhileItsDirectoryDoes) {
    LyraTest::TemporaryDirectory root;
    // The root is shared by the whole process, so the old one is kept and put back in the last
    // line. The checks between are EXPECTs, which do not return early and so cannot skip that
    // step.
    const std::string previous = Lyra::Platform::SetMachineRegistryRoot(root.Path());
    EXPECT_FALSE(MachineKeyExistsIn32BitView("SOFTWARE\\Varno"));
    // Creates both levels, which is why the parent key SOFTWARE exists below as well.
    std::filesystem::create_directories(root.Path() + "/SOFTWARE/Varno");
    EXPECT_TRUE(MachineKeyExistsIn32BitView("SOFTWARE\\Varno"));
    EXPECT_TRUE(MachineKeyExistsIn32BitView("SOFTWARE"));
    // The file system would resolve this path to the directory just created, so a false here shows
    // that the ".." itself is refused.
    EXPECT_FALSE(MachineKeyExistsIn32BitView("SOFTWARE\\Varno\\..\\Varno"));
    // A file is no key.
    std::ofstream(root.Path() + "/SOFTWARE/Varno/QDR") << "x";
    EXPECT_FALSE(MachineKeyExistsIn32BitView("SOFTWARE\\Varno\\QDR"));
    EXPECT_FALSE(MachineKeyExistsIn32BitView(nullptr));
    // Restores the root and also checks that the setter returns the one it replaces.
    EXPECT_EQ(Lyra::Platform::SetMachineRegistryRoot(previous), root.Path());
}

class PosixNamedMutexTest : public ::testing::Test {
protected:
    LyraTest::TemporaryDirectory runtime;
    // Reads the path of runtime, which must therefore stay declared before it.
    LyraTest::ScopedRuntimeDirectory runtimeVariable{runtime.Path().c_str()};
    // Maps to lyra-test.mutex in the runtime directory, the file both tests look at.
    const std::string name = "Global\\lyra-test";
};

// The lock goes with the process that held it, however it ended; the file
// that stays behind does not count.
TEST_F(PosixNamedMutexTest, AKilledHolderLeavesNoMutex) {
    // Carries one byte from the child once its attempt to hold the mutex is over; without it the
    // parent could probe too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never leaves this block, so it neither goes on with the test nor runs destructors;
    // only the kernel can release its lock.
    if (child == 0) {
        const auto holder = NamedMutexHolder::Hold(name.c_str());
        const char held = holder ? 'y' : 'n';
        (void)::write(ready[1], &held, 1);
        // pause() returns after a handled signal, hence the loop.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    // Blocks until the child reports. The parent has closed its own write end, so a child that
    // dies first causes an end of file and a failed assertion instead of a hang.
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(held, 'y');
    EXPECT_TRUE(NamedMutexExists(name.c_str()));
    // Held elsewhere, it cannot be held here as well.
    EXPECT_EQ(NamedMutexHolder::Hold(name.c_str()), nullptr);
    ::kill(child, SIGKILL);
    // kill() only sends the signal; after waitpid() the process has ended and its lock is gone, so
    // the checks below do not race with it.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_TRUE(std::filesystem::exists(runtime.Path() + "/lyra-test.mutex"));
    EXPECT_FALSE(NamedMutexExists(name.c_str()));
    EXPECT_NE(NamedMutexHolder::Hold(name.c_str()), nullptr);
}

// Probes take a shared lock, so any number of them at once see no holder.
TEST_F(PosixNamedMutexTest, ProbesDoNotSeeEachOther) {
    // The file has to exist first, since the open below does not create it.
    std::ofstream(runtime.Path() + "/lyra-test.mutex") << "";
    const std::string path = runtime.Path() + "/lyra-test.mutex";
    const int probe = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(probe, 0);
    // A flock lock belongs to the open file, not to the process, so this descriptor stands for a
    // second prober even though both run here. If NamedMutexExists asked for an exclusive lock, it
    // would collide with this one and report a holder.
    ASSERT_EQ(::flock(probe, LOCK_SH | LOCK_NB), 0);
    EXPECT_FALSE(NamedMutexExists(name.c_str()));
    ::close(probe);
}

}  // namespace
