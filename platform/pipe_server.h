// The serving side of pipe names, for the tests and the engine simulator;
// the library itself only connects. Link lyra_pipe_server together with
// lyra_core, whose pipe calls serve the accepted ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace Lyra::Platform {

class PipeListener {
public:
    // Serves `name` with room for `backlog` clients waiting to be accepted
    // (on Windows that many instances, 1 to 64). Null with LastError: 2 the
    // name is no pipe name the backend can serve, 5 it cannot be taken.
    // POSIX makes the private runtime directory when it is the one in use
    // and missing, and takes a name over from an earlier listener, live or
    // gone, so a connect only ever reaches the latest; there 5 means a file
    // that is no socket has the path. Windows serves a name once; there 5
    // means it is served already or taken by something else. Each write on
    // Windows is one message, as the engine's are; reads take bytes as they
    // come, as on POSIX.
    static std::unique_ptr<PipeListener> Listen(std::string_view name, int backlog = 16);

    // Stops serving; the name disappears unless another listener took it
    // (POSIX) or once the accepted ends are closed too (Windows).
    ~PipeListener();
    PipeListener(const PipeListener&) = delete;
    PipeListener& operator=(const PipeListener&) = delete;

    // The next client within the time-out, as a handle for ReadPipe,
    // WritePipe, CancelPipeIo and ClosePipe. None with 121 when none came.
    // Any thread may accept, also after the thread that listened has ended.
    PipeHandle Accept(uint32_t timeoutMilliseconds);

private:
    // What the backend serves with: a listening socket, or the pipe
    // instances waiting for clients.
    class Backend;

    explicit PipeListener(std::unique_ptr<Backend> backend);

    const std::unique_ptr<Backend> backend_;
};

}  // namespace Lyra::Platform
