// Frames over the message pipes: how the reads are cut, large and oversized
// frames, what happens to frames already read, and concurrent senders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "environment/hand_off_tuning.h"
#include "platform/platform.h"
#include "tests/transport/transport_fixture.h"
#include "transport/frame_format.h"
#include "transport/frame_writer.h"
#include "transport/named_pipe.h"
#include "transport/named_pipe_connection.h"

#ifdef __linux__
#include <filesystem>
#include <fstream>
#endif
#ifdef _WIN32
#include "tests/platform/win32_disconnecting_pipe.h"
#endif

using namespace LyraTest;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

// Runs the library's message pipes against a simulated engine, in both directions. Incoming bytes
// are read, cut into frames and handed by publisher threads to a handler, which records them;
// outgoing streams go through the layer's Send and are inspected at the engine. Since several
// publishers work at once, tests compare the order of frames only where they wait for one frame
// before sending the next. The last tests cover the number and names of the threads, logging
// without an owner and, on Windows, a failing read.
LyraSim::Bytes FrameOf(const std::string& payload) { return Lyra::BuildFrame(BytesOf(payload)); }

// Joins the frames so that they can go out in a single SendRaw call, which puts several frame
// boundaries inside one write.
LyraSim::Bytes Concatenated(const std::vector<LyraSim::Bytes>& parts) {
    LyraSim::Bytes all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

TEST_F(TransportTest, FramesSplitAcrossWritesOrSharingOneAreDeliveredWhole) {
    const auto engine = Connect();
    ASSERT_TRUE(engine);
    const LyraSim::Bytes split = FrameOf("split across three writes");
    // The frame has 4 + 25 = 29 bytes, so the writes carry 10, 10 and 9; the minimum keeps the
    // last one from running past the end.
    for (size_t start = 0; start < split.size(); start += 10) {
        const auto end = split.begin() + static_cast<std::ptrdiff_t>(std::min(split.size(), start + 10));
        ASSERT_TRUE(engine->SendRaw(LyraSim::Bytes(split.begin() + static_cast<std::ptrdiff_t>(start), end)));
        // The pause gives the reader time to take each piece by itself, so that the frame really
        // has to be assembled from several reads.
        Lyra::Platform::SleepMilliseconds(20);
    }
    // Publishers run side by side: the frames of the next write could
    // overtake this one, so it is awaited before they are sent.
    ASSERT_TRUE(frames_.WaitForCount(1, kWaitMs));
    ASSERT_TRUE(engine->SendRaw(Concatenated({FrameOf("one"), FrameOf(""), FrameOf("three")})));
    ASSERT_TRUE(frames_.WaitForCount(4, kWaitMs));
    const auto frames = frames_.Values();
    EXPECT_EQ(frames.front(), "split across three writes");
    EXPECT_THAT(std::vector<std::string>(frames.begin() + 1, frames.end()), UnorderedElementsAre("one", "", "three"));
}

TEST_F(TransportTest, EightMebibyteFrameIsDeliveredWhole) {
    const auto engine = Connect();
    ASSERT_TRUE(engine);
    // A pattern whose period (251) divides no read size, built by doubling.
    std::string payload;
    for (int index = 0; index < 251; ++index) payload += static_cast<char>(index * 7 % 251);
    while (payload.size() < (8u << 20)) payload += payload;
    payload.resize(8u << 20);
    const LyraSim::Bytes frame = Lyra::BuildFrame(BytesOf(payload));
    // The write returns once the layer has read all but the pipe's last
    // buffer, however long that takes; the wait is then for that little.
    ASSERT_TRUE(engine->SendRaw(frame));
    ASSERT_TRUE(frames_.WaitForCount(1, kWaitMs));
    EXPECT_TRUE(frames_.Values().front() == payload);
}

TEST_F(TransportTest, OversizedFrameDropsTheConnectionAndReconnects) {
    const auto first = Connect();
    ASSERT_TRUE(first);
    const uint32_t announced = Lyra::kMaxFramePayloadSize + 1;
    LyraSim::Bytes header = FrameOf("before");
    for (uint32_t shift = 0; shift < 32; shift += 8) header.push_back(static_cast<uint8_t>(announced >> shift));
    header.resize(header.size() + 4096, 'x');
    ASSERT_TRUE(first->SendRaw(header));
    EXPECT_TRUE(first->WaitUntilClientClosed(kWaitMs));
    EXPECT_TRUE(engine_.WaitForConnection(1, kWaitMs));
    EXPECT_TRUE(frames_.WaitFor({"before"}, kWaitMs));
    EXPECT_TRUE(
        Logged(LY_LOGLEVEL_ERROR, "NamedPipe", "Received a frame larger than 16777216 bytes; closing the connection."));
}

TEST_F(TransportTest, FramesReadBeforeTheEngineClosesAreStillDelivered) {
    // Publishers may call the handler at the same time. The atomic exchange returns true to
    // exactly one of them, so one call sleeps and the others go on.
    std::atomic<bool> first{true};
    Recorder<std::string> delivered;
    layer_->SetDataReceivedHandler([&](const Lyra::BinaryStream& frame) {
        // Slow at first, so that frames wait in the queue when the pipe ends.
        if (first.exchange(false)) Lyra::Platform::SleepMilliseconds(100);
        delivered.Add(TextOf(frame));
    });
    const auto engine = Connect();
    ASSERT_TRUE(engine);
    constexpr size_t kFrames = 200;
    std::vector<LyraSim::Bytes> burst(kFrames, FrameOf("frame"));
    ASSERT_TRUE(engine->SendRaw(Concatenated(burst)));
    engine->Drop();
    EXPECT_TRUE(delivered.WaitForCount(kFrames, kWaitMs));
    // Looks for surplus as well as loss: a frame delivered twice by now would push the count above
    // 200.
    EXPECT_EQ(delivered.Values().size(), kFrames);
}

TEST_F(TransportTest, ConcurrentSendsNeverInterleaveFrames) {
    const auto engine = Connect();
    ASSERT_TRUE(engine);
    constexpr int kSenders = 8;
    constexpr int kFramesEach = 20;
    std::vector<std::thread> senders;
    for (int sender = 0; sender < kSenders; ++sender) {
        senders.emplace_back([&, sender] {
            for (int index = 0; index < kFramesEach; ++index) {
                Lyra::BinaryStream stream;
                // Letter and length together identify the frame: sender 3 with index 5 sends 65536
                // + 3000 + 5 = 68541 times 'D'. The step of 1000 is larger than the 20 indexes, so
                // the lengths of two senders never overlap.
                const std::string payload(65536 + sender * 1000 + index, static_cast<char>('A' + sender));
                stream.WriteBytes(payload.data(), static_cast<int32_t>(payload.size()));
                EXPECT_TRUE(layer_->Send(stream));
            }
        });
    }
    for (std::thread& sender : senders) sender.join();
    ASSERT_TRUE(engine->WaitForFrames(kSenders * kFramesEach, kWaitMs));
    for (const LyraSim::Bytes& frame : engine->ReceivedFrames()) {
        // front() on an empty vector is undefined, so this has to stop the test before the next
        // line.
        ASSERT_FALSE(frame.empty());
        const int sender = frame.front() - 'A';
        ASSERT_TRUE(sender >= 0 && sender < kSenders);
        // A single foreign byte means that the bytes of two senders were mixed within one frame.
        EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [&](uint8_t byte) { return byte == frame.front(); }));
        // Undoes the length formula: 68541 from 'D' gives index 5. A frame that is too short wraps
        // around to a huge unsigned value and fails the comparison below too.
        const size_t index = frame.size() - 65536 - static_cast<size_t>(sender) * 1000;
        EXPECT_LT(index, static_cast<size_t>(kFramesEach));
    }
}

