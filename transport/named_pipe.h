// One end of a message pipe. The read end runs its reader on the calling
// thread and hands every received frame payload to a pool of publisher
// threads; the write end writes one whole frame per call.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "environment/component_logger.h"
#include "environment/thread_spin.h"
#include "objects/binary_stream.h"
#include "platform/platform.h"
#include "transport/frame_splitter.h"
#include "transport/receive_gate.h"
#include "transport/transport_owner.h"

namespace Lyra {

class Thread;

inline constexpr uint32_t LY_PIPE_READ_BUFFER_SIZE = 65536;
inline constexpr uint32_t LY_PIPE_READ_CHUNK_SIZE = 65535;
// Frames that may wait for each awake publisher before another is woken.
inline constexpr size_t kFramesPerAwakePublisher = 256;

// One publisher per hardware thread, and one when the count is unknown (0).
unsigned PublisherCountFor(unsigned hardwareThreads) noexcept;

class NamedPipe {
public:
    using FrameHandler = std::function<void(const BinaryStream&)>;

    NamedPipe(ITransportOwner* owner, std::string path, Platform::PipeAccess mode);
    virtual ~NamedPipe();
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool Open(FrameHandler handler);
    bool IsOpen() const noexcept { return handle_.load() != 0; }
    // Frames of concurrent writers never interleave.
    bool Write(const BinaryStream& payload);
    // From any thread, any number of times. Frames read and not yet handed
    // on are dropped: a local close wants nothing more from the pipe.
    void Close();
    // Returns once the pipe is finished. When the peer closes or the read
    // fails, the frames already read are still handed on first.
    void RunReader();
    // Lets the reader past the receive bound while set (ReceiveGate).
    void SetResponseAwaited(bool awaited) { gate_->SetResponseAwaited(awaited); }

private:
    bool OpenHandle();
    bool ReadMessages(std::vector<FramePayload>& frames);
    // A publisher thread and its own sleep, so that the reader wakes the
    // one it chooses.
    struct Publisher {
        std::shared_ptr<Thread> thread;
        std::condition_variable wake;
        // Set as the reader takes the publisher off the idle stack; under
        // the queue lock.
        bool called = false;
    };

    // False once the pipe's frames are all handed on.
    bool WaitForMessages(unsigned index);
    // The publisher to wake for the frame just queued, taken off the idle
    // stack, or none. Called with the queue lock held.
    Publisher* CallPublisherLocked();
    size_t AwakeLocked() const noexcept { return publishers_.size() - idle_.size(); }
    bool PublishNextMessage();
    void StartPublishers(unsigned count);
    void PublisherThreadMain(unsigned index);
    void StopPublishers();
    void Log(LY_LOGLEVEL level, const std::string& message) const { logger_.Log(level, message); }

    const Platform::PipeAccess mode_;
    std::atomic<uint64_t> handle_{0};
    const std::string path_;
    std::mutex queueLock_;
    std::deque<BinaryStream> received_;
    // Bounds what was read and is not yet handled, queued frames included.
    const std::shared_ptr<ReceiveGate> gate_ = ReceiveGate::Create();
    // Set when the reader ends; publishers then leave once the list is empty.
    bool readerFinished_ = false;
    // A deque, so that a publisher stays where it is while the next ones
    // are added; under the queue lock.
    std::deque<Publisher> publishers_;
    // The indexes of the publishers waiting for a call, the latest to sleep
    // last; under the queue lock. The others count as awake.
    std::vector<unsigned> idle_;
    // Counts the frames queued, for a publisher that spins on its way to sleep.
    std::atomic<uint32_t> pushes_{0};
    // How long the reader lately waited for bytes, added by the reader: the
    // last publisher awake spins only where frames follow closely.
    IdleGaps readGaps_;
    FrameHandler handler_;
    std::mutex writeLock_;
    std::vector<uint8_t> readBuffer_;
    FrameSplitter splitter_;
    ComponentLogger logger_;
};

}  // namespace Lyra
