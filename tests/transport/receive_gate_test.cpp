// The receive bound: frames count until their last copy goes, a full gate
// holds the reader back, and the application's slowness loses nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/transport/transport_fixture.h"
#include "transport/frame_writer.h"
#include "transport/receive_gate.h"

using namespace LyraTest;

namespace {

std::vector<unsigned char> FrameOfSize(size_t size) { return std::vector<unsigned char>(size, 'x'); }

// The frames "frame 0", "frame 1", ... in one write.
LyraSim::Bytes Flood(size_t frames) {
    LyraSim::Bytes flood;
    for (size_t index = 0; index < frames; ++index) {
        const LyraSim::Bytes frame = Lyra::BuildFrame(BytesOf("frame " + std::to_string(index)));
        flood.insert(flood.end(), frame.begin(), frame.end());
    }
    return flood;
}

TEST(ReceiveGate, AFrameCountsUntilItsLastCopyGoes) {
    const auto gate = Lyra::ReceiveGate::Create(100, 3);
    std::optional<Lyra::BinaryStream> first = gate->Admit(FrameOfSize(40));
    ASSERT_TRUE(first);
    // A second handle on the same admitted frame: the counts stay at 40 bytes and one message.
    std::optional<Lyra::BinaryStream> copy = *first;
    EXPECT_EQ(gate->PendingBytes(), 40u);
    EXPECT_EQ(gate->PendingMessages(), 1u);
    EXPECT_EQ(std::string(copy->buffer->begin(), copy->buffer->end()), std::string(40, 'x'));
    first.reset();
    EXPECT_EQ(gate->PendingMessages(), 1u) << "a copy still holds it";
    copy.reset();
    EXPECT_EQ(gate->PendingBytes(), 0u);
    EXPECT_EQ(gate->PendingMessages(), 0u);
}

TEST(ReceiveGate, AFullGateLetsTheNextFrameInOnceRoomIsGiven) {
    const auto gate = Lyra::ReceiveGate::Create(100, 2);
    std::optional<Lyra::BinaryStream> a = gate->Admit(FrameOfSize(10));
    std::optional<Lyra::BinaryStream> b = gate->Admit(FrameOfSize(10));
    std::optional<Lyra::BinaryStream> c;
    std::atomic<bool> admitted{false};
    std::thread reader([&] {
        c = gate->Admit(FrameOfSize(10));
        admitted = true;
    });
    while (!gate->HoldsReaderBack() && !admitted) std::this_thread::yield();
    EXPECT_FALSE(admitted) << "a frame beyond the message bound was let in";
    a.reset();
    reader.join();
    ASSERT_TRUE(c);
    EXPECT_EQ(gate->PendingMessages(), 2u);
}

TEST(ReceiveGate, AFrameLargerThanTheBoundIsLetInAlone) {
    const auto gate = Lyra::ReceiveGate::Create(100, 10);
    // Waiting for 1000 free bytes under a bound of 100 would never end, so an empty gate has to
    // take the frame.
    std::optional<Lyra::BinaryStream> large = gate->Admit(FrameOfSize(1000));
    ASSERT_TRUE(large);
    EXPECT_EQ(gate->PendingBytes(), 1000u);
}

// The byte bound, filled by a few large frames far below the message bound:
// the next frame holds the reader back, which goes on only once a quarter of
// the bound is free beside that frame.
TEST(ReceiveGate, FewLargeFramesFillTheByteBound) {
    constexpr size_t kFrames = 8;
    constexpr size_t kFrameSize = Lyra::kReceiveBoundBytes / kFrames;
    const auto gate = Lyra::ReceiveGate::Create();
    std::vector<std::optional<Lyra::BinaryStream>> held;
    for (size_t index = 0; index < kFrames; ++index) held.push_back(gate->Admit(FrameOfSize(kFrameSize)));
    EXPECT_EQ(gate->PendingBytes(), Lyra::kReceiveBoundBytes);
    std::optional<Lyra::BinaryStream> next;
    std::atomic<bool> admitted{false};
    std::thread reader([&] {
        next = gate->Admit(FrameOfSize(kFrameSize));
        admitted = true;
    });
    while (!gate->HoldsReaderBack() && !admitted) std::this_thread::yield();
    EXPECT_FALSE(admitted) << "a frame beyond the byte bound was let in";
    held[0].reset();
    held[1].reset();
    EXPECT_TRUE(gate->HoldsReaderBack()) << "went on before a quarter of the bound was free";
    held[2].reset();
    reader.join();
    EXPECT_TRUE(next);
    EXPECT_EQ(gate->PendingBytes(), 6 * kFrameSize);
    EXPECT_FALSE(gate->HoldsReaderBack());
}

TEST(ReceiveGate, ClosingReleasesAWaitingReaderWithNothing) {
    const auto gate = Lyra::ReceiveGate::Create(100, 1);
    std::optional<Lyra::BinaryStream> held = gate->Admit(FrameOfSize(10));
    std::optional<Lyra::BinaryStream> refused = Lyra::BinaryStream(std::make_shared<std::vector<unsigned char>>(1));
    std::thread reader([&] { refused = gate->Admit(FrameOfSize(10)); });
    gate->Close();
    reader.join();
    EXPECT_FALSE(refused);
    held.reset();
    EXPECT_EQ(gate->PendingMessages(), 0u);
}

// While a response is awaited the reader goes past the bound at once; the
// frames it takes in meanwhile still count, so once none is awaited it
// waits again until the application has caught up.
TEST(ReceiveGate, AnAwaitedResponseLetsTheReaderPastTheBound) {
    const auto gate = Lyra::ReceiveGate::Create(100, 4);
    std::vector<std::optional<Lyra::BinaryStream>> held;
    for (int frame = 0; frame < 4; ++frame) held.push_back(gate->Admit(FrameOfSize(10)));
    std::optional<Lyra::BinaryStream> waited;
    std::thread reader([&] { waited = gate->Admit(FrameOfSize(10)); });
    while (!gate->HoldsReaderBack()) std::this_thread::yield();
    gate->SetResponseAwaited(true);
    reader.join();
    ASSERT_TRUE(waited);
    held.push_back(std::move(waited));
    for (int frame = 0; frame < 3; ++frame) held.push_back(gate->Admit(FrameOfSize(10)));
    EXPECT_EQ(gate->PendingMessages(), 8u);

    gate->SetResponseAwaited(false);
    std::atomic<bool> admitted{false};
    reader = std::thread([&] {
        waited = gate->Admit(FrameOfSize(10));
        admitted = true;
    });
    while (!gate->HoldsReaderBack() && !admitted) std::this_thread::yield();
    // It goes on once a quarter of the bound is free again.
    while (held.size() > 3) {
        EXPECT_FALSE(admitted) << "let in with " << held.size() << " frames held";
        held.pop_back();
    }
    reader.join();
    EXPECT_TRUE(waited);
    EXPECT_EQ(gate->PendingMessages(), 4u);
}

// A response awaited before the connection is made: the connection reads
// on however much the application holds, and loses nothing.
TEST_F(TransportTest, AResponseAwaitedBeforeTheConnectionKeepsItsReaderGoing) {
    constexpr size_t kFrames = 2 * Lyra::kReceiveBoundMessages;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Lyra::BinaryStream> held;
    layer_->SetDataReceivedHandler([&](const Lyra::BinaryStream& frame) {
        std::lock_guard lock(mutex);
        held.push_back(frame);
        changed.notify_all();
    });
    layer_->SetResponseAwaited(true);
    const auto engine = Connect();
    ASSERT_TRUE(engine);
    const LyraSim::Bytes flood = Flood(kFrames);
    std::thread sender([&] { EXPECT_TRUE(engine->SendRaw(flood)); });
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(
            changed.wait_for(lock, std::chrono::milliseconds(kWaitMs * 4), [&] { return held.size() == kFrames; }));
        held.clear();
    }
    sender.join();
}

