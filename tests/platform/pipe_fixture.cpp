/*
 * Builds and parses length-prefixed frames and drives both ends of a named pipe for the tests of
 * each backend. A test first gets a listener from PipeTest::Listen. It then either starts
 * AnswerOnce on a thread and sends a request with Call, or takes a connected pair from Connect.
 * Handles from Connect are kept in opened_ until TearDown closes them, while AnswerOnce closes its
 * own.
 */
#include "tests/platform/pipe_fixture.h"

#include <stdexcept>

#include "transport/frame_writer.h"

using namespace Lyra::Platform;

namespace LyraTest {

Bytes Frame(const std::string& payload) { return Lyra::BuildFrame(Bytes(payload.begin(), payload.end())); }

// Loops because one read may deliver fewer bytes than asked for. On false the buffer may already
// hold part of the data.
bool ReadExactly(PipeHandle pipe, uint8_t* buffer, size_t size) {
    while (size > 0) {
        uint32_t got = 0;
        if (!ReadPipe(pipe, buffer, static_cast<uint32_t>(size), &got)) return false;
        buffer += got;
        size -= got;
    }
    return true;
}

Bytes ReadFrame(PipeHandle pipe, uint32_t largest) {
    Bytes frame(4);
    if (!ReadExactly(pipe, frame.data(), 4)) return {};
    // The length is little-endian: the bytes 05 00 00 00 give 5. The cast on the top byte keeps a
    // value of 0x80 or more from being shifted into the sign bit of an int.
    const uint32_t length = frame[0] | frame[1] << 8 | frame[2] << 16 | static_cast<uint32_t>(frame[3]) << 24;
    if (length > largest) return frame;
    frame.resize(4 + length);
    // A length of 0 reads nothing and returns the four header bytes; a stream that ends inside the
    // payload gives an empty result, not a partial frame.
    return ReadExactly(pipe, frame.data() + 4, length) ? frame : Bytes{};
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

CallResult Call(const std::string& name, const Bytes& request, uint32_t timeoutMilliseconds) {
    CallResult result{false, 0, 0, Bytes(1024)};
    result.ok = CallNamedPipe(name, request.data(), static_cast<uint32_t>(request.size()), result.reply.data(),
                              static_cast<uint32_t>(result.reply.size()), &result.bytesRead, timeoutMilliseconds);
    // Taken straight after the call, before another platform call can replace it; a success
    // reports 0 instead of an older error.
    result.error = result.ok ? 0 : LastError();
    result.reply.resize(result.bytesRead);
    return result;
}

void ExpectNotFound(const std::string& name, uint32_t callTimeoutMilliseconds) {
    EXPECT_FALSE(Call(name, Frame("GET_VERSION"), callTimeoutMilliseconds).ok) << name;
    EXPECT_EQ(LastError(), kErrorFileNotFound) << name;
    EXPECT_EQ(OpenPipe(name, PipeAccess::Read), PipeHandle::None) << name;
    EXPECT_EQ(LastError(), kErrorFileNotFound) << name;
}

// The listener and the request buffer are used by reference from the thread, so both must outlive
// it, and the request may be read only after join().
std::thread AnswerOnce(PipeListener& listener, std::vector<Bytes> pieces, Bytes* request) {
    return std::thread([&listener, pieces = std::move(pieces), request] {
        const PipeHandle server = listener.Accept(5000);
        *request = ReadFrame(server);
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            WritePipe(server, pieces[i].data(), static_cast<uint32_t>(pieces[i].size()));
        }
        ClosePipe(server);
    });
}

std::string PipeTest::Name(const std::string& base) {
    return "\\\\.\\pipe\\lyra-test-" + std::to_string(CurrentProcessId()) + "-" + base;
}

std::unique_ptr<PipeListener> PipeTest::Listen(const std::string& base, int backlog) {
    auto listener = PipeListener::Listen(Name(base), backlog);
    if (!listener) throw std::runtime_error("cannot serve " + base + ": error " + std::to_string(LastError()));
    return listener;
}

PipeTest::Connection PipeTest::Connect(PipeListener& listener, const std::string& base, PipeAccess access) {
    // The client opens before anyone accepts, on the same thread, so the listener's backlog has to
    // hold the connection until Accept takes it.
    const PipeHandle client = OpenPipe(Name(base), access);
    EXPECT_NE(client, PipeHandle::None) << "error " << LastError();
    const PipeHandle server = listener.Accept(5000);
    EXPECT_NE(server, PipeHandle::None) << "error " << LastError();
    opened_.insert(opened_.end(), {client, server});
    return {client, server};
}

void PipeTest::TearDown() {
    for (const PipeHandle pipe : opened_) ClosePipe(pipe);
}

#ifndef _WIN32
// Swaps the pipe prefix for the runtime directory: \\.\pipe\lyra-test-7-engine becomes
// lyra-test-7-engine below runtime.Path().
std::string PipeTest::SocketPath(const std::string& base) const {
    return runtime.Path() + "/" + Name(base).substr(std::string("\\\\.\\pipe\\").size());
}
#endif

}  // namespace LyraTest
