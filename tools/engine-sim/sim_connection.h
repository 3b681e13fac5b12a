// One client connection of the engine simulator: the pair of message pipes
// made for one "CONNECT", "_O" written to the client and "_I" read from it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tools/engine-sim/connector_request.h"

namespace Lyra::Platform {
class PipeListener;
}

namespace LyraSim {

class SimConnection {
public:
    // Told of every frame the client writes, on the connection's reader
    // thread, after the frame is recorded.
    using FrameHandler = std::function<void(SimConnection& connection, const Bytes& payload)>;

    // Serves base name + "_O" and + "_I"; null when either cannot be served.
    static std::shared_ptr<SimConnection> Listen(const std::string& baseName);
    ~SimConnection();
    SimConnection(const SimConnection&) = delete;
    SimConnection& operator=(const SimConnection&) = delete;

    const std::string& BaseName() const noexcept { return baseName_; }

    // Whether the client has opened both pipes within the time.
    bool WaitUntilOpen(uint32_t timeoutMs);
    // One write of the bytes as they are, framed or not.
    bool SendRaw(const Bytes& bytes);
    // One write of one frame holding the payload.
    bool SendFrame(const Bytes& payload);

    // Replaces the frame handler; once it returns, the old one is not
    // running and is never called again. Not from inside a handler.
    void SetFrameHandler(FrameHandler handler);

    // The frame payloads the client wrote, in order.
    std::vector<Bytes> ReceivedFrames() const;
    bool WaitForFrames(size_t count, uint32_t timeoutMs);
    // Whether the client's write end went away within the time.
    bool WaitUntilClientClosed(uint32_t timeoutMs);

    // Closes the engine's ends, as an engine that drops the client does.
    void Drop();

private:
    SimConnection(std::string baseName, std::unique_ptr<Lyra::Platform::PipeListener> output,
                  std::unique_ptr<Lyra::Platform::PipeListener> input);
    void Serve();
    void ReadFrames(Lyra::Platform::PipeHandle input);

    const std::string baseName_;
    // Used by the server thread only.
    std::unique_ptr<Lyra::Platform::PipeListener> outputListener_;
    std::unique_ptr<Lyra::Platform::PipeListener> inputListener_;
    std::atomic<bool> dropped_{false};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Lyra::Platform::PipeHandle output_ = Lyra::Platform::PipeHandle::None;
    Lyra::Platform::PipeHandle input_ = Lyra::Platform::PipeHandle::None;
    bool open_ = false;
    bool clientClosed_ = false;
    std::vector<Bytes> received_;
    // Held while the handler runs, so that replacing it waits for the call.
    std::mutex handlerMutex_;
    FrameHandler frameHandler_;
    std::thread server_;
};

}  // namespace LyraSim
