/*
 * Connects, waits and sends on Unix-domain stream sockets within a deadline the caller sets.
 * ConnectToPipe sleeps briefly between attempts while the backlog is full, and SendAll turns to
 * WaitForSocket when the socket's buffer is full. Calls interrupted by a signal are repeated.
 */
#include "platform/posix/pipe_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/posix/last_error.h"
#include "platform/posix/pipe_path.h"

namespace Lyra::Platform {
namespace {

// How long a connect waits before it asks a full backlog again.
constexpr uint32_t kBusyRetryMilliseconds = 2;

}  // namespace

int ConnectToPipe(std::string_view pipeName, const Deadline& deadline) {
    const std::optional<std::string> path = SocketPathOfPipe(pipeName, CurrentPipeDirectory());
    if (!path) return FailWith(kErrorFileNotFound, -1);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path->c_str(), path->size() + 1);

    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) return FailWith(ErrorFromErrno(errno), -1);
    for (;;) {
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return socket;
        // Saved first because close may overwrite errno before it is reported.
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EAGAIN || deadline.Passed()) {
            ::close(socket);
            return FailWith(ErrorFromErrno(error), -1);
        }
        SleepMilliseconds(kBusyRetryMilliseconds);
    }
}

bool WaitForSocket(int socket, short events, const Deadline& deadline) {
    pollfd waited{socket, events, 0};
    for (;;) {
        const int ready = ::poll(&waited, 1, deadline.PollTimeout());
        // poll also reports POLLERR and POLLHUP unasked, so true can mean a peer that is gone; the
        // caller's next socket call then meets the error.
        if (ready > 0) return true;
        if (ready == 0) return Fail(kErrorTimeout);
        if (errno != EINTR) return Fail(ErrorFromErrno(errno));
    }
}

// Needs a non-blocking socket, as the deadline is consulted only after EAGAIN. If send takes 6 of
// 10 bytes, next moves on by 6 and size falls to 4. After a failure, part of the data may have
// gone out already.
bool SendAll(int socket, const void* data, size_t size, const Deadline& deadline) {
    const auto* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t sent = ::send(socket, next, size, MSG_NOSIGNAL);
        if (sent >= 0) {
            next += sent;
            size -= static_cast<size_t>(sent);
        } else if (errno == EAGAIN) {
            if (!WaitForSocket(socket, POLLOUT, deadline)) return false;
        } else if (errno != EINTR) {
            return Fail(ErrorFromErrno(errno));
        }
    }
    return true;
}

}  // namespace Lyra::Platform
