// The plain Unix-socket peers that the library's figures are measured
// against: child processes on one end of a socket pair that do, without
// the library, what the engine simulator does on its pipes. Made before
// the benchmark starts any thread, since they are forked.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace LyraBench {

// A child process on one end of a socket pair, which runs serve with its end
// and must not return; closing the parent's end ends it.
class ForkedChild {
public:
    // Null when it cannot be made.
    static std::unique_ptr<ForkedChild> Fork(const std::function<void(int socket)>& serve);
    // Closes the parent's end and waits for the child.
    ~ForkedChild();
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    int Socket() const { return socket_; }

private:
    ForkedChild(pid_t pid, int socket) : pid_(pid), socket_(socket) {}

    pid_t pid_;
    int socket_;
};

class RawPeer {
public:
    enum class Kind {
        // Answers each frame with one frame of the size its first word asks for.
        Echo,
        // Given a frame {count, size, period in microseconds}, writes count
        // frames of that payload size, made once, one write each, as the
        // simulator writes a stream of events.
        Stream,
    };

    static std::unique_ptr<RawPeer> Fork(Kind kind);

    // One ping of requestSize payload bytes and its pong of responseSize.
    bool PingPong(uint32_t requestSize, uint32_t responseSize);
    // Asks for count frames at full speed and reads and splits them into
    // payloads; the seconds from the first whole frame to the last.
    std::optional<double> ReceiveStream(uint32_t count, uint32_t payloadSize);
    // Asks for count frames one a period, to be read from Socket().
    bool AskForStream(uint32_t count, uint32_t payloadSize, std::chrono::microseconds period);
    int Socket() const { return socket_; }

private:
    explicit RawPeer(std::unique_ptr<ForkedChild> child) : child_(std::move(child)), socket_(child_->Socket()) {}
    // Reads until the buffer holds `frames` whole frames, each payload
    // copied out as a reader hands it on.
    bool ReceiveFrames(uint32_t frames);
    std::chrono::steady_clock::time_point firstFrame_;
    std::chrono::steady_clock::time_point lastFrame_;

    const std::unique_ptr<ForkedChild> child_;
    const int socket_;
    std::vector<uint8_t> buffer_;
    std::vector<uint8_t> request_;
};

}  // namespace LyraBench
