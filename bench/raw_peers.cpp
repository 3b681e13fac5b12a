/*
 * Forks child processes that speak a bare framing over a socket pair, a four-byte length and then
 * the payload, and times how fast the parent takes in what they send. The child loops in Serve: it
 * reads a request frame, answers it as its kind demands, and leaves when the socket closes or a
 * request is too short. The parent asks through PingPong or AskForStream and splits the answer
 * into frames in ReceiveFrames. An answer has to be read whole before the next request, since
 * ReceiveFrames starts from an empty buffer.
 */
#include "bench/raw_peers.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/engine-sim/paced_writer.h"

namespace LyraBench {
namespace {

constexpr size_t kReadChunk = 65536;

// The socket may take fewer bytes than offered, so the rest is offered again. An interrupted call
// is repeated, and a result of 0 counts as failure, which keeps the loop from spinning.
bool WriteAll(int socket, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(socket, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool ReadAll(int socket, uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(socket, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// Copied with memcpy because a frame can begin at any offset of the read buffer, where a direct
// load could be misaligned. Words are in the machine's own byte order, which both ends share.
uint32_t WordAt(const uint8_t* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t word) { std::memcpy(bytes.data() + at, &word, 4); }

// A frame of that payload size whose first payload words are given.
std::vector<uint8_t> Frame(uint32_t payloadSize, uint32_t first = 0, uint32_t second = 0) {
    std::vector<uint8_t> frame(4 + payloadSize, 0);
    PutWord(frame, 0, payloadSize);
    // A word that does not fit the payload is left out, so Frame(0) is just its length word.
    if (payloadSize >= 4) PutWord(frame, 4, first);
    if (payloadSize >= 8) PutWord(frame, 8, second);
    return frame;
}

bool ReadFrame(int socket, std::vector<uint8_t>& payload) {
    uint8_t length[4];
    if (!ReadAll(socket, length, sizeof length)) return false;
    payload.resize(WordAt(length));
    return ReadAll(socket, payload.data(), payload.size());
}

[[noreturn]] void Serve(RawPeer::Kind kind, int socket) {
    std::vector<uint8_t> payload;
    // Both kinds need a request of at least two words; a shorter one ends the child just as a
    // closed socket does, so a ping must carry 8 payload bytes or more.
    while (ReadFrame(socket, payload) && payload.size() >= 8) {
        if (kind == RawPeer::Kind::Echo) {
            const std::vector<uint8_t> reply = Frame(WordAt(payload.data()));
            if (!WriteAll(socket, reply.data(), reply.size())) break;
            continue;
        }
        if (payload.size() < 12) break;
        const std::vector<uint8_t> frame = Frame(WordAt(payload.data() + 4));
        const uint32_t count = WordAt(payload.data());
        const std::chrono::microseconds period(WordAt(payload.data() + 8));
        const uint32_t sent =
            LyraSim::WritePaced(count, period, [&](uint32_t) { return WriteAll(socket, frame.data(), frame.size()); });
        if (sent != count) break;
    }
    ::_exit(0);
}

}  // namespace

// The two close_range calls cover sockets[0] whichever end has the higher number. If the child
// kept that end open, its read would never see the stream end and the destructor would wait
// forever.
std::unique_ptr<ForkedChild> ForkedChild::Fork(const std::function<void(int socket)>& serve) {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return nullptr;
    const pid_t child = ::fork();
    if (child == 0) {
        // Ends of earlier children too: each child must see its own end close.
        ::close_range(3, static_cast<unsigned>(sockets[1]) - 1, 0);
        ::close_range(static_cast<unsigned>(sockets[1]) + 1, ~0u, 0);
        serve(sockets[1]);
        ::_exit(0);
    }
    ::close(sockets[1]);
    if (child < 0) {
        ::close(sockets[0]);
        return nullptr;
    }
    return std::unique_ptr<ForkedChild>(new ForkedChild(child, sockets[0]));
}

// The close has to come first: it is what makes the child's read return 0 and Serve leave, and
// waitpid blocks until then.
ForkedChild::~ForkedChild() {
    ::close(socket_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

std::unique_ptr<RawPeer> RawPeer::Fork(Kind kind) {
    auto child = ForkedChild::Fork([kind](int socket) { Serve(kind, socket); });
    if (!child) return nullptr;
    return std::unique_ptr<RawPeer>(new RawPeer(std::move(child)));
}

bool RawPeer::PingPong(uint32_t requestSize, uint32_t responseSize) {
    if (request_.size() != 4 + requestSize) request_ = Frame(requestSize, responseSize);
    return WriteAll(socket_, request_.data(), request_.size()) && ReceiveFrames(1);
}

std::optional<double> RawPeer::ReceiveStream(uint32_t count, uint32_t payloadSize) {
    if (!AskForStream(count, payloadSize, std::chrono::microseconds(0)) || !ReceiveFrames(count)) return std::nullopt;
    return std::chrono::duration<double>(lastFrame_ - firstFrame_).count();
}

bool RawPeer::AskForStream(uint32_t count, uint32_t payloadSize, std::chrono::microseconds period) {
    // Sixteen bytes: the length 12 at offset 0, count at 4, payload size at 8 and the period at
    // 12, which Serve reads at payload offsets 0, 4 and 8.
    std::vector<uint8_t> command = Frame(12, count, payloadSize);
    PutWord(command, 12, static_cast<uint32_t>(period.count()));
    return WriteAll(socket_, command.data(), command.size());
}

bool RawPeer::ReceiveFrames(uint32_t frames) {
    buffer_.clear();
    size_t start = 0;
    std::vector<std::vector<uint8_t>> payloads;
    for (uint32_t received = 0; received < frames;) {
        const size_t used = buffer_.size();
        buffer_.resize(used + kReadChunk);
        const ssize_t got = ::read(socket_, buffer_.data() + used, kReadChunk);
        if (got < 0 && errno == EINTR) {
            buffer_.resize(used);
            continue;
        }
        if (got <= 0) return false;
        buffer_.resize(used + static_cast<size_t>(got));
        while (buffer_.size() - start >= 4) {
            const uint32_t size = WordAt(buffer_.data() + start);
            // The frame's tail is still on its way; its bytes stay in the buffer until a later
            // read completes them.
            if (buffer_.size() - start - 4 < size) break;
            payloads.emplace_back(buffer_.begin() + static_cast<ptrdiff_t>(start + 4),
                                  buffer_.begin() + static_cast<ptrdiff_t>(start + 4 + size));
            start += 4 + size;
            // Taken after the first payload is copied out, so the wait for the sender to start is
            // not in the measured time.
            if (received++ == 0) firstFrame_ = std::chrono::steady_clock::now();
        }
        payloads.clear();
        // Moves the unfinished frame to the front. With 100-byte payloads a full chunk of 65536
        // bytes holds 630 frames of 104 bytes, and the 16 bytes left over become the start of the
        // next round.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(start));
        start = 0;
    }
    lastFrame_ = std::chrono::steady_clock::now();
    return true;
}

}  // namespace LyraBench
