// The serving side of pipe names, for the tests and the engine simulator;
// the library itself only connects. Link lyra_pipe_server together with
// lyra_core, whose pipe calls serve the accepted ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace Lyra::Platform {

class PipeListener {
public:
    // Serves `name` with `backlog` instances waiting for clients (1 to 64).
    // Each write is one message, as the engine's are; reads take bytes as
    // they come, as on POSIX. Null with LastError: 2 the name is no local
    // pipe name, 5 it is served already or taken by something else.
    static std::unique_ptr<PipeListener> Listen(std::string_view name, int backlog = 16);

    // Stops serving; the name disappears once the accepted ends are closed too.
    ~PipeListener();
    PipeListener(const PipeListener&) = delete;
    PipeListener& operator=(const PipeListener&) = delete;

    // The next client within the time-out, as a handle for ReadPipe,
    // WritePipe, CancelPipeIo and ClosePipe. None with 121 when none came.
    // Any thread may accept, also after the thread that listened has ended.
    PipeHandle Accept(uint32_t timeoutMilliseconds);

private:
    class Instance;

    explicit PipeListener(std::string name);
    // Makes every waiting instance's connect call that is not outstanding.
    void ConnectAll();
    // Hands out the connected end in waiting_[index] and puts a new instance there.
    PipeHandle TakeConnected(size_t index);
    // A new instance in waiting_[index]; the slot goes when none can be made.
    void Replace(size_t index);

    const std::string name_;
    std::vector<std::unique_ptr<Instance>> waiting_;
};

// Ends the client's connection to an accepted end as an engine that calls
// DisconnectNamedPipe does: the client's reads then fail with 233. False
// with LastError.
bool DisconnectServedPipe(PipeHandle served);

}  // namespace Lyra::Platform