// An application that holds every frame it gets: the reader stops at the
// bound, so no more than the bound is ever held; once the application lets
// go, every frame still arrives, each exactly once.
TEST_F(TransportTest, ASlowApplicationHoldsTheReaderBackAndLosesNothing) {
    constexpr size_t kFrames = 3 * Lyra::kReceiveBoundMessages;
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = true;
    std::vector<Lyra::BinaryStream> held;
    size_t mostHeld = 0;
    std::set<std::string> seen;
    layer_->SetDataReceivedHandler([&](const Lyra::BinaryStream& frame) {
        std::lock_guard lock(mutex);
        seen.insert(TextOf(frame));
        if (holding) held.push_back(frame);
        mostHeld = std::max(mostHeld, held.size());
        changed.notify_all();
    });
    const auto engine = Connect();
    ASSERT_TRUE(engine);
    const LyraSim::Bytes flood = Flood(kFrames);
    std::thread sender([&] { EXPECT_TRUE(engine->SendRaw(flood)); });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::milliseconds(kWaitMs * 4),
                                     [&] { return held.size() == Lyra::kReceiveBoundMessages; }));
        holding = false;
        held.clear();
    }
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(
            changed.wait_for(lock, std::chrono::milliseconds(kWaitMs * 4), [&] { return seen.size() == kFrames; }));
        EXPECT_EQ(mostHeld, Lyra::kReceiveBoundMessages);
    }
    sender.join();
}

}  // namespace
