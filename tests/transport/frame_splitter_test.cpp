// Cutting received bytes into frame payloads, however the reads fall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transport/frame_format.h"
#include "transport/frame_splitter.h"
#include "transport/frame_writer.h"

namespace {

using Lyra::FramePayload;
using Lyra::FrameSplitter;
using Bytes = std::vector<uint8_t>;

Bytes Payload(const std::string& text) { return Bytes(text.begin(), text.end()); }

// An empty payload still adds its four header bytes, so {"ab", {}} becomes 6 + 4 = 10 bytes.
Bytes Concatenated(const std::vector<Bytes>& payloads) {
    Bytes stream;
    for (const Bytes& payload : payloads) {
        const Bytes frame = Lyra::BuildFrame(payload);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

// A header alone, least significant byte first, for announcements whose payload is missing,
// unfinished or too large to build. 0x80000000 gives 0, 0, 0, 0x80.
Bytes Header(uint32_t length) {
    return {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
}

// Feeds `stream` in reads of the given sizes (the last read takes the rest)
// and returns the payloads seen after each read.
std::vector<std::vector<FramePayload>> FeedInReads(FrameSplitter& splitter, const Bytes& stream,
                                                   const std::vector<size_t>& reads) {
    // One entry per Feed call, empty when that read completed nothing, so reads.size() + 1 entries
    // come back. The sizes must not add up to more than the stream, or the size of the last read
    // would wrap below zero.
    std::vector<std::vector<FramePayload>> seen;
    size_t offset = 0;
    for (size_t i = 0; i <= reads.size(); ++i) {
        const size_t size = i < reads.size() ? reads[i] : stream.size() - offset;
        std::vector<FramePayload> frames;
        EXPECT_EQ(splitter.Feed(std::span(stream).subspan(offset, size), frames), FrameSplitter::Result::Ok);
        seen.push_back(std::move(frames));
        offset += size;
    }
    return seen;
}

TEST(FrameSplitter, FramesAreDeliveredOnceTheirLastByteArrives) {
    const Bytes hello = Payload("hello");
    // 26 bytes: "ab" takes 0 to 5, the empty frame's header 6 to 9, "hello" 10 to 18 and "xyz" 19
    // to 25. The read sizes below are cut against these offsets.
    const Bytes stream = Concatenated({Payload("ab"), {}, hello, Payload("xyz")});
    const struct {
        const char* what;
        std::vector<size_t> reads;
        // Counts per read, not running totals, with one entry more than `reads` for the final
        // read. With {6, 5} the first read completes "ab", the second brings the empty frame's
        // header and the one byte that releases it, and the remaining 15 bytes complete two: {1,
        // 1, 2}.
        std::vector<size_t> framesAfterEachRead;
    } cases[] = {
        {"all in one read", {}, {4}},
        {"a split header", {2}, {0, 4}},
        {"a split payload", {4 + 1}, {0, 4}},
        {"two frames and half a third", {4 + 2 + 4 + 4 + 3}, {2, 2}},
        {"the empty frame on its own", {6, 4}, {1, 0, 3}},
        {"the empty frame and one more byte", {6, 5}, {1, 1, 2}},
        {"empty reads", {0, 6, 0}, {0, 1, 0, 3}},
    };
    for (const auto& c : cases) {
        FrameSplitter splitter;
        const auto seen = FeedInReads(splitter, stream, c.reads);
        std::vector<FramePayload> all;
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].size(), c.framesAfterEachRead[i]) << c.what << ", read " << i;
            all.insert(all.end(), seen[i].begin(), seen[i].end());
        }
        EXPECT_EQ(all, (std::vector<FramePayload>{Payload("ab"), {}, hello, Payload("xyz")})) << c.what;
        EXPECT_EQ(splitter.PendingSize(), 0u) << c.what;
    }
}

// A header announcing zero does not complete a frame by itself: its four bytes stay pending until
// another byte comes, here the first of the next header.
TEST(FrameSplitter, AnEmptyFrameAtTheEndWaitsForTheNextByte) {
    FrameSplitter splitter;
    std::vector<FramePayload> frames;
    ASSERT_EQ(splitter.Feed(Header(0), frames), FrameSplitter::Result::Ok);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(splitter.PendingSize(), 4u);
    ASSERT_EQ(splitter.Feed(Concatenated({Payload("next")}), frames), FrameSplitter::Result::Ok);
    EXPECT_EQ(frames, (std::vector<FramePayload>{{}, Payload("next")}));
    EXPECT_EQ(splitter.PendingSize(), 0u);
}

TEST(FrameSplitter, KeepsTheUnfinishedFrameForTheNextRead) {
    FrameSplitter splitter;
    std::vector<FramePayload> frames;
    // The pending size counts the header too: 4 + 6 = 10 bytes held, with 4 payload bytes still to
    // come. The next read is bare payload, so it completes the frame only if the announced length
    // was kept.
    Bytes partial = Header(10);
    partial.insert(partial.end(), 6, 'p');
    ASSERT_EQ(splitter.Feed(partial, frames), FrameSplitter::Result::Ok);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(splitter.PendingSize(), 10u);
    ASSERT_EQ(splitter.Feed(Payload("pppp"), frames), FrameSplitter::Result::Ok);
    EXPECT_EQ(frames, std::vector<FramePayload>{Bytes(10, 'p')});
    EXPECT_EQ(splitter.PendingSize(), 0u);
}

TEST(FrameSplitter, ByteByByteFeedingStaysLinear) {
    // Re-copying what is held on every read would take hours here.
    Bytes big(1 << 20);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
    const std::vector<Bytes> payloads = {Payload("first"), big, {}, Payload("last")};
    const Bytes stream = Concatenated(payloads);

    FrameSplitter splitter;
    std::vector<FramePayload> frames;
    for (const uint8_t byte : stream) ASSERT_EQ(splitter.Feed({&byte, 1}, frames), FrameSplitter::Result::Ok);
    EXPECT_TRUE(frames == payloads);
}

TEST(FrameSplitter, AnEightMebibyteFrameAcrossPipeSizedReads) {
    Bytes big(8 << 20);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i ^ (i >> 13));
    const Bytes stream = Concatenated({big, Payload("next")});

