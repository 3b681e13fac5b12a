/*
 * Turns a pipe name into a socket path in a directory chosen from the environment.
 * ChoosePipeDirectory decides without side effects, CurrentPipeDirectory adds the warning, and
 * SocketPathOfPipe checks the name, the fallback directory and the length before it returns a
 * path.
 */
#include "platform/posix/pipe_path.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/platform.h"

namespace Lyra::Platform {
namespace {

constexpr std::string_view kPipeNamePrefix = "\\\\.\\pipe\\";

bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// What keeps a runtime directory from being used; empty when it may be.
std::string RefusalOfRuntimeDirectory(const char* path) {
    if (path[0] != '/') return "it is not an absolute path";
    struct stat status {};
    // lstat looks at the link itself; stat would follow it and the next test could never succeed.
    if (::lstat(path, &status) != 0) return "it does not exist";
    if (S_ISLNK(status.st_mode)) return "it is a symbolic link";
    if (!S_ISDIR(status.st_mode)) return "it is not a directory";
    if (status.st_uid != ::geteuid()) return "it belongs to another user";
    // Mode 0755 passes, while 0775 is refused for its group write bit.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "its group or others may write to it";
    return {};
}

}  // namespace

PipeDirectory ChoosePipeDirectory(const char* xdgRuntimeDir) {
    // The true makes SocketPathOfPipe demand IsPrivateDirectory on each use, since nothing has
    // checked this directory yet.
    PipeDirectory fallback{"/tmp/varno-" + std::to_string(::geteuid()), true};
    // An empty value counts as not set.
    if (xdgRuntimeDir == nullptr || xdgRuntimeDir[0] == '\0') return fallback;
    std::string refusal = RefusalOfRuntimeDirectory(xdgRuntimeDir);
    if (refusal.empty()) return {xdgRuntimeDir, false};
    fallback.refusal = "XDG_RUNTIME_DIR \"" + std::string(xdgRuntimeDir) + "\" is not used for pipes: " + refusal +
                       "; using " + fallback.path + " instead";
    return fallback;
}

PipeDirectory CurrentPipeDirectory() {
    PipeDirectory directory = ChoosePipeDirectory(std::getenv("XDG_RUNTIME_DIR"));
    // Every connection attempt asks again; the log hears of a refusal once.
    static std::mutex mutex;
    static std::string lastReported;
    bool isNews = false;
    {
        std::lock_guard lock(mutex);
        isNews = !directory.refusal.empty() && directory.refusal != lastReported;
        // Stored even when empty, so an accepted directory resets the memory: refused, refused,
        // accepted, refused gives two warnings, for the first and the last.
        lastReported = directory.refusal;
    }
    // Outside the lock: the log may be the application's, which may connect.
    if (isNews) ReportWarning(directory.refusal.c_str());
    return directory;
}

bool IsPrivateDirectory(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return false;
    // The mask 07777 takes in the set-id and sticky bits, so 01700 fails as well as 0750.
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 07777) == 0700;
}

std::optional<std::string> SocketPathOfPipe(std::string_view pipeName, const PipeDirectory& directory) {
    // With the directory /run/user/1000, "\\.\pipe\engine" becomes /run/user/1000/engine. The
    // prefix must match exactly, case included.
    if (!pipeName.starts_with(kPipeNamePrefix)) return std::nullopt;
    const std::string_view name = pipeName.substr(kPipeNamePrefix.size());
    if (!IsPlainName(name)) return std::nullopt;
    if (directory.mustBePrivate && !IsPrivateDirectory(directory.path)) return std::nullopt;
    // On Linux sun_path has 108 bytes, so a path of 107 fits and one of 108 is refused rather than
    // cut short.
    std::string path = directory.path + "/" + std::string(name);
    // The address needs room for the terminator.
    if (path.size() >= sizeof(sockaddr_un::sun_path)) return std::nullopt;
    return path;
}

}  // namespace Lyra::Platform
