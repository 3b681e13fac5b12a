/*
 * Runs the engine's side of one client's pipe pair on a thread of its own. Listen makes both pipes
 * and starts the thread, which waits for the client on each, publishes the handles and then reads
 * frames until the stream ends or breaks. Other threads send, wait for progress or drop the
 * connection meanwhile. They share the handles, flags and recorded frames under mutex_, and
 * changed_ wakes those who wait.
 */
#include "tools/engine-sim/sim_connection.h"

#include <chrono>
#include <span>
#include <utility>

#include "tools/engine-sim/sim_pipes.h"
#include "transport/frame_splitter.h"
#include "transport/frame_writer.h"

namespace LyraSim {

using Lyra::Platform::PipeHandle;

std::shared_ptr<SimConnection> SimConnection::Listen(const std::string& baseName) {
    auto output = Lyra::Platform::PipeListener::Listen(baseName + "_O");
    auto input = Lyra::Platform::PipeListener::Listen(baseName + "_I");
    if (!output || !input) return nullptr;
    std::shared_ptr<SimConnection> connection(new SimConnection(baseName, std::move(output), std::move(input)));
    // The thread holds a raw pointer: a shared one would keep the connection alive for as long as
    // its own thread runs. The destructor joins the thread, so the pointer stays valid.
    connection->server_ = std::thread([raw = connection.get()] { raw->Serve(); });
    return connection;
}

SimConnection::SimConnection(std::string baseName, std::unique_ptr<Lyra::Platform::PipeListener> output,
                             std::unique_ptr<Lyra::Platform::PipeListener> input)
    : baseName_(std::move(baseName)), outputListener_(std::move(output)), inputListener_(std::move(input)) {}

SimConnection::~SimConnection() {
    // Must come before the join, since it ends the accept loop and cancels a read that could
    // otherwise wait on the client for good.
    Drop();
    if (server_.joinable()) server_.join();
}

void SimConnection::Serve() {
    PipeHandle output = PipeHandle::None;
    PipeHandle input = PipeHandle::None;
    // The client may open the pipes in either order. The short waits take turns, so dropped_ is
    // looked at again after about two slices, 40 ms.
    while (!dropped_ && (output == PipeHandle::None || input == PipeHandle::None)) {
        if (output == PipeHandle::None) output = outputListener_->Accept(kAcceptSliceMs);
        if (input == PipeHandle::None) input = inputListener_->Accept(kAcceptSliceMs);
    }
    // Every connect attempt of the client makes new pipes; nobody opens these again.
    outputListener_.reset();
    inputListener_.reset();
    {
        std::lock_guard lock(mutex_);
        output_ = output;
        input_ = input;
        open_ = !dropped_;
        changed_.notify_all();
    }
    // A drop that came meanwhile found no handles to close.
    if (dropped_) {
        Drop();
        return;
    }
    ReadFrames(input);
}

void SimConnection::ReadFrames(PipeHandle input) {
    // Lives across reads, because a frame may arrive in several pieces.
    Lyra::FrameSplitter splitter;
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        uint32_t count = 0;
        // More data means that the message is longer than the buffer: the bytes read so far count,
        // and the next read brings the rest.
        if (!Lyra::Platform::ReadPipe(input, buffer.data(), static_cast<uint32_t>(buffer.size()), &count) &&
            Lyra::Platform::LastError() != Lyra::Platform::kErrorMoreData) {
            break;
        }
        std::vector<Lyra::FramePayload> frames;
        const bool intact =
            splitter.Feed(std::span<const uint8_t>(buffer.data(), count), frames) == Lyra::FrameSplitter::Result::Ok;
        {
            std::lock_guard lock(mutex_);
            received_.insert(received_.end(), frames.begin(), frames.end());
            changed_.notify_all();
        }
        {
            // mutex_ is free again by now, so the handler may call SendFrame or ReceivedFrames,
            // which lock it.
            std::lock_guard lock(handlerMutex_);
            if (frameHandler_) {
                for (const Bytes& frame : frames) frameHandler_(*this, frame);
            }
        }
        // Frames the splitter handed out before the break have been recorded and delivered by now.
        if (!intact) break;
    }
    std::lock_guard lock(mutex_);
    // Set however the reading ended, be it by the client, a broken stream or Drop.
    clientClosed_ = true;
    changed_.notify_all();
}

bool SimConnection::WaitUntilOpen(uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return open_; });
}

bool SimConnection::SendRaw(const Bytes& bytes) {
    PipeHandle output;
    {
        std::lock_guard lock(mutex_);
        // Copies the handle and writes outside the lock, so that a client slow to read holds up
        // neither the recording of frames nor Drop.
        output = output_;
    }
    return output != PipeHandle::None &&
           Lyra::Platform::WritePipe(output, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool SimConnection::SendFrame(const Bytes& payload) { return SendRaw(Lyra::BuildFrame(payload)); }

void SimConnection::SetFrameHandler(FrameHandler handler) {
    std::lock_guard lock(handlerMutex_);
    frameHandler_ = std::move(handler);
}

std::vector<Bytes> SimConnection::ReceivedFrames() const {
    std::lock_guard lock(mutex_);
    return received_;
}

bool SimConnection::WaitForFrames(size_t count, uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    // Counts from the start of the connection: with three frames recorded, a count of 3 returns at
    // once and 4 waits for one more.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return received_.size() >= count; });
}

bool SimConnection::WaitUntilClientClosed(uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return clientClosed_; });
}

void SimConnection::Drop() {
    // Set before the lock is taken: either the handles are already stored and are closed below, or
    // Serve sees the flag after storing them and calls Drop itself.
    dropped_ = true;
    PipeHandle output;
    PipeHandle input;
    {
        std::lock_guard lock(mutex_);
        // Taking the handles out means that a second call, such as the destructor's, finds nothing
        // to close twice.
        output = std::exchange(output_, PipeHandle::None);
        input = std::exchange(input_, PipeHandle::None);
        open_ = false;
    }
    for (PipeHandle handle : {output, input}) {
        if (handle == PipeHandle::None) continue;
        Lyra::Platform::CancelPipeIo(handle);
        Lyra::Platform::ClosePipe(handle);
    }
}

}  // namespace LyraSim
