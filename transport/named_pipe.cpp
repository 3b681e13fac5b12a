#include "transport/named_pipe.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <span>
#include <stdexcept>
#include <thread>

#include "environment/thread.h"
#include "transport/frame_format.h"
#include "transport/frame_writer.h"

namespace Lyra {
namespace {

Platform::PipeHandle AsHandle(uint64_t value) { return static_cast<Platform::PipeHandle>(value); }

}  // namespace

unsigned PublisherCountFor(unsigned hardwareThreads) noexcept { return std::max(1u, hardwareThreads); }

NamedPipe::NamedPipe(ITransportOwner* owner, std::string path, Platform::PipeAccess mode)
    : mode_(mode), path_(std::move(path)), logger_(owner, "NamedPipe") {}

NamedPipe::~NamedPipe() { Close(); }

bool NamedPipe::Open(FrameHandler handler) {
    handler_ = std::move(handler);
    return OpenHandle();
}

bool NamedPipe::OpenHandle() {
    const Platform::PipeHandle handle = Platform::OpenPipe(path_, mode_);
    if (handle == Platform::PipeHandle::None) return false;
    handle_.store(static_cast<uint64_t>(handle));
    return true;
}

// The payload goes out behind its header as it is: copying a large one
// into a frame of its own cost as much again, in pages new each time.
bool NamedPipe::Write(const BinaryStream& payload) {
    const std::vector<unsigned char>& bytes = *payload.buffer;
    const auto header = FrameHeader(bytes.size());
    std::lock_guard lock(writeLock_);
    const uint64_t handle = handle_.load();
    if (handle == 0) return false;
    return Platform::WritePipe(AsHandle(handle), header.data(), static_cast<uint32_t>(header.size()), bytes.data(),
                               static_cast<uint32_t>(bytes.size()));
}

void NamedPipe::Close() {
    const uint64_t handle = handle_.exchange(0);
    if (handle == 0) return;
    gate_->Close();
    Platform::CancelPipeIo(AsHandle(handle));
    Platform::ClosePipe(AsHandle(handle));
    std::deque<BinaryStream> dropped;
    std::lock_guard lock(queueLock_);
    dropped.swap(received_);
}

bool NamedPipe::ReadMessages(std::vector<FramePayload>& frames) {
    readBuffer_.resize(LY_PIPE_READ_BUFFER_SIZE);
    for (;;) {
        uint32_t bytesRead = 0;
        const bool read =
            Platform::ReadPipe(AsHandle(handle_.load()), readBuffer_.data(), LY_PIPE_READ_CHUNK_SIZE, &bytesRead);
        const uint32_t error = read ? 0 : Platform::LastError();
        if (!read && error != Platform::kErrorMoreData) {
            if (error == Platform::kErrorInvalidHandle || error == Platform::kErrorBrokenPipe ||
                error == Platform::kErrorOperationAborted) {
                return false;
            }
            throw std::runtime_error("error reading data from pipe: " + std::to_string(error));
        }
        // A read that brings nothing while nothing is pending ends the pipe.
        if (read && bytesRead == 0 && splitter_.PendingSize() == 0) return false;
        const auto result = splitter_.Feed(std::span<const uint8_t>(readBuffer_.data(), bytesRead), frames);
        if (result == FrameSplitter::Result::FrameTooLarge) {
            Log(LY_LOGLEVEL_ERROR, "Received a frame larger than " + std::to_string(kMaxFramePayloadSize) +
                                       " bytes; closing the connection.");
            return false;
        }
        if (read) return true;
        // 234: the message goes on in the next read.
    }
}

void NamedPipe::RunReader() {
    try {
        StartPublishers(PublisherCountFor(std::thread::hardware_concurrency()));
        bool more = true;
        // Kept from read to read: at a gaze stream's rate each read brings
        // one frame, and a list made anew for it cost an allocation a frame.
        std::vector<FramePayload> frames;
        while (more && handle_.load() != 0) {
            frames.clear();
            // The time the reader waits for bytes is the time the pipe has
            // nothing for its publishers.
            const auto waiting = std::chrono::steady_clock::now();
            more = ReadMessages(frames);
            readGaps_.Add(std::chrono::steady_clock::now() - waiting);
            for (FramePayload& frame : frames) {
                // Waits while the application is behind; no lock is held, so
                // the publishers go on handing frames out meanwhile.
                std::optional<BinaryStream> admitted = gate_->Admit(std::move(frame));
                Publisher* called = nullptr;
                {
                    std::lock_guard lock(queueLock_);
                    // After a local close nothing more is handed on.
                    if (!admitted || handle_.load() == 0) break;
                    received_.push_back(std::move(*admitted));
                    pushes_.fetch_add(1);
                    called = CallPublisherLocked();
                }
                // Only this thread clears the publishers, once it reads no more.
                if (called != nullptr) called->wake.notify_one();
            }
        }
    } catch (...) {
        logger_.LogCurrentException("");
    }
    StopPublishers();
    Close();
}

// Publishers that are awake take every frame queued meanwhile, so one is
// woken only when none is awake, or when the frames waiting are more than
// the awake ones take soon: then a handler is slow, and the next frames go
// to a publisher of their own. The one woken is the one that went to sleep
// last: its stack and what it touched are likely still in a processor's
// cache, and at a gaze stream's rate one publisher then takes every frame,
// where waking each in turn had every frame meet a cold one.
NamedPipe::Publisher* NamedPipe::CallPublisherLocked() {
    if (idle_.empty()) return nullptr;
    const size_t awake = AwakeLocked();
    if (awake != 0 && received_.size() <= awake * kFramesPerAwakePublisher) return nullptr;
    const auto chosen = kTunedWarmPublisher ? idle_.end() - 1 : idle_.begin();
    Publisher& publisher = publishers_[*chosen];
    idle_.erase(chosen);
    publisher.called = true;
    return &publisher;
}

// Each publisher's place exists before its thread starts, which counts it
// awake until it first waits.
void NamedPipe::StartPublishers(unsigned count) {
    for (unsigned index = 0; index < count; ++index) {
        {
            std::lock_guard lock(queueLock_);
            publishers_.emplace_back();
        }
        std::shared_ptr<Thread> thread;
        try {
            thread = Thread::Create([this, index] { PublisherThreadMain(index); });
        } catch (...) {
            std::lock_guard lock(queueLock_);
            publishers_.pop_back();
            throw;
        }
        std::lock_guard lock(queueLock_);
        publishers_[index].thread = std::move(thread);
    }
}

void NamedPipe::PublisherThreadMain(unsigned index) {
    SetThreadName(Platform::CurrentThreadId(), "Publisher " + std::to_string(index + 1));
    while (WaitForMessages(index)) {
        while (PublishNextMessage()) {
        }
    }
}

bool NamedPipe::WaitForMessages(unsigned index) {
    std::unique_lock lock(queueLock_);
    if (!received_.empty()) return true;
    // The last publisher awake spins; the others have nobody to keep warm.
    if (!readerFinished_ && AwakeLocked() == 1) {
        // Still counted awake, so the reader calls nobody meanwhile.
        const uint32_t seen = pushes_.load();
        lock.unlock();
        const bool pushed = SpinWhileLikely(readGaps_, [&] { return pushes_.load() == seen; });
        lock.lock();
        if (pushed || !received_.empty()) return true;
    }
    Publisher& self = publishers_[index];
    idle_.push_back(index);
    self.wake.wait(lock, [&] { return readerFinished_ || self.called; });
    if (self.called) {
        self.called = false;
    } else {
        idle_.erase(std::find(idle_.begin(), idle_.end(), index));
    }
    return !readerFinished_ || !received_.empty();
}

bool NamedPipe::PublishNextMessage() {
    BinaryStream frame{nullptr};
    {
        std::lock_guard lock(queueLock_);
        if (received_.empty()) return false;
        frame = std::move(received_.front());
        received_.pop_front();
    }
    try {
        if (handler_) handler_(frame);
    } catch (...) {
        // A publisher outlives whatever one frame's handler does.
        logger_.LogCurrentException("");
    }
    return true;
}

void NamedPipe::StopPublishers() {
    {
        std::lock_guard lock(queueLock_);
        readerFinished_ = true;
        for (Publisher& publisher : publishers_) publisher.wake.notify_all();
    }
    // Nothing adds publishers any more: this reader was the one that did.
    for (Publisher& publisher : publishers_) {
        if (publisher.thread) publisher.thread->Join();
    }
    std::lock_guard lock(queueLock_);
    publishers_.clear();
    idle_.clear();
}

}  // namespace Lyra
