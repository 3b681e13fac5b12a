#include "platform/posix/pipe_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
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

bool SendAll(int socket, const void* data, size_t size, const Deadline& deadline) {
    return SendAll(socket, nullptr, 0, data, size, deadline);
}

bool SendAll(int socket, const void* head, size_t headSize, const void* body, size_t bodySize,
             const Deadline& deadline) {
    iovec pieces[2] = {{const_cast<void*>(head), headSize}, {const_cast<void*>(body), bodySize}};
    size_t first = 0;
    for (;;) {
        while (first < 2 && pieces[first].iov_len == 0) ++first;
        if (first == 2) return true;
        msghdr message{};
        message.msg_iov = pieces + first;
        message.msg_iovlen = 2 - first;
        const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (sent >= 0) {
            for (auto left = static_cast<size_t>(sent); left > 0;) {
                const size_t step = std::min(left, pieces[first].iov_len);
                pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + step;
                pieces[first].iov_len -= step;
                left -= step;
                if (pieces[first].iov_len == 0) ++first;
            }
        } else if (errno == EAGAIN) {
            if (!WaitForSocket(socket, POLLOUT, deadline)) return false;
        } else if (errno != EINTR) {
            return Fail(ErrorFromErrno(errno));
        }
    }
}

}  // namespace Lyra::Platform