    FrameSplitter splitter;
    std::vector<FramePayload> frames;
    // The 8388620 bytes take 128 full reads and a last one of 140, which holds the final 132 bytes
    // of the large frame and the whole 8-byte frame behind it.
    for (size_t offset = 0; offset < stream.size(); offset += 65535) {
        const size_t size = std::min<size_t>(65535, stream.size() - offset);
        ASSERT_EQ(splitter.Feed(std::span(stream).subspan(offset, size), frames), FrameSplitter::Result::Ok);
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0] == big);
    EXPECT_EQ(frames[1], Payload("next"));
}

TEST(FrameSplitter, AnnouncementAboveTheLimitFailsForGood) {
    // One past the limit, then values that signed or wrapping arithmetic would let through:
    // 0x80000000 is negative as a 32-bit int, and 0xFFFFFFFF plus the 4 header bytes wraps to 3.
    for (const uint32_t length : {Lyra::kMaxFramePayloadSize + 1, 0x8000'0000u, 0xFFFF'FFFFu}) {
        FrameSplitter splitter;
        std::vector<FramePayload> frames;
        Bytes stream = Concatenated({Payload("before")});
        const Bytes header = Header(length);
        stream.insert(stream.end(), header.begin(), header.end());
        stream.insert(stream.end(), 100, 'x');

        EXPECT_EQ(splitter.Feed(stream, frames), FrameSplitter::Result::FrameTooLarge) << length;
        EXPECT_EQ(frames, std::vector<FramePayload>{Payload("before")}) << "what came first is kept";
        EXPECT_EQ(splitter.PendingSize(), 0u) << "nothing is buffered for it";
        EXPECT_EQ(splitter.Feed(Concatenated({Payload("after")}), frames), FrameSplitter::Result::FrameTooLarge);
        EXPECT_EQ(frames.size(), 1u) << "the stream cannot be trusted after it";
    }
}

TEST(FrameSplitter, AnnouncementAboveTheLimitInALaterReadOfTheHeader) {
    FrameSplitter splitter;
    std::vector<FramePayload> frames;
    const Bytes header = Header(Lyra::kMaxFramePayloadSize + 1);
    // One past the limit is 0x01000001, sent as 1, 0, 0, 1. Three bytes leave the length
    // undecided, so the result is still Ok; the fourth settles it, and the three held bytes are
    // dropped.
    ASSERT_EQ(splitter.Feed(std::span(header).first(3), frames), FrameSplitter::Result::Ok);
    EXPECT_EQ(splitter.Feed(std::span(header).last(1), frames), FrameSplitter::Result::FrameTooLarge);
    EXPECT_EQ(splitter.PendingSize(), 0u);
}

// The limit itself is allowed, so the check has to be "greater than": the header is held and the
// payload awaited.
TEST(FrameSplitter, AnnouncementAtTheLimitIsAwaited) {
    FrameSplitter splitter;
    std::vector<FramePayload> frames;
    EXPECT_EQ(splitter.Feed(Header(Lyra::kMaxFramePayloadSize), frames), FrameSplitter::Result::Ok);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(splitter.PendingSize(), 4u);
}

}  // namespace
