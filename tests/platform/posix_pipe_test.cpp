// POSIX backend: pipe ends and the one-call exchange against a server in
// the test, over sockets in a runtime directory of the test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/pipe_server.h"
#include "platform/platform.h"
#include "tests/platform/temporary_directory.h"
#include "transport/frame_writer.h"

using namespace Lyra::Platform;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes Frame(const std::string& payload) { return Lyra::BuildFrame(Bytes(payload.begin(), payload.end())); }

bool ReadExactly(PipeHandle pipe, uint8_t* buffer, size_t size) {
    while (size > 0) {
        uint32_t got = 0;
        if (!ReadPipe(pipe, buffer, static_cast<uint32_t>(size), &got)) return false;
        buffer += got;
        size -= got;
    }
    return true;
}

// A whole frame as sent; the header alone when it announces more than
// `largest` bytes, so that a garbled stream cannot make the test wait.
Bytes ReadFrame(PipeHandle pipe, uint32_t largest = 16 << 20) {
    Bytes frame(4);
    if (!ReadExactly(pipe, frame.data(), 4)) return {};
    const uint32_t length = frame[0] | frame[1] << 8 | frame[2] << 16 | static_cast<uint32_t>(frame[3]) << 24;
    if (length > largest) return frame;
    frame.resize(4 + length);
    return ReadExactly(pipe, frame.data() + 4, length) ? frame : Bytes{};
}

