#include "platform/posix/pipe_end.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/last_error.h"
#include "platform/posix/pipe_socket.h"

namespace Lyra::Platform {

PipeEnd::~PipeEnd() { ::close(socket_); }

bool PipeEnd::Read(void* buffer, uint32_t size, uint32_t* bytesRead) {
    if (use_ == PipeEndUse::Write) return Fail(kErrorAccessDenied);
    for (;;) {
        if (cancelled_) return Fail(kErrorOperationAborted);
        if (size == 0) return true;
        const ssize_t received = ::recv(socket_, buffer, size, 0);
        const int error = errno;
        if (received > 0) {
            *bytesRead = static_cast<uint32_t>(received);
            return true;
        }
        if (received < 0 && error == EINTR) continue;
        if (cancelled_) return Fail(kErrorOperationAborted);
        return Fail(received == 0 ? kErrorBrokenPipe : ErrorFromErrno(error));
    }
}

bool PipeEnd::Write(const void* data, uint32_t size) {
    if (use_ == PipeEndUse::Read) return Fail(kErrorAccessDenied);
    std::lock_guard lock(writeLock_);
    if (cancelled_) return Fail(kErrorOperationAborted);
    if (SendAll(socket_, data, size, Deadline::Never())) return true;
    return cancelled_ ? Fail(kErrorOperationAborted) : false;
}

void PipeEnd::Cancel() {
    cancelled_ = true;
    ::shutdown(socket_, SHUT_RDWR);
}

HandleTable<PipeEnd>& PipeEnds() {
    // Never destroyed: threads may still close pipes while the process exits.
    static auto* table = new HandleTable<PipeEnd>;
    return *table;
}

PipeHandle AdoptSocket(int socket, PipeEndUse use) {
    std::shared_ptr<PipeEnd> end;
    try {
        end = std::make_shared<PipeEnd>(socket, use);
    } catch (...) {
        ::close(socket);
        throw;
    }
    return PipeEnds().Add(std::move(end));
}

}  // namespace Lyra::Platform
