// The plain Unix-socket peers that the library's figures are measured
// against: child processes on one end of a socket pair that do, without
// the library, what the engine simulator does on its pipes. Made before
// the benchmark starts any thread, since they are forked.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace LyraBench {

class RawPeer {
public:
    enum class Kind {
        // Answers each frame with one frame of the size its first word asks for.
        Echo,
        // Given a frame {count, size}, writes count frames of that payload
        // size, one write each, as fast as the socket takes them.
        Stream,
    };

    static std::unique_ptr<RawPeer> Fork(Kind kind);
    // Closes the socket, which ends the child, and waits for it.
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    // One ping of requestSize payload bytes and its pong of responseSize.
    bool PingPong(uint32_t requestSize, uint32_t responseSize);
    // Asks for count frames and reads and splits them into payloads.
    bool ReceiveStream(uint32_t count, uint32_t payloadSize);

private:
    RawPeer(pid_t child, int socket) : child_(child), socket_(socket) {}
    // Reads until the buffer holds `frames` whole frames, each payload
    // copied out as a reader hands it on.
    bool ReceiveFrames(uint32_t frames);

    pid_t child_;
    int socket_;
    std::vector<uint8_t> buffer_;
    std::vector<uint8_t> request_;
};

}  // namespace LyraBench