TEST_F(TransportTest, SendWritesThePayloadAsOneFrame) {
    // No engine is connected yet and the stream is empty; Send reports this through its return
    // value.
    EXPECT_FALSE(layer_->Send(Lyra::BinaryStream()));
    const auto engine = Connect();
    ASSERT_TRUE(engine);
    Lyra::BinaryStream stream;
    stream.WriteString("hello");
    stream.position = 2;  // the whole buffer goes, whatever the position
    ASSERT_TRUE(layer_->Send(stream));
    ASSERT_TRUE(engine->WaitForFrames(1, kWaitMs));
    EXPECT_EQ(engine->ReceivedFrames().front(), *stream.buffer);
}

// Frames that come one at a time, each handled before the next is sent, go
// to the publisher that went to sleep last, which stays warm: nearly every
// one meets the same publisher. A publisher still starting when a frame
// comes may take it, and then the stream, so the test asks for most, not
// all. Without the tuning the one asleep longest is woken instead.
TEST_F(TransportTest, FramesThatComeOneAtATimeMostlyMeetOnePublisher) {
    Recorder<std::thread::id> publishers;
    layer_->SetDataReceivedHandler([&](const Lyra::BinaryStream&) { publishers.Add(std::this_thread::get_id()); });
    const auto engine = Connect();
    ASSERT_TRUE(engine);
    constexpr size_t kFrames = 40;
    for (size_t sent = 1; sent <= kFrames; ++sent) {
        ASSERT_TRUE(engine->SendRaw(FrameOf("one")));
        ASSERT_TRUE(publishers.WaitForCount(sent, kWaitMs));
    }
    std::map<std::thread::id, size_t> framesOf;
    for (const std::thread::id& publisher : publishers.Values()) ++framesOf[publisher];
    size_t most = 0;
    for (const auto& [publisher, frames] : framesOf) most = std::max(most, frames);
    if (Lyra::kTunedWarmPublisher) EXPECT_GE(most, kFrames * 3 / 4) << framesOf.size() << " publishers";
}

