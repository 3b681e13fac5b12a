// What every backend's pipes must do, as platform.h and pipe_server.h say:
// the one-call exchange, pipe ends, cancel and close, and the serving side.
// The same cases run on Linux and, against Windows named pipes, under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/pipe_fixture.h"

using namespace Lyra::Platform;
using namespace LyraTest;

namespace {

using PipeContract = PipeTest;

// ---- the one-call exchange -------------------------------------------------

TEST_F(PipeContract, CallAnswersOrFailsWithTheCallersNumbers) {
    // Each reply is a 4-byte header plus its payload, measured against the 1024-byte buffer of
    // Call. "12345" gives 4 + 5 = 9 bytes, a payload of 1020 fills the buffer exactly, and 1021 is
    // one byte too many. Both oversized replies still report 1024 bytes read.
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
        {"an answer far too large", Frame(std::string(5000, 'r')), false, kErrorMoreData, 1024},
        {"a hang-up", {}, false, kErrorBrokenPipe, 0},
    };
    for (const auto& c : cases) {
        auto listener = Listen("connector");
        Bytes request;
        std::vector<Bytes> pieces;
        // The hang-up case has an empty reply, so no piece is added and the server closes after
        // taking the request, without writing.
        if (!c.reply.empty()) pieces.push_back(c.reply);
        std::thread server = AnswerOnce(*listener, pieces, &request);
        const CallResult result = Call(Name("connector"), Frame("GET_VERSION"));
        // The server thread fills `request`, so it has to be joined before the comparison below.
        server.join();
        EXPECT_EQ(request, Frame("GET_VERSION")) << c.what;
        EXPECT_EQ(result.ok, c.ok) << c.what;
        EXPECT_EQ(result.error, c.error) << c.what;
        EXPECT_EQ(result.bytesRead, c.bytesRead) << c.what << ": a reply too large fills the buffer";
        if (c.ok) EXPECT_EQ(result.reply, c.reply) << c.what;
    }
}

TEST_F(PipeContract, NobodyServingIsNotFound) {
    for (const std::string name : {Name("missing"), std::string("x")}) ExpectNotFound(name);
}

// The server keeps its end open and reads on without ever answering. The call therefore fails by
// its deadline and not by a hang-up, which would give kErrorBrokenPipe.
TEST_F(PipeContract, CallWithoutReplyTimesOutAtTheDeadline) {
    auto listener = Listen("silent");
    std::thread server([&] {
        const PipeHandle end = listener->Accept(5000);
        uint8_t byte;
        uint32_t got;
        // Ends when the client's side is gone and the read fails, which lets the join below
        // return.
        while (ReadPipe(end, &byte, 1, &got)) {
        }
        ClosePipe(end);
    });
    const auto start = std::chrono::steady_clock::now();
    const CallResult result = Call(Name("silent"), Frame("GET_MINORVERSION"), 200);
    const double elapsed = MillisecondsSince(start);
    server.join();

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, kErrorTimeout) << "connected, but no reply by the deadline";
    EXPECT_GE(elapsed, 190.0);
    EXPECT_LT(elapsed, 2000.0);
}

TEST_F(PipeContract, AFullBacklogIsBusy) {
    auto listener = Listen("busy", 1);
    std::vector<PipeHandle> waiting;
    PipeHandle next;
    // The size is tested first, so a backend that never refuses stops after 64 opens. In that case
    // `next` still holds the last good handle and the assertion below fails; only a refused open
    // leaves None in it.
    while (waiting.size() < 64 && (next = OpenPipe(Name("busy"), PipeAccess::Write)) != PipeHandle::None) {
        waiting.push_back(next);
    }
    ASSERT_EQ(next, PipeHandle::None) << "the backlog never filled";
    EXPECT_EQ(LastError(), kErrorPipeBusy) << "an open does not wait for a free instance";

    const auto start = std::chrono::steady_clock::now();
    // The ends in `waiting` are still open here, so no instance comes free during the 150 ms.
    const CallResult result = Call(Name("busy"), Frame("GET_VERSION"), 150);
    const double elapsed = MillisecondsSince(start);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, kErrorPipeBusy);
    EXPECT_GE(elapsed, 140.0) << "a call waits for a free instance until its deadline";
    EXPECT_LT(elapsed, 2000.0);
    for (const PipeHandle pipe : waiting) ClosePipe(pipe);
}

// ---- pipe ends -------------------------------------------------------------