void LeaveStaleSocket(const std::string& path) {
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(socket);
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

class PosixPipe : public testing::Test {
protected:
    static std::string Name(const std::string& base) { return "\\\\.\\pipe\\" + base; }
    std::string SocketPath(const std::string& base) const { return runtime.Path() + "/" + base; }

    std::unique_ptr<PipeListener> Listen(const std::string& base, int backlog = 16) {
        auto listener = PipeListener::Listen(Name(base), backlog);
        EXPECT_NE(listener, nullptr) << "error " << LastError();
        return listener;
    }

    // One client connected through OpenPipe, and the server's end of it.
    struct Connection {
        PipeHandle client;
        PipeHandle server;
    };
    Connection Connect(PipeListener& listener, const std::string& base, PipeAccess access) {
        const PipeHandle client = OpenPipe(Name(base), access);
        EXPECT_NE(client, PipeHandle::None) << "error " << LastError();
        const PipeHandle server = listener.Accept(5000);
        EXPECT_NE(server, PipeHandle::None) << "error " << LastError();
        opened_.insert(opened_.end(), {client, server});
        return {client, server};
    }

    // Whatever a test has not closed itself; closing twice only fails.
    void TearDown() override {
        for (const PipeHandle pipe : opened_) ClosePipe(pipe);
    }

    LyraTest::TemporaryDirectory runtime;
    LyraTest::ScopedRuntimeDirectory runtimeVariable{runtime.Path().c_str()};

private:
    std::vector<PipeHandle> opened_;
};

// ---- the one-call exchange -------------------------------------------------

struct CallResult {
    bool ok;
    uint32_t error;
    uint32_t bytesRead;
    Bytes reply;
};

CallResult Call(const std::string& name, const Bytes& request, uint32_t timeoutMilliseconds = 1000) {
    CallResult result{false, 0, 0, Bytes(1024)};
    result.ok = CallNamedPipe(name, request.data(), static_cast<uint32_t>(request.size()), result.reply.data(),
                              static_cast<uint32_t>(result.reply.size()), &result.bytesRead, timeoutMilliseconds);
    result.error = result.ok ? 0 : LastError();
    result.reply.resize(result.bytesRead);
    return result;
}

// Serves one call: takes the request frame, then writes the reply in the
// given pieces, a little apart, and hangs up.
std::thread AnswerOnce(PipeListener& listener, std::vector<Bytes> pieces, Bytes* request) {
    return std::thread([&listener, pieces = std::move(pieces), request] {
        const PipeHandle server = listener.Accept(5000);
        *request = ReadFrame(server);
        for (const Bytes& piece : pieces) {
            WritePipe(server, piece.data(), static_cast<uint32_t>(piece.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ClosePipe(server);
    });
}

TEST_F(PosixPipe, CallSendsTheRequestAndGathersAReplyFromSeveralWrites) {
    auto listener = Listen("connector");
    const Bytes reply = Frame("12345");
    Bytes request;
    std::thread server = AnswerOnce(*listener, {Bytes(reply.begin(), reply.begin() + 2),
                                                Bytes(reply.begin() + 2, reply.begin() + 6),
                                                Bytes(reply.begin() + 6, reply.end())},
                                    &request);
    const CallResult result = Call(Name("connector"), Frame("GET_VERSION"));
    server.join();

    EXPECT_EQ(request, Frame("GET_VERSION"));
    ASSERT_TRUE(result.ok) << "error " << result.error;
    EXPECT_EQ(result.reply, reply);
}

TEST_F(PosixPipe, CallReplyMustFitTheBuffer) {
    const struct {
        size_t payload;
        bool ok;
        uint32_t error;
    } cases[] = {{1020, true, 0}, {1021, false, kErrorMoreData}, {5000, false, kErrorMoreData}};
    for (const auto& c : cases) {
        auto listener = Listen("connector");
        Bytes request;
        std::thread server = AnswerOnce(*listener, {Frame(std::string(c.payload, 'r'))}, &request);
        const CallResult result = Call(Name("connector"), Frame("CONNECT"));
        server.join();
        EXPECT_EQ(result.ok, c.ok) << c.payload;
        EXPECT_EQ(result.error, c.error) << c.payload;
        EXPECT_EQ(result.bytesRead, 1024u) << c.payload << ": the buffer is filled either way";
    }
}

TEST_F(PosixPipe, NobodyServingIsNotFound) {
    LeaveStaleSocket(SocketPath("stale"));
    for (const std::string name : {Name("missing"), Name("stale"), std::string("\\\\.\\pipe\\a/b"), std::string("x")}) {
        EXPECT_FALSE(Call(name, Frame("GET_VERSION")).ok) << name;
        EXPECT_EQ(LastError(), kErrorFileNotFound) << name;
        EXPECT_EQ(OpenPipe(name, PipeAccess::Read), PipeHandle::None) << name;
        EXPECT_EQ(LastError(), kErrorFileNotFound) << name;
    }
}

TEST_F(PosixPipe, CallWithoutReplyTimesOutAtTheDeadline) {
    auto listener = Listen("silent");
    std::thread server([&] {
        const PipeHandle end = listener->Accept(5000);
        uint8_t byte;
        uint32_t got;
        while (ReadPipe(end, &byte, 1, &got)) {
        }
        ClosePipe(end);
    });
    const auto start = std::chrono::steady_clock::now();
    const CallResult result = Call(Name("silent"), Frame("GET_MINORVERSION"), 200);
    const double elapsed = MillisecondsSince(start);
    server.join();

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, kErrorTimeout);
    EXPECT_GE(elapsed, 190.0);
    EXPECT_LT(elapsed, 2000.0);
}

TEST_F(PosixPipe, HangingUpWithoutAnAnswerIsBrokenPipe) {
    auto listener = Listen("rude");
    Bytes request;
    std::thread server = AnswerOnce(*listener, {}, &request);
    const CallResult result = Call(Name("rude"), Frame("GET_VERSION"));
    server.join();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, kErrorBrokenPipe);
}

TEST_F(PosixPipe, AFullBacklogIsBusy) {
    auto listener = Listen("busy", 0);
    std::vector<PipeHandle> waiting;
    PipeHandle next;
    while (waiting.size() < 64 && (next = OpenPipe(Name("busy"), PipeAccess::Write)) != PipeHandle::None) {
        waiting.push_back(next);
    }
    ASSERT_EQ(next, PipeHandle::None) << "the backlog never filled";
    EXPECT_EQ(LastError(), kErrorPipeBusy) << "an open does not wait for a free instance";

    const auto start = std::chrono::steady_clock::now();
    const CallResult result = Call(Name("busy"), Frame("GET_VERSION"), 150);
    const double elapsed = MillisecondsSince(start);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, kErrorPipeBusy);
    EXPECT_GE(elapsed, 140.0) << "a call waits for a free instance until its deadline";
    EXPECT_LT(elapsed, 2000.0);
    for (const PipeHandle pipe : waiting) ClosePipe(pipe);
}

// ---- pipe ends -------------------------------------------------------------

TEST_F(PosixPipe, FramesTravelWholeBothWays) {
    auto listener = Listen("data");
    const Connection out = Connect(*listener, "data", PipeAccess::Write);
    const Connection in = Connect(*listener, "data", PipeAccess::Read);
    const std::vector<Bytes> frames = {Frame(""), Frame("one"), Frame(std::string(3 << 20, 'b'))};

    std::thread writer([&] {
        for (const Bytes& frame : frames) EXPECT_TRUE(WritePipe(out.client, frame.data(), uint32_t(frame.size())));
        for (const Bytes& frame : frames) EXPECT_TRUE(WritePipe(in.server, frame.data(), uint32_t(frame.size())));
    });
    for (const Bytes& frame : frames) EXPECT_TRUE(ReadFrame(out.server) == frame);
    for (const Bytes& frame : frames) EXPECT_TRUE(ReadFrame(in.client) == frame);
    writer.join();
}

TEST_F(PosixPipe, ConcurrentWritersNeverInterleaveFrames) {
    auto listener = Listen("shared");
    const Connection pipe = Connect(*listener, "shared", PipeAccess::Write);
    constexpr int kFramesEach = 16;
    constexpr long kPayloadSize = 256 << 10;
    std::vector<std::thread> writers;
    for (const char fill : {'x', 'y', 'z'}) {
        writers.emplace_back([&, fill] {
            const Bytes frame = Frame(std::string(kPayloadSize, fill));
            for (int i = 0; i < kFramesEach; ++i) WritePipe(pipe.client, frame.data(), uint32_t(frame.size()));
        });
    }
    // Once everything is written the reader meets the end, however garbled
    // the stream is; a cancel also releases writers should reading stop early.
    std::thread closer([&] {
        for (std::thread& writer : writers) writer.join();
        CancelPipeIo(pipe.client);
    });
    int mixed = 0;
    for (int i = 0; i < 3 * kFramesEach; ++i) {
        const Bytes frame = ReadFrame(pipe.server, kPayloadSize);
        if (frame.size() != 4u + kPayloadSize) {
            ADD_FAILURE() << "frame " << i << " announces " << frame.size() - 4 << " bytes";
            break;
        }
        if (std::count(frame.begin() + 4, frame.end(), frame[4]) != kPayloadSize) ++mixed;
    }
    CancelPipeIo(pipe.client);
    closer.join();
    EXPECT_EQ(mixed, 0);
}

TEST_F(PosixPipe, CancelReleasesABlockedCallThenCloseLeavesAStaleHandle) {
    const Bytes hugeFrame = Frame(std::string(16 << 20, 'w'));
    const struct {
        const char* what;
        PipeAccess access;
        std::function<bool(PipeHandle)> call;
    } cases[] = {
        {"a read", PipeAccess::Read,
         [](PipeHandle pipe) {
             uint8_t buffer[16];
             uint32_t got = 0;
             return ReadPipe(pipe, buffer, sizeof(buffer), &got);
         }},
        {"a write the peer does not read", PipeAccess::Write,
         [&hugeFrame](PipeHandle pipe) { return WritePipe(pipe, hugeFrame.data(), uint32_t(hugeFrame.size())); }},
    };
    for (const auto& c : cases) {
        auto listener = Listen("blocked");
        const Connection pipe = Connect(*listener, "blocked", c.access);
        uint32_t error = 0;
        std::atomic<bool> calling{false};
        std::thread blocked([&] {
            calling = true;
            if (!c.call(pipe.client)) error = LastError();
        });
        while (!calling) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(CancelPipeIo(pipe.client)) << c.what;
        EXPECT_TRUE(ClosePipe(pipe.client)) << c.what << ": closing while the call may still be inside is safe";
        blocked.join();
        EXPECT_EQ(error, kErrorOperationAborted) << c.what;

        uint8_t byte;
        uint32_t got = 7;
        EXPECT_FALSE(ReadPipe(pipe.client, &byte, 1, &got));
        EXPECT_EQ(LastError(), kErrorInvalidHandle) << c.what;
        EXPECT_EQ(got, 0u);
        EXPECT_FALSE(CancelPipeIo(pipe.client));
        EXPECT_EQ(LastError(), kErrorInvalidHandle) << c.what;
        EXPECT_FALSE(ClosePipe(pipe.client));
        EXPECT_EQ(LastError(), kErrorInvalidHandle) << c.what;
    }
}

TEST_F(PosixPipe, PeerHangingUpEndsReadsAfterItsDataAndWritesWithoutSigpipe) {
    ::signal(SIGPIPE, SIG_DFL);
    auto listener = Listen("peer");
    const Connection in = Connect(*listener, "peer", PipeAccess::Read);
    const Connection out = Connect(*listener, "peer", PipeAccess::Write);
    ASSERT_TRUE(WritePipe(in.server, "abc", 3));
    ClosePipe(in.server);
    ClosePipe(out.server);

    uint8_t buffer[8];
    uint32_t got = 0;
    ASSERT_TRUE(ReadPipe(in.client, buffer, sizeof(buffer), &got));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "abc");
    EXPECT_FALSE(ReadPipe(in.client, buffer, sizeof(buffer), &got));
    EXPECT_EQ(LastError(), kErrorBrokenPipe);

    EXPECT_FALSE(WritePipe(out.client, "abc", 3)) << "the process is still alive, so no SIGPIPE killed it";
    EXPECT_EQ(LastError(), kErrorBrokenPipe);
}

