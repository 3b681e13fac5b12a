// Open pipe ends on Windows: pipe handles opened for overlapped I/O.
#pragma once

#include <windows.h>

#include "platform/pipe_ends.h"

namespace Lyra::Platform {

// Takes ownership of an overlapped pipe handle; closes it when even the
// handle cannot be made.
PipeHandle AdoptPipe(HANDLE pipe, PipeEndUse use);

}  // namespace Lyra::Platform
