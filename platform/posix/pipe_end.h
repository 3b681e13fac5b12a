// One open pipe end on POSIX: a connected stream socket that the handle
// table keeps alive while any call still uses it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/pipe_ends.h"

namespace Lyra::Platform {

class PipeEnd {
public:
    PipeEnd(int socket, PipeEndUse use) : socket_(socket), use_(use) {}
    ~PipeEnd();
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;

    bool Read(void* buffer, uint32_t size, uint32_t* bytesRead);
    bool Write(const void* data, uint32_t size);
    // Shuts the socket down, which releases a blocked recv or send; the
    // descriptor itself stays valid until the last user is gone.
    void Cancel();

private:
    const int socket_;
    const PipeEndUse use_;
    std::atomic<bool> cancelled_{false};
    // A stream socket may take a large frame in several sends; writers
    // take turns so frames never interleave.
    std::mutex writeLock_;
};

// Takes ownership of a connected blocking socket; closes it when even the
// handle cannot be made.
PipeHandle AdoptSocket(int socket, PipeEndUse use);

}  // namespace Lyra::Platform
