// One request/reply exchange on a pipe, bounded as a whole by its time-out.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/platform.h"
#include "platform/posix/last_error.h"
#include "platform/posix/pipe_socket.h"

namespace Lyra::Platform {
namespace {

// A reply is one frame: a u32 little-endian payload length, then the payload.
bool HoldsCompleteFrame(const uint8_t* bytes, uint32_t count) {
    if (count < 4) return false;
    const uint32_t length = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return count - 4 >= length;
}

bool ReceiveReply(int socket, void* reply, uint32_t replySize, uint32_t* bytesRead, const Deadline& deadline) {
    auto* bytes = static_cast<uint8_t*>(reply);
    while (!HoldsCompleteFrame(bytes, *bytesRead)) {
        if (*bytesRead == replySize) return Fail(kErrorMoreData);
        const ssize_t received = ::recv(socket, bytes + *bytesRead, replySize - *bytesRead, 0);
        if (received > 0) {
            *bytesRead += static_cast<uint32_t>(received);
        } else if (received == 0) {
            // The peer has said all it will; an unfinished frame is the caller's to judge.
            return *bytesRead > 0 ? true : Fail(kErrorBrokenPipe);
        } else if (errno == EAGAIN) {
            if (!WaitForSocket(socket, POLLIN, deadline)) return false;
        } else if (errno != EINTR) {
            return Fail(ErrorFromErrno(errno));
        }
    }
    return true;
}

}  // namespace

bool CallNamedPipe(std::string_view name, const void* request, uint32_t requestSize, void* reply, uint32_t replySize,
                   uint32_t* bytesRead, uint32_t timeoutMilliseconds) {
    *bytesRead = 0;
    const Deadline deadline = Deadline::After(timeoutMilliseconds);
    const int socket = ConnectToPipe(name, deadline);
    if (socket < 0) return false;
    const bool answered =
        SendAll(socket, request, requestSize, deadline) && ReceiveReply(socket, reply, replySize, bytesRead, deadline);
    ::close(socket);
    return answered;
}

}  // namespace Lyra::Platform
