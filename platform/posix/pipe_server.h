// The serving side of pipe names, for the tests and the engine simulator;
// the library itself only connects. Link lyra_pipe_server together with
// lyra_core, whose pipe calls serve the accepted ends.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace Lyra::Platform {

class PipeListener {
public:
    // Serves `name`, making the private runtime directory when it is the
    // one in use and missing. The name is taken over from an earlier
    // listener, live or gone; a connect only ever reaches the latest.
    // Null with LastError: 2 the name cannot be mapped, 5 a file that is
    // no socket has the path.
    static std::unique_ptr<PipeListener> Listen(std::string_view name, int backlog = 16);

    // Stops serving; the name disappears unless another listener took it.
    ~PipeListener();
    PipeListener(const PipeListener&) = delete;
    PipeListener& operator=(const PipeListener&) = delete;

    // The next client within the time-out, as a handle for ReadPipe,
    // WritePipe, CancelPipeIo and ClosePipe. None with 121 when none came.
    PipeHandle Accept(uint32_t timeoutMilliseconds);

private:
    PipeListener(int socket, std::string path);

    const int socket_;
    const std::string path_;
    ino_t inode_ = 0;
};

}  // namespace Lyra::Platform
