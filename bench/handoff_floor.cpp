/*
 * Measures, in a forked child, what it costs to bring frames through four threads and three
 * queues. Receive writes a Command to the child's socket; Serve reads it, has Floor::Run stream
 * that many frames and writes back one StreamCost. Inside Floor a payload goes from Read through
 * the two Pass threads to Handle, which counts it and wakes Run at the target. Commands are
 * answered one after the other, so the handled count and the target belong to a single run at a
 * time.
 */
#include "bench/handoff_floor.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace LyraBench {
namespace {

using Payload = std::vector<uint8_t>;

// One hand-off: the poster wakes the taker only when it may be asleep.
class HandOff {
public:
    void Post(Payload payload) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(payload));
        }
        // Notified after the lock is released, so that the woken taker does not run into a mutex
        // still held.
        posted_.notify_one();
    }
    Payload Take() {
        std::unique_lock lock(mutex_);
        // The queue is tested before sleeping, so a payload posted earlier is not missed, and a
        // spurious wake-up goes back to sleep.
        posted_.wait(lock, [this] { return !items_.empty(); });
        Payload payload = std::move(items_.front());
        items_.pop_front();
        return payload;
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Payload> items_;
};

// Crosses the socket as raw bytes, which works because the child is forked from the same program
// and shares its layout.
struct Command {
    uint32_t count;
    uint32_t payloadSize;
    uint32_t periodUs;
};

class Floor {
public:
    // The threads start in the body, once the queues and the mutex they use exist.
    explicit Floor(std::unique_ptr<RawPeer> sender) : sender_(std::move(sender)) {
        threads_.emplace_back([this] { Read(); });
        threads_.emplace_back([this] { Pass(toPublisher_, toDeserializer_); });
        threads_.emplace_back([this] { Pass(toDeserializer_, toOrdered_); });
        threads_.emplace_back([this] { Handle(); });
    }
    // The process ends with _exit, threads and all.
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    StreamCost Run(const Command& command) {
        {
            // Reset before the sender is asked, since frames may be handled before this thread
            // starts to wait.
            std::lock_guard lock(mutex_);
            handled_ = 0;
            target_ = command.count;
        }
        sender_->AskForStream(command.count, command.payloadSize, std::chrono::microseconds(command.periodUs));
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return handled_ == target_; });
        return cost_;
    }

private:
    // A frame is a 4-byte size in host byte order, then the payload. With 14 bytes read and a size
    // of 10, the frame is posted and start moves to 14; with only 12 read, it stays in the buffer
    // until a later read completes it.
    void Read() {
        std::vector<uint8_t> buffer;
        size_t start = 0;
        for (;;) {
            const size_t used = buffer.size();
            buffer.resize(used + 65536);
            const ssize_t got = ::read(sender_->Socket(), buffer.data() + used, 65536);
            if (got < 0 && errno == EINTR) {
                buffer.resize(used);
                continue;
            }
            if (got <= 0) return;
            buffer.resize(used + static_cast<size_t>(got));
            while (buffer.size() - start >= 4) {
                uint32_t size;
                std::memcpy(&size, buffer.data() + start, 4);
                if (buffer.size() - start - 4 < size) break;
                toPublisher_.Post(Payload(buffer.begin() + static_cast<ptrdiff_t>(start + 4),
                                          buffer.begin() + static_cast<ptrdiff_t>(start + 4 + size)));
                start += 4 + size;
            }
            // Done once per read and not per frame, so a partial frame at the end is moved to the
            // front only once.
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(start));
            start = 0;
        }
    }
    static void Pass(HandOff& from, HandOff& to) {
        for (;;) to.Post(from.Take());
    }
    void Handle() {
        for (;;) {
            const Payload payload = toOrdered_.Take();
            std::lock_guard lock(mutex_);
            ++handled_;
            // Taken before the target is tested, so that a run of one frame also has its own start
            // to measure from.
            if (handled_ == 1) first_ = StreamCost::Now();
            if (handled_ == target_) {
                cost_ = StreamCost::Now().Since(first_);
                done_.notify_all();
            }
        }
    }

    const std::unique_ptr<RawPeer> sender_;
    HandOff toPublisher_;
    HandOff toDeserializer_;
    HandOff toOrdered_;
    std::mutex mutex_;
    std::condition_variable done_;
    uint32_t handled_ = 0;
    uint32_t target_ = 0;
    StreamCost first_;
    StreamCost cost_;
    std::vector<std::thread> threads_;
};

// A stream socket may move fewer bytes than asked, hence the loop. False on an error or at the end
// of the stream, even when part was already moved.
bool Transfer(int socket, void* bytes, size_t size, bool write) {
    auto* at = static_cast<uint8_t*>(bytes);
    while (size > 0) {
        const ssize_t done = write ? ::write(socket, at, size) : ::read(socket, at, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        at += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

[[noreturn]] void Serve(int socket) {
    // Forked before the floor's threads start, as the peer's rule asks.
    std::unique_ptr<RawPeer> sender = RawPeer::Fork(RawPeer::Kind::Stream);
    if (!sender) ::_exit(1);
    Floor floor(std::move(sender));
    Command command{};
    while (Transfer(socket, &command, sizeof command, false)) {
        StreamCost cost = floor.Run(command);
        if (!Transfer(socket, &cost, sizeof cost, true)) break;
    }
    // The floor's threads are never joined: the process ends with them.
    ::_exit(0);
}

}  // namespace

std::unique_ptr<HandOffFloor> HandOffFloor::Fork() {
    auto child = ForkedChild::Fork(&Serve);
    if (!child) return nullptr;
    return std::unique_ptr<HandOffFloor>(new HandOffFloor(std::move(child)));
}

std::optional<StreamCost> HandOffFloor::Receive(uint32_t count, uint32_t payloadSize,
                                                std::chrono::microseconds period) {
    Command command{count, payloadSize, static_cast<uint32_t>(period.count())};
    StreamCost cost;
    const int socket = child_->Socket();
    // The cost is sent once the last frame is handled, so this read blocks for the whole run: 60
    // frames at 33333 us take about 2 s.
    if (!Transfer(socket, &command, sizeof command, true) || !Transfer(socket, &cost, sizeof cost, false)) {
        return std::nullopt;
    }
    return cost;
}

}  // namespace LyraBench
