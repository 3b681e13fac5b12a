#include "platform/posix/pipe_end.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/platform.h"
#include "platform/posix/last_error.h"
#include "platform/posix/pipe_socket.h"

namespace Lyra::Platform {
namespace {

class SocketPipeEnd final : public PipeEnd {
public:
    SocketPipeEnd(int socket, PipeEndUse use) : PipeEnd(use), socket_(socket) {}
    ~SocketPipeEnd() override { ::close(socket_); }

    bool Read(void* buffer, uint32_t size, uint32_t* bytesRead) override {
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

    bool Write(const void* data, uint32_t size) override { return WriteInTwo(nullptr, 0, data, size); }

    bool WriteInTwo(const void* head, uint32_t headSize, const void* body, uint32_t bodySize) override {
        std::lock_guard lock(writeLock_);
        if (cancelled_) return Fail(kErrorOperationAborted);
        if (SendAll(socket_, head, headSize, body, bodySize, Deadline::Never())) return true;
        return cancelled_ ? Fail(kErrorOperationAborted) : false;
    }

    // Shuts the socket down, which releases a blocked recv or send; the
    // descriptor itself stays valid until the last user is gone.
    void Cancel() override {
        cancelled_ = true;
        ::shutdown(socket_, SHUT_RDWR);
    }

private:
    const int socket_;
    std::atomic<bool> cancelled_{false};
    // A stream socket may take a large frame in several sends; writers
    // take turns so frames never interleave.
    std::mutex writeLock_;
};

}  // namespace

PipeHandle AdoptSocket(int socket, PipeEndUse use) {
    std::shared_ptr<PipeEnd> end;
    try {
        end = std::make_shared<SocketPipeEnd>(socket, use);
    } catch (...) {
        ::close(socket);
        throw;
    }
    return PipeEnds().Add(std::move(end));
}

}  // namespace Lyra::Platform
