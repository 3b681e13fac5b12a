// Win32 backend: pipe ends, the one-call exchange and the serving side,
// against a message-mode server in the test, as the engine serves them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/pipe_server.h"
#include "transport/frame_writer.h"

using namespace Lyra::Platform;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes Frame(const std::string& payload) { return Lyra::BuildFrame(Bytes(payload.begin(), payload.end())); }

// A name no other test process uses at the same time.
std::string Name(const std::string& base) {
    return "\\\\.\\pipe\\lyra-test-" + std::to_string(CurrentProcessId()) + "-" + base;
}

bool ReadExactly(PipeHandle pipe, uint8_t* buffer, size_t size) {
    while (size > 0) {
        uint32_t got = 0;
        if (!ReadPipe(pipe, buffer, static_cast<uint32_t>(size), &got)) return false;
        buffer += got;
        size -= got;
    }
    return true;
}

Bytes ReadFrame(PipeHandle pipe) {
    uint8_t header[4];
    if (!ReadExactly(pipe, header, 4)) return {};
    Bytes frame(header, header + 4);
    frame.resize(4 + (header[0] | header[1] << 8 | header[2] << 16 | static_cast<uint32_t>(header[3]) << 24));
    return ReadExactly(pipe, frame.data() + 4, frame.size() - 4) ? frame : Bytes{};
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct CallResult {
    bool ok;
    uint32_t error;
    Bytes reply;
};

CallResult Call(const std::string& name, const Bytes& request, uint32_t timeoutMilliseconds = 1000) {
    Bytes reply(1024);
    uint32_t got = 0;
    const bool ok = CallNamedPipe(name, request.data(), static_cast<uint32_t>(request.size()), reply.data(),
                                  static_cast<uint32_t>(reply.size()), &got, timeoutMilliseconds);
    reply.resize(got);
    return {ok, ok ? 0 : LastError(), reply};
}

// Serves one call: takes the request frame, answers with `reply` unless it
// is empty, then hangs up.
std::thread AnswerOnce(PipeListener& listener, Bytes reply, Bytes* request) {
    return std::thread([&listener, reply = std::move(reply), request] {
        const PipeHandle server = listener.Accept(5000);
        *request = ReadFrame(server);
        if (!reply.empty()) WritePipe(server, reply.data(), static_cast<uint32_t>(reply.size()));
        ClosePipe(server);
    });
}

class Win32Pipe : public testing::Test {
protected:
    // Throws, failing the test, when the name cannot be served.
    static std::unique_ptr<PipeListener> Listen(const std::string& base, int backlog = 16) {
        auto listener = PipeListener::Listen(Name(base), backlog);
        if (!listener) throw std::runtime_error("cannot serve " + base + ": error " + std::to_string(LastError()));
        return listener;
    }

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

    void TearDown() override {
        for (const PipeHandle pipe : opened_) ClosePipe(pipe);
    }

private:
    std::vector<PipeHandle> opened_;
};

}  // namespace

TEST_F(Win32Pipe, OnlyLocalPipeNamesReachTheSystem) {
    auto listener = Listen("Engine");
    // What CreateFileA would open as a file, a device or a remote pipe is no pipe of ours.
    const std::string refused[] = {"C:\\windows\\win.ini", "\\\\.\\NUL", "\\\\server\\pipe\\x", "\\\\.\\pipe\\",
                                   Name("Engine") + std::string(1, '\0') + "x", "x"};
    for (const std::string& name : refused) {
        EXPECT_EQ(OpenPipe(name, PipeAccess::Read), PipeHandle::None) << name;
        EXPECT_EQ(LastError(), kErrorFileNotFound) << name;
        EXPECT_FALSE(Call(name, Frame("GET_VERSION"), 50).ok) << name;
        EXPECT_EQ(LastError(), kErrorFileNotFound) << name;
        EXPECT_EQ(PipeListener::Listen(name), nullptr) << name;
        EXPECT_EQ(LastError(), kErrorFileNotFound) << name;
    }
    std::string upperCase = Name("Engine");
    upperCase.replace(4, 4, "PIPE");
    const PipeHandle client = OpenPipe(upperCase, PipeAccess::Read);
    EXPECT_NE(client, PipeHandle::None) << "the system's prefix knows no case";
    ClosePipe(client);
}