TEST_F(PosixPipe, EachClientEndGoesOneWayOnly) {
    auto listener = Listen("oneway");
    const Connection in = Connect(*listener, "oneway", PipeAccess::Read);
    const Connection out = Connect(*listener, "oneway", PipeAccess::Write);
    EXPECT_FALSE(WritePipe(in.client, "x", 1));
    EXPECT_EQ(LastError(), kErrorAccessDenied);
    uint8_t byte;
    uint32_t got;
    EXPECT_FALSE(ReadPipe(out.client, &byte, 1, &got));
    EXPECT_EQ(LastError(), kErrorAccessDenied);
}

// ---- the serving side --------------------------------------------------------

TEST_F(PosixPipe, ListenersTakeNamesOverAndRemoveOnlyTheirOwnSocket) {
    LeaveStaleSocket(SocketPath("engine"));
    auto first = Listen("engine");
    EXPECT_EQ(first->Accept(30), PipeHandle::None);
    EXPECT_EQ(LastError(), kErrorTimeout);

    auto second = Listen("engine");
    Connect(*second, "engine", PipeAccess::Read);
    first.reset();
    EXPECT_EQ(::access(SocketPath("engine").c_str(), F_OK), 0) << "the first listener left the second's socket";

    second.reset();
    EXPECT_EQ(::access(SocketPath("engine").c_str(), F_OK), -1);
    EXPECT_EQ(OpenPipe(Name("engine"), PipeAccess::Read), PipeHandle::None);
    EXPECT_EQ(LastError(), kErrorFileNotFound);
}

TEST_F(PosixPipe, ListenerNeverRemovesAFileThatIsNoSocket) {
    std::ofstream(SocketPath("file")) << "keep";
    EXPECT_EQ(PipeListener::Listen(Name("file")), nullptr);
    EXPECT_EQ(LastError(), kErrorAccessDenied);
    EXPECT_EQ(::access(SocketPath("file").c_str(), F_OK), 0);
}

}  // namespace