TEST_F(PipeContract, FramesTravelWholeBothWays) {
    auto listener = Listen("data");
    const Connection out = Connect(*listener, "data", PipeAccess::Write);
    const Connection in = Connect(*listener, "data", PipeAccess::Read);
    const std::vector<Bytes> frames = {Frame(""), Frame("one"), Frame(std::string(3 << 20, 'b'))};

    // Writing needs a thread of its own: the 3 MiB frame does not fit in a pipe's buffer, so its
    // write blocks until the other side reads. The reads below follow the writer's order, first
    // everything on `out`, then everything on `in`; the other way round, both sides could wait for
    // each other.
    std::thread writer([&] {
        for (const Bytes& frame : frames) EXPECT_TRUE(WritePipe(out.client, frame.data(), uint32_t(frame.size())));
        for (const Bytes& frame : frames) EXPECT_TRUE(WritePipe(in.server, frame.data(), uint32_t(frame.size())));
    });
    for (const Bytes& frame : frames) EXPECT_TRUE(ReadFrame(out.server) == frame);
    for (const Bytes& frame : frames) EXPECT_TRUE(ReadFrame(in.client) == frame);
    writer.join();
}

TEST_F(PipeContract, ConcurrentWritersNeverInterleaveFrames) {
    auto listener = Listen("shared");
    const Connection pipe = Connect(*listener, "shared", PipeAccess::Write);
    constexpr int kFramesEach = 16;
    constexpr long kPayloadSize = 256 << 10;
    std::vector<std::thread> writers;
    // Each writer fills its payload with one letter of its own, so a frame holding two different
    // letters proves that writes were mixed.
    for (const char fill : {'x', 'y', 'z'}) {
        writers.emplace_back([&, fill] {
            const Bytes frame = Frame(std::string(kPayloadSize, fill));
            // The result is not checked, because the cancel after an early stop of the reader
            // makes pending writes fail.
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
        // A header announcing more than kPayloadSize yields just its 4 bytes, which fails the size
        // check. The loop then stops, since the start of the next frame can no longer be found.
        const Bytes frame = ReadFrame(pipe.server, kPayloadSize);
        if (frame.size() != 4u + kPayloadSize) {
            ADD_FAILURE() << "frame " << i << " announces " << frame.size() - 4 << " bytes";
            break;
        }
        // The payload starts after the 4-byte header, so frame[4] is its first letter, and all
        // 262144 bytes must equal it.
        if (std::count(frame.begin() + 4, frame.end(), frame[4]) != kPayloadSize) ++mixed;
    }
    // Has to come before the join: after an early break the writers may be blocked with nobody
    // reading, and `closer` waits for them before it makes its own cancel.
    CancelPipeIo(pipe.client);
    closer.join();
    EXPECT_EQ(mixed, 0);
}

// A frame in two pieces, its header and then a payload larger than any
// socket buffer or none, arrives as the same frame written whole would.
TEST_F(PipeContract, AFrameWrittenInTwoPiecesArrivesWhole) {
    auto listener = Listen("pieces");
    const Connection pipe = Connect(*listener, "pieces", PipeAccess::Write);
    const std::vector<Bytes> frames = {Frame(std::string(3 << 20, 'p')), Frame("")};
    std::thread writer([&] {
        for (const Bytes& frame : frames) {
            // For the empty frame the second piece has length 0. The same frame follows in one
            // piece, so a byte lost or added here would also shift the next frame.
            EXPECT_TRUE(WritePipe(pipe.client, frame.data(), 4, frame.data() + 4, uint32_t(frame.size() - 4)));
            EXPECT_TRUE(WritePipe(pipe.client, frame.data(), uint32_t(frame.size())));
        }
    });
    for (const Bytes& frame : frames) {
        EXPECT_TRUE(ReadFrame(pipe.server) == frame);
        EXPECT_TRUE(ReadFrame(pipe.server) == frame);
    }
    writer.join();
}

// Each call of an end, blocked where the peer gives it nothing to do.
struct BlockingCall {
    const char* what;
    const char* name;  // A name each: on Windows a name lives on while any of its ends is open.
    PipeAccess access;
    std::function<bool(PipeHandle)> call;
};

std::vector<BlockingCall> BlockingCalls() {
    // Static because the write lambda uses it without a capture and runs after this function has
    // returned. At 16 MiB it is meant to exceed what a pipe buffers, so the write blocks while the
    // peer reads nothing.
    static const Bytes hugeFrame = Frame(std::string(16 << 20, 'w'));
    return {
        {"a read", "blocked-read", PipeAccess::Read,
         [](PipeHandle pipe) {
             uint8_t buffer[16];
             uint32_t got = 0;
             return ReadPipe(pipe, buffer, sizeof(buffer), &got);
         }},
        {"a write the peer does not read", "blocked-write", PipeAccess::Write,
         [](PipeHandle pipe) { return WritePipe(pipe, hugeFrame.data(), uint32_t(hugeFrame.size())); }},
    };
}

TEST_F(PipeContract, CancelReleasesABlockedCallThenCloseLeavesAStaleHandle) {
    for (const BlockingCall& c : BlockingCalls()) {
        auto listener = Listen(c.name);
        const Connection pipe = Connect(*listener, c.name, c.access);
        uint32_t error = 0;
        std::atomic<bool> calling{false};
        std::thread blocked([&] {
            calling = true;
            // The error is fetched on the thread that made the call, directly after it fails. The
            // test reads the plain variable only after the join.
            if (!c.call(pipe.client)) error = LastError();
        });
        while (!calling) std::this_thread::yield();
        // The flag is set just before the call, not inside it, so the pause gives the thread time
        // to enter the call and block.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(CancelPipeIo(pipe.client)) << c.what;
        EXPECT_TRUE(ClosePipe(pipe.client)) << c.what << ": closing while the call may still be inside is safe";
        blocked.join();
        EXPECT_EQ(error, kErrorOperationAborted) << c.what;

        // The handle is closed now, so the same call reports an invalid handle, no longer the
        // aborted operation.
        EXPECT_FALSE(c.call(pipe.client)) << c.what;
        EXPECT_EQ(LastError(), kErrorInvalidHandle) << c.what;
        uint8_t byte;
        // Starts at 7 so that the 0 expected below shows that a failing read also writes the
        // count.
        uint32_t got = 7;
        EXPECT_FALSE(ReadPipe(pipe.client, &byte, 1, &got));
        EXPECT_EQ(got, 0u) << c.what;
        EXPECT_FALSE(CancelPipeIo(pipe.client));
        EXPECT_EQ(LastError(), kErrorInvalidHandle) << c.what;
        EXPECT_FALSE(ClosePipe(pipe.client));
        EXPECT_EQ(LastError(), kErrorInvalidHandle) << c.what;
    }
}

TEST_F(PipeContract, AfterACancelEveryCallFails) {
    for (const BlockingCall& c : BlockingCalls()) {
        auto listener = Listen(c.name);
        const Connection pipe = Connect(*listener, c.name, c.access);
        // No call is in progress here, so the cancel has to stay in force for later ones. The
        // second attempt shows that the first failure does not use it up. The handle is still
        // open, hence kErrorOperationAborted and not kErrorInvalidHandle.
        ASSERT_TRUE(CancelPipeIo(pipe.client)) << c.what;
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_FALSE(c.call(pipe.client)) << c.what;
            EXPECT_EQ(LastError(), kErrorOperationAborted) << c.what;
        }
    }
}

TEST_F(PipeContract, PeerHangingUpEndsReadsAfterItsDataAndWrites) {
#ifdef SIGPIPE
    // A write to a peer that is gone must fail, never raise the signal.
    std::signal(SIGPIPE, SIG_DFL);
#endif
    auto listener = Listen("peer");
    const Connection in = Connect(*listener, "peer", PipeAccess::Read);
    const Connection out = Connect(*listener, "peer", PipeAccess::Write);
    // Written before the hang-up, so these 3 bytes must still reach the client. The first read
    // returns them although the buffer has room for 8, and only the second read meets the end.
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

// The access passed to Connect is the client's direction. The refused read returns at once with an
// error, although the server has sent nothing it could wait for.
TEST_F(PipeContract, EachClientEndGoesOneWayOnly) {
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

TEST_F(PipeContract, AcceptWaitsUntilItsTimeOutAndTheNameGoesWithTheListener) {
    auto listener = Listen("engine");
    EXPECT_EQ(listener->Accept(30), PipeHandle::None);
    EXPECT_EQ(LastError(), kErrorTimeout);

    // Destroying the listener withdraws the name, so an open finds nothing, where a full backlog
    // would report kErrorPipeBusy.
    listener.reset();
    EXPECT_EQ(OpenPipe(Name("engine"), PipeAccess::Read), PipeHandle::None);
    EXPECT_EQ(LastError(), kErrorFileNotFound);
}

}  // namespace
