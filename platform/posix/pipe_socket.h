// Socket steps shared by the pipe calls. Failures return -1 or false and
// set LastError.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/posix/deadline.h"

namespace Lyra::Platform {

// A non-blocking stream socket connected to the pipe's socket path. A full
// backlog is retried until the deadline, then fails with 231.
int ConnectToPipe(std::string_view pipeName, const Deadline& deadline);

// Waits until `events` (poll flags) are ready on the socket; 121 at the deadline.
bool WaitForSocket(int socket, short events, const Deadline& deadline);

// Sends every byte, across short writes, without ever raising SIGPIPE.
bool SendAll(int socket, const void* data, size_t size, const Deadline& deadline);
// The same for two pieces, head first, without joining them.
bool SendAll(int socket, const void* head, size_t headSize, const void* body, size_t bodySize,
             const Deadline& deadline);

}  // namespace Lyra::Platform
