#include "platform/posix/pipe_path.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>

namespace Lyra::Platform {
namespace {

constexpr std::string_view kPipeNamePrefix = "\\\\.\\pipe\\";

bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace

PipeDirectory ChoosePipeDirectory(const char* xdgRuntimeDir) {
    if (xdgRuntimeDir != nullptr && xdgRuntimeDir[0] == '/') return {xdgRuntimeDir, false};
    return {"/tmp/varno-" + std::to_string(::geteuid()), true};
}

PipeDirectory CurrentPipeDirectory() { return ChoosePipeDirectory(std::getenv("XDG_RUNTIME_DIR")); }

bool IsPrivateDirectory(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 07777) == 0700;
}

std::optional<std::string> SocketPathOfPipe(std::string_view pipeName, const PipeDirectory& directory) {
    if (!pipeName.starts_with(kPipeNamePrefix)) return std::nullopt;
    const std::string_view name = pipeName.substr(kPipeNamePrefix.size());
    if (!IsPlainName(name)) return std::nullopt;
    if (directory.mustBePrivate && !IsPrivateDirectory(directory.path)) return std::nullopt;
    std::string path = directory.path + "/" + std::string(name);
    // The address needs room for the terminator.
    if (path.size() >= sizeof(sockaddr_un::sun_path)) return std::nullopt;
    return path;
}

}  // namespace Lyra::Platform