TEST_F(Win32Pipe, CallAnswersOrFailsWithTheCallersNumbers) {
    const struct {
        const char* what;
        Bytes reply;
        bool ok;
        uint32_t error;
        size_t bytesRead;
    } cases[] = {
        {"an answer", Frame("12345"), true, 0, 9},
        {"an answer that just fits", Frame(std::string(1020, 'r')), true, 0, 1024},
        {"an answer too large", Frame(std::string(1021, 'r')), false, kErrorMoreData, 1024},
        {"a hang-up", {}, false, kErrorBrokenPipe, 0},
    };
    for (const auto& c : cases) {
        auto listener = Listen("connector");
        Bytes request;
        std::thread server = AnswerOnce(*listener, c.reply, &request);
        const CallResult result = Call(Name("connector"), Frame("GET_VERSION"));
        server.join();
        EXPECT_EQ(request, Frame("GET_VERSION")) << c.what;
        EXPECT_EQ(result.ok, c.ok) << c.what;
        EXPECT_EQ(result.error, c.error) << c.what;
        EXPECT_EQ(result.reply.size(), c.bytesRead) << c.what;
        if (c.ok) EXPECT_EQ(result.reply, c.reply) << c.what;
    }
    EXPECT_FALSE(Call(Name("nobody"), Frame("GET_VERSION")).ok);
    EXPECT_EQ(LastError(), kErrorFileNotFound);
}

TEST_F(Win32Pipe, CallIsBoundedWhetherTheEngineIsSilentOrBusy) {
    auto silent = Listen("silent");
    std::thread server([&] {
        const PipeHandle end = silent->Accept(5000);
        uint8_t byte;
        uint32_t got;
        while (ReadPipe(end, &byte, 1, &got)) {
        }
        ClosePipe(end);
    });
    auto start = std::chrono::steady_clock::now();
    CallResult result = Call(Name("silent"), Frame("GET_MINORVERSION"), 200);
    double elapsed = MillisecondsSince(start);
    server.join();
    EXPECT_EQ(result.error, kErrorTimeout) << "connected, but no reply by the deadline";
    EXPECT_GE(elapsed, 190.0);
    EXPECT_LT(elapsed, 2000.0);

    auto busy = Listen("busy", 1);
    const Connection taken = Connect(*busy, "busy", PipeAccess::Write);
    const PipeHandle waiting = OpenPipe(Name("busy"), PipeAccess::Write);
    const PipeHandle refused = OpenPipe(Name("busy"), PipeAccess::Write);
    EXPECT_EQ(refused, PipeHandle::None);
    EXPECT_EQ(LastError(), kErrorPipeBusy) << "an open does not wait for a free instance";
    start = std::chrono::steady_clock::now();
    result = Call(Name("busy"), Frame("GET_VERSION"), 150);
    elapsed = MillisecondsSince(start);
    EXPECT_EQ(result.error, kErrorPipeBusy) << "no free instance by the deadline";
    EXPECT_GE(elapsed, 140.0);
    EXPECT_LT(elapsed, 2000.0);
    ClosePipe(waiting);
    (void)taken;
}

TEST_F(Win32Pipe, FramesTravelWholeBothWays) {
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

TEST_F(Win32Pipe, CancelReleasesABlockedCallAndEveryLaterOneThenCloseLeavesAStaleHandle) {
    const Bytes hugeFrame = Frame(std::string(16 << 20, 'w'));
    // A name each: a name lives on while any of its ends is open.
    const struct {
        const char* what;
        const char* name;
        PipeAccess access;
        std::function<bool(PipeHandle)> call;
    } cases[] = {
        {"a read", "blocked-read", PipeAccess::Read,
         [](PipeHandle pipe) {
             uint8_t buffer[16];
             uint32_t got = 0;
             return ReadPipe(pipe, buffer, sizeof(buffer), &got);
         }},
        {"a write the peer does not read", "blocked-write", PipeAccess::Write,
         [&hugeFrame](PipeHandle pipe) { return WritePipe(pipe, hugeFrame.data(), uint32_t(hugeFrame.size())); }},
    };
    for (const auto& c : cases) {
        auto listener = Listen(c.name);
        const Connection pipe = Connect(*listener, c.name, c.access);
        uint32_t error = 0;
        std::atomic<bool> calling{false};
        std::thread blocked([&] {
            calling = true;
            if (!c.call(pipe.client)) error = LastError();
        });
        while (!calling) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(CancelPipeIo(pipe.client)) << c.what;
        blocked.join();
        EXPECT_EQ(error, kErrorOperationAborted) << c.what;
        EXPECT_FALSE(c.call(pipe.client)) << c.what << ": after a cancel";
        EXPECT_EQ(LastError(), kErrorOperationAborted) << c.what;

        EXPECT_TRUE(ClosePipe(pipe.client)) << c.what;
        EXPECT_FALSE(c.call(pipe.client)) << c.what;
        EXPECT_EQ(LastError(), kErrorInvalidHandle) << c.what;
        EXPECT_FALSE(CancelPipeIo(pipe.client));
        EXPECT_EQ(LastError(), kErrorInvalidHandle) << c.what;
    }
}

TEST_F(Win32Pipe, PeerHangingUpEndsReadsAfterItsDataAndWrites) {
    auto listener = Listen("peer");
    const Connection in = Connect(*listener, "peer", PipeAccess::Read);
    const Connection out = Connect(*listener, "peer", PipeAccess::Write);
    ASSERT_TRUE(WritePipe(in.server, "abc", 3));
    ClosePipe(in.server);
    ClosePipe(out.server);

    uint8_t buffer[8];
    uint32_t got = 0;
    ASSERT_TRUE(ReadPipe(in.client, buffer, sizeof(buffer), &got)) << "error " << LastError();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "abc");
    EXPECT_FALSE(ReadPipe(in.client, buffer, sizeof(buffer), &got));
    EXPECT_EQ(LastError(), kErrorBrokenPipe);
    EXPECT_FALSE(WritePipe(out.client, "abc", 3));
    EXPECT_EQ(LastError(), kErrorBrokenPipe);
}

