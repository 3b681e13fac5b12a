/*
 * Serves a pipe name as a listening Unix-domain stream socket and hands accepted clients out as
 * pipe handles. Listen maps the name to a path, binds, records the inode of the socket file it
 * made, and then starts listening. Accept alternates between accept4 and a wait bounded by one
 * deadline. The recorded inode lets the destructor tell its own socket file from one that a later
 * listener put at the same path.
 */
#include "platform/pipe_server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/posix/last_error.h"
#include "platform/posix/pipe_end.h"
#include "platform/posix/pipe_path.h"
#include "platform/posix/pipe_socket.h"

namespace Lyra::Platform {
namespace {

// lstat does not follow links, so a symbolic link to a socket counts as no socket and Bind leaves
// it alone.
std::optional<ino_t> InodeOfSocket(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) return std::nullopt;
    return status.st_ino;
}

// An earlier listener's socket, live or stale, gives way; any other file
// at the path is not ours to remove.
bool Bind(int socket, const sockaddr_un& address) {
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    if (::bind(socket, raw, sizeof(address)) == 0) return true;
    if (errno != EADDRINUSE) return Fail(ErrorFromErrno(errno));
    if (!InodeOfSocket(address.sun_path)) return Fail(kErrorAccessDenied);
    ::unlink(address.sun_path);
    return ::bind(socket, raw, sizeof(address)) == 0 ? true : Fail(ErrorFromErrno(errno));
}

}  // namespace

// The listening socket; its path goes with it unless another listener has
// taken the name since.
class PipeListener::Backend {
public:
    Backend(int socket, std::string path) : socket(socket), path(std::move(path)) {}
    ~Backend() {
        // Inode 0 means that nothing was bound, so a Listen that failed in Bind removes nothing
        // here. If this listener made inode 70 and a later one replaced it with 71, the numbers
        // differ and the file stays.
        if (inode != 0 && InodeOfSocket(path) == inode) ::unlink(path.c_str());
        ::close(socket);
    }
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    const int socket;
    const std::string path;
    ino_t inode = 0;
};

std::unique_ptr<PipeListener> PipeListener::Listen(std::string_view name, int backlog) {
    const PipeDirectory directory = CurrentPipeDirectory();
    if (directory.mustBePrivate) ::mkdir(directory.path.c_str(), 0700);
    const std::optional<std::string> path = SocketPathOfPipe(name, directory);
    if (!path) return FailWith(kErrorFileNotFound, nullptr);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path->c_str(), path->size() + 1);

    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) return FailWith(ErrorFromErrno(errno), nullptr);
    // Made before Bind so that the failing returns below close the socket.
    auto backend = std::make_unique<Backend>(socket, *path);
    if (!Bind(socket, address)) return nullptr;
    backend->inode = InodeOfSocket(*path).value_or(0);
    if (::listen(socket, backlog) != 0) return FailWith(ErrorFromErrno(errno), nullptr);
    return std::unique_ptr<PipeListener>(new PipeListener(std::move(backend)));
}

PipeListener::PipeListener(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

PipeListener::~PipeListener() = default;

PipeHandle PipeListener::Accept(uint32_t timeoutMilliseconds) {
    const Deadline deadline = Deadline::After(timeoutMilliseconds);
    for (;;) {
        // The client socket starts out blocking: accept4 does not pass on the listener's
        // SOCK_NONBLOCK.
        const int client = ::accept4(backend_->socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) return AdoptSocket(client, PipeEndUse::ReadWrite);
        if (errno == EINTR) continue;
        // Another thread may take the client between the wait and accept4; EAGAIN then leads back
        // to waiting against the same deadline.
        if (errno != EAGAIN && errno != ECONNABORTED) return FailWith(ErrorFromErrno(errno), PipeHandle::None);
        if (!WaitForSocket(backend_->socket, POLLIN, deadline)) return PipeHandle::None;
    }
}

}  // namespace Lyra::Platform
