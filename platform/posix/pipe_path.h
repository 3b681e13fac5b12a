// Where a Windows pipe name lives on POSIX: "\\.\pipe\NAME" is the
// Unix-domain stream socket DIR/NAME. The engine simulator and the tests
// serve pipes at exactly these paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Lyra::Platform {

struct PipeDirectory {
    std::string path;
    // The shared fallback under /tmp is used only when it is the user's own
    // private directory, so nobody else can plant or read our sockets.
    bool mustBePrivate;
    // Why a runtime directory that was set is not used; empty otherwise.
    std::string refusal = {};
};

// $XDG_RUNTIME_DIR when it is an absolute path to a directory (not a
// symbolic link) of the effective user that neither group nor others may
// write to, else /tmp/varno-<euid>. Another user could otherwise plant an
// engine's pipe in it.
PipeDirectory ChoosePipeDirectory(const char* xdgRuntimeDir);
// The same for the process's own variable; a refusal is reported as a
// platform warning, once for each value refused in a row.
PipeDirectory CurrentPipeDirectory();

// A directory, not a symbolic link, owned by the effective user, mode 0700.
bool IsPrivateDirectory(const std::string& path);

// The socket path of a pipe name, or nothing (the pipe is "not found") for
// another name form, a NAME with '/', '\' or NUL, "." or "..", an unusable
// directory, or a path that does not fit a socket address.
std::optional<std::string> SocketPathOfPipe(std::string_view pipeName, const PipeDirectory& directory);

}  // namespace Lyra::Platform