// The frames behind one that a handler holds up go to another publisher
// once more wait than the awake one would take soon; the held one still
// counts as awake, so it is not called again meanwhile.
TEST_F(TransportTest, FramesGoPastAPublisherThatItsHandlerHoldsUp) {
    if (Lyra::PublisherCountFor(std::thread::hardware_concurrency()) < 2) GTEST_SKIP() << "one publisher";
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool released = false;
    std::atomic<bool> first{true};
    layer_->SetDataReceivedHandler([&](const Lyra::BinaryStream& frame) {
        if (first.exchange(false)) {
            std::unique_lock lock(mutex);
            holding = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        }
        frames_.Add(TextOf(frame));
    });
    const auto engine = Connect();
    ASSERT_TRUE(engine);
    ASSERT_TRUE(engine->SendRaw(FrameOf("held")));
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding; });
    }
    const size_t behind = Lyra::kFramesPerAwakePublisher + 1;
    std::vector<LyraSim::Bytes> frames(behind, FrameOf("behind"));
    ASSERT_TRUE(engine->SendRaw(Concatenated(frames)));
    const bool passed = frames_.WaitForCount(behind, kWaitMs * 10);
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    ASSERT_TRUE(passed);
    ASSERT_TRUE(frames_.WaitForCount(behind + 1, kWaitMs));
    EXPECT_EQ(frames_.Values().back(), "held");
}

TEST(NamedPipe, OnePublisherPerHardwareThreadAndOneWhenTheCountIsUnknown) {
    // std::thread::hardware_concurrency() may return 0 when it cannot tell, and that must not
    // become a pool without threads.
    EXPECT_EQ(Lyra::PublisherCountFor(0), 1u);
    EXPECT_EQ(Lyra::PublisherCountFor(1), 1u);
    EXPECT_EQ(Lyra::PublisherCountFor(12), 12u);
}

#ifdef __linux__
namespace {

// Linux lists each thread of the process as a directory under /proc/self/task, with its name in
// "comm". A thread may end between the listing and the opening; its name then cannot be read and
// is left out.
std::vector<std::string> ThreadNames() {
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name)) names.push_back(name);
    }
    return names;
}

}  // namespace

TEST_F(TransportTest, LibraryThreadsCarryTheirNames) {
    ASSERT_TRUE(Connect());
    const unsigned publishers = Lyra::PublisherCountFor(std::thread::hardware_concurrency());
    // Linux keeps 15 bytes of a name.
    std::vector<std::string> expected = {"Connection Thre", "Connection Stat"};
    for (unsigned number = 1; number <= publishers; ++number) expected.push_back("Publisher " + std::to_string(number));
    const auto countsOf = [&expected](const std::vector<std::string>& names) {
        std::vector<long> counts;
        for (const std::string& name : expected) counts.push_back(std::count(names.begin(), names.end(), name));
        return counts;
    };
    // The publishers name themselves as they start, each in its own time; a
    // thread carries its creator's name until then.
    const std::vector<long> once(expected.size(), 1);
    std::vector<long> counts;
    for (uint32_t round = 0; round < kWaitMs / 10; ++round) {
        counts = countsOf(ThreadNames());
        if (counts == once) break;
        Lyra::Platform::SleepMilliseconds(10);
    }
    EXPECT_EQ(counts, once) << ::testing::PrintToString(expected);
}
#endif

TEST(NamedPipeConnection, WithoutAnOwnerLogsUnderItsBareName) {
    ScopedEnvironment environment;
    ASSERT_EQ(environment.result, LY_RESULT_OK);
    // A null owner must be enough both to construct the connection and to log from it. Close() is
    // called without any Open() before it and still writes its line.
    Lyra::NamedPipeConnection connection(nullptr, "Lyra_Unowned");
    connection.Close();
    EXPECT_TRUE(environment.log.Contains(LY_LOGLEVEL_INFO, "NamedPipeConnection", "Closing named pipe connection..."));
}

#ifdef _WIN32
// A read that fails otherwise than on a closed or cancelled pipe ends the
// reader, which says so with the system's number.
TEST_F(TransportTest, ReadFailureEndsTheReaderWithItsNumber) {
    // The process id keeps test processes that run side by side from sharing a pipe name.
    const std::string name =
        "\\\\.\\pipe\\lyra-test-" + std::to_string(Lyra::Platform::CurrentProcessId()) + "-read-failure";
    DisconnectingPipe server(name);
    ASSERT_TRUE(server.IsServed());
    Lyra::NamedPipe pipe(context_.get(), name, Lyra::Platform::PipeAccess::Read);
    ASSERT_TRUE(pipe.Open([](const Lyra::BinaryStream&) {}));
    // Comes after Open, so that the failure is met by a read and not by the opening.
    ASSERT_TRUE(server.Disconnect());
    // Runs the reader on the test's own thread, so once it returns, the log and the state of the
    // pipe can be checked without waiting.
    pipe.RunReader();
    EXPECT_TRUE(Logged(LY_LOGLEVEL_ERROR, "NamedPipe", "error reading data from pipe: 233"));
    EXPECT_FALSE(pipe.IsOpen());
}
#endif
