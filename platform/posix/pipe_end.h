// Open pipe ends on POSIX: connected stream sockets.
#pragma once

#include "platform/pipe_ends.h"

namespace Lyra::Platform {

// Takes ownership of a connected blocking socket; closes it when even the
// handle cannot be made.
PipeHandle AdoptSocket(int socket, PipeEndUse use);

}  // namespace Lyra::Platform