TEST_F(Win32Pipe, ReadsAfterTheServerDisconnectedReportTheSystemsNumber) {
    constexpr uint32_t kPipeNotConnected = 233;  // ERROR_PIPE_NOT_CONNECTED
    auto listener = Listen("disconnected");
    const Connection in = Connect(*listener, "disconnected", PipeAccess::Read);
    ASSERT_TRUE(DisconnectServedPipe(in.server)) << "error " << LastError();
    uint8_t buffer[8];
    uint32_t got = 0;
    EXPECT_FALSE(ReadPipe(in.client, buffer, sizeof(buffer), &got));
    EXPECT_EQ(LastError(), kPipeNotConnected) << "not the 109 of a peer that closed its end";
}

TEST_F(Win32Pipe, EachClientEndGoesOneWayOnly) {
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

TEST_F(Win32Pipe, ANameIsServedOnceAndGoneWithItsListener) {
    auto first = Listen("engine");
    EXPECT_EQ(first->Accept(30), PipeHandle::None);
    EXPECT_EQ(LastError(), kErrorTimeout);
    EXPECT_EQ(PipeListener::Listen(Name("engine")), nullptr);
    EXPECT_EQ(LastError(), kErrorAccessDenied);

    first.reset();
    EXPECT_EQ(OpenPipe(Name("engine"), PipeAccess::Read), PipeHandle::None);
    EXPECT_EQ(LastError(), kErrorFileNotFound);
    EXPECT_NE(Listen("engine"), nullptr) << "the name is free again";
}

// The system ends a connect call with the thread that made it: serving must
// not depend on which thread listened, accepts or lets go.
TEST_F(Win32Pipe, AnyThreadListensAcceptsAndStops) {
    std::unique_ptr<PipeListener> listener;
    std::thread([&] { listener = Listen("threads"); }).join();
    const PipeHandle first = OpenPipe(Name("threads"), PipeAccess::Read);
    ASSERT_NE(first, PipeHandle::None) << "error " << LastError();
    PipeHandle served = PipeHandle::None;
    std::thread([&] { served = listener->Accept(5000); }).join();
    ASSERT_NE(served, PipeHandle::None) << "error " << LastError();
    ASSERT_TRUE(WritePipe(served, "abc", 3));
    uint8_t buffer[3];
    EXPECT_TRUE(ReadExactly(first, buffer, sizeof(buffer)));

    // Connect calls outstanding from a thread that is still alive.
    std::atomic<bool> connecting{false};
    std::atomic<bool> release{false};
    std::thread accepting([&] {
        EXPECT_EQ(listener->Accept(10), PipeHandle::None);
        connecting = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!connecting) std::this_thread::yield();
    listener.reset();
    release = true;
    accepting.join();
    ClosePipe(first);
    ClosePipe(served);
}

TEST(Win32SessionId, OfThisProcessOrZeroOnFailure) {
    uint32_t session = 77;
    EXPECT_TRUE(SessionIdOfProcess(CurrentProcessId(), &session));
    uint32_t unknown = 77;
    EXPECT_FALSE(SessionIdOfProcess(0xFFFFFFF0u, &unknown));
    EXPECT_EQ(unknown, 0u) << "callers fall back to session 0 either way";
    EXPECT_NE(LastError(), 0u);
}
