/*
 * Answers whether a named mutex is held and whether a registry key exists, using lock files and
 * directories in their place. Names become paths only after IsFileName has refused parts that
 * would lead out of the directory. Root() is shared between threads and is used only under
 * rootLock.
 */
#include "platform/named_objects.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/posix/machine_registry.h"

namespace Lyra::Platform {
namespace {

constexpr std::string_view kGlobalPrefix = "Global\\";

std::mutex rootLock;
std::string& Root() {
    static std::string root = "/etc/varno/registry/wow6432";
    return root;
}

// The explicit length 3 puts the NUL into the refused set; as a C string the set would end before
// it.
bool IsFileName(std::string_view part) {
    return !part.empty() && part != "." && part != ".." &&
           part.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace

std::string SetMachineRegistryRoot(std::string root) {
    std::lock_guard lock(rootLock);
    return std::exchange(Root(), std::move(root));
}

std::optional<std::string> DirectoryOfMachineKey(std::string_view path, const std::string& root) {
    std::string directory = root;
    for (;;) {
        const size_t end = path.find('\\');
        const std::string_view part = path.substr(0, end);
        // Also refuses an empty path and a trailing backslash: "A\" leaves an empty part after A.
        if (!IsFileName(part)) return std::nullopt;
        directory += '/';
        directory += part;
        // Must come before remove_prefix, because npos + 1 wraps to 0 and the loop would read the
        // last part again.
        if (end == std::string_view::npos) return directory;
        path.remove_prefix(end + 1);
    }
}

std::optional<std::string> LockFileOfMutex(std::string_view name, const PipeDirectory& directory) {
    if (!name.starts_with(kGlobalPrefix)) return std::nullopt;
    const std::string_view plain = name.substr(kGlobalPrefix.size());
    if (!IsFileName(plain)) return std::nullopt;
    if (directory.mustBePrivate && !IsPrivateDirectory(directory.path)) return std::nullopt;
    return directory.path + "/" + std::string(plain) + ".mutex";
}

// A shared lock, so that probes never see each other: only a holder's
// exclusive lock refuses it.
bool NamedMutexExists(const char* name) {
    if (name == nullptr) return false;
    const std::optional<std::string> path = LockFileOfMutex(name, CurrentPipeDirectory());
    if (!path) return false;
    // O_NONBLOCK keeps the open from hanging if a FIFO lies at this path.
    const int file = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (file < 0) return false;
    // Only EWOULDBLOCK means that somebody holds the lock; another flock failure counts as not
    // held. Closing the file drops the shared lock again.
    const bool held = ::flock(file, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(file);
    return held;
}

bool MachineKeyExistsIn32BitView(const char* path) {
    if (path == nullptr) return false;
    std::optional<std::string> directory;
    {
        // Covers only the use of the root; the stat below runs without the lock.
        std::lock_guard lock(rootLock);
        directory = DirectoryOfMachineKey(path, Root());
    }
    struct stat status {};
    return directory && ::stat(directory->c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace Lyra::Platform
