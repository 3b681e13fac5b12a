// The byte stream's primitive writes and reads: little-endian numbers,
// length-prefixed strings and blobs, and reads that stop at the end.
#include "objects/binary_stream.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "environment/memory_policy.h"
#include "tests/wire/wire_bytes.h"

namespace {

using Lyra::BinaryStream;
using Lyra::KeptStreamBuffer;
using LyraTest::Bytes;
using LyraTest::WireBytes;
using LyraTest::Written;

// A new stream already owns a buffer, so a caller can look into it before the first write. The
// capacity is compared with at least, not equal, because a vector may reserve more than it is
// asked for.
TEST(BinaryStreamTest, NewStreamIsEmptyAndReservesItsInitialCapacity) {
    const BinaryStream stream;
    EXPECT_EQ(stream.position, 0);
    EXPECT_TRUE(stream.buffer->empty());
    EXPECT_GE(stream.buffer->capacity(), static_cast<size_t>(Lyra::LY_STREAM_INITIAL_CAPACITY));
}

TEST(BinaryStreamTest, WritesNumbersStringsAndBlobsLittleEndian) {
    BinaryStream stream;
    stream.WriteUInt32(0x01020304);
    // The value becomes 0xFFFFFFFF, the same four bytes that I32(-1) puts into the expected bytes
    // below.
    stream.WriteUInt32(static_cast<uint32_t>(-1));
    // As a double, 1.5 is 0x3FF8000000000000, so little-endian order gives six zero bytes, then F8
    // and 3F.
    stream.WriteDouble(1.5);
    stream.WriteString(std::string("ab"));
    stream.WriteString("");
    stream.WriteString("xyz");
    stream.WriteBlob(std::make_shared<Bytes>(Bytes{0, 255}));
    // A null blob is still written, as a length of zero, so a reader finds four bytes here and
    // stays in step.
    stream.WriteBlob(nullptr);
    EXPECT_EQ(stream.position, static_cast<int32_t>(stream.buffer->size()));
    const Bytes expected = WireBytes()
                               .Raw("\x04\x03\x02\x01")
                               .I32(-1)
                               .Raw(std::string("\0\0\0\0\0\0\xF8\x3F", 8))
                               .Str("ab")
                               .Str("")
                               .Str("xyz")
                               .U32(2)
                               .Raw(std::string("\0\xFF", 2))
                               .U32(0)
                               .Get();
    EXPECT_EQ(Written(stream), expected);
}

TEST(BinaryStreamTest, ReadsBackWhatWasWritten) {
    BinaryStream stream;
    stream.WriteUInt32(0xDEADBEEF);
    stream.WriteDouble(-0.25);
    stream.WriteString("text");
    stream.WriteBlob(std::make_shared<Bytes>(Bytes{1, 2, 3}));
    // The copy has its own position but not its own bytes. After the writes the position stands at
    // the end, so it must be set back to 0 before anything can be read.
    BinaryStream reader = stream;
    reader.position = 0;
    EXPECT_EQ(reader.ReadUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(reader.ReadDouble(), -0.25);
    EXPECT_EQ(reader.ReadString(), "text");
    EXPECT_EQ(*reader.ReadBlob(), (Bytes{1, 2, 3}));
    EXPECT_EQ(reader.Remaining(), 0);
    EXPECT_EQ(reader.buffer, stream.buffer) << "copies share the buffer";
}

TEST(BinaryStreamTest, WritingBeforeTheEndCutsTheBuffer) {
    BinaryStream stream;
    stream.WriteString("long text");
    // The string took 4 + 9 = 13 bytes. Writing four bytes from position 2 ends at 6, and the
    // seven old bytes beyond that are dropped rather than left as a tail.
    stream.position = 2;
    stream.WriteUInt32(0x07070707);
    EXPECT_EQ(stream.buffer->size(), 6u);
    EXPECT_EQ(stream.position, 6);
}

TEST(BinaryStreamTest, ShortReadsTakeWhatRemains) {
    // A string that declares 10 bytes with 3 present yields those 3.
    BinaryStream text = WireBytes().U32(10).Raw("abc").Stream();
    EXPECT_EQ(text.ReadString(), "abc");
    // Four length bytes and the three present make 7, the end of the buffer, not the 14 that the
    // declared length would give.
    EXPECT_EQ(text.position, 7);

    // A blob gets its declared size, zero beyond the bytes present.
    BinaryStream blob = WireBytes().U32(4).Raw("\x09\x08").Stream();
    EXPECT_EQ(*blob.ReadBlob(), (Bytes{9, 8, 0, 0}));
    EXPECT_EQ(blob.position, 6);

    // Numbers read the bytes that remain, the rest as zero; the position
    // never passes the end.
    BinaryStream number = WireBytes().Raw("\x05\x01").Stream();
    // The bytes 05 01 are the low half of the number and the missing high half counts as zero,
    // which gives 0x00000105.
    EXPECT_EQ(number.ReadUInt32(), 0x0105u);
    EXPECT_EQ(number.position, 2);
    EXPECT_EQ(number.ReadUInt32(), 0u);
    EXPECT_EQ(number.ReadDouble(), 0.0);
    EXPECT_EQ(number.ReadString(), "");
    EXPECT_EQ(number.position, 2);
}

TEST(BinaryStreamTest, APositionOutsideTheBufferLeavesNothingToRead) {
    BinaryStream stream = WireBytes().U32(1).Stream();
    stream.position = -3;
    // A plain size minus position would give 4 + 3 = 7 here, and reading would start ahead of the
    // buffer.
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_EQ(stream.ReadUInt32(), 0u);
    // Only reads tolerate a position outside the buffer; a write there throws.
    EXPECT_THROW(stream.WriteUInt32(1), std::length_error);
    stream.position = 9;
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_EQ(stream.ReadString(), "");
}

// The buffer comes back empty for the next stream, only when nothing else
// holds it: a connection may keep the stream it was given.
TEST(KeptStreamBufferTest, TheNextStreamReusesTheBufferNothingElseHolds) {
    KeptStreamBuffer kept;
    BinaryStream first = kept.Take(100);
    first.WriteString("first");
    // The address of the bytes is remembered so that reuse can be told from a new buffer of the
    // same size.
    const unsigned char* bytes = first.buffer->data();
    // The variable first is still in scope when the buffer is handed out again, so the stream
    // passed to Keep does not count as another holder.
    kept.Keep(first);
    BinaryStream second = kept.Take(50);
    EXPECT_EQ(second.buffer->data(), bytes);
    EXPECT_TRUE(second.buffer->empty());
    EXPECT_EQ(second.position, 0);
    EXPECT_GE(second.buffer->capacity(), 100u);

    second.WriteString("held");
    // This copy shares the buffer, so handing it out again, emptied, would wipe the bytes that
    // held still needs.
    const BinaryStream held = second;
    kept.Keep(second);
    BinaryStream third = kept.Take(10);
    EXPECT_NE(third.buffer, held.buffer);
    EXPECT_EQ(Written(held), WireBytes().Str("held").Get());
}

TEST(KeptStreamBufferTest, TheLargerOfTwoIsKeptAndNoneLargerThanThePolicy) {
    KeptStreamBuffer kept;
    BinaryStream small = kept.Take(100);
    BinaryStream large = kept.Take(5000);
    const auto* largeBytes = large.buffer.get();
    // The larger one goes in first, so keeping merely the latest buffer would fail the check
    // below.
    kept.Keep(large);
    kept.Keep(small);
    EXPECT_EQ(kept.Take(1).buffer.get(), largeBytes);

    // One more than the policy allows is the smallest request whose buffer must not be kept.
    BinaryStream huge = kept.Take(Lyra::kLargestKeptStream + 1);
    const auto* hugeBytes = huge.buffer.get();
    kept.Keep(huge);
    EXPECT_NE(kept.Take(1).buffer.get(), hugeBytes);
}

// Threads that write at once each write into a buffer of their own.
TEST(KeptStreamBufferTest, ThreadsTakingAtOnceNeverShareABuffer) {
    KeptStreamBuffer kept;
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t) {
        threads.emplace_back([&kept, t] {
            for (uint32_t i = 0; i < 500; ++i) {
                BinaryStream stream = kept.Take(64);
                stream.WriteUInt32(t);
                stream.WriteUInt32(i);
                // Yielding between the writes and the reads gives another thread the chance to
                // write into this buffer, if it were shared. The numbers t and i would then come
                // back changed, or bytes would be left over.
                std::this_thread::yield();
                BinaryStream reading(stream.buffer);
                EXPECT_EQ(reading.ReadUInt32(), t);
                EXPECT_EQ(reading.ReadUInt32(), i);
                EXPECT_EQ(reading.Remaining(), 0);
                kept.Keep(stream);
            }
        });
    }
    // The threads use kept by reference, so they must end before it goes; destroying a thread that
    // was not joined would also end the program.
    for (std::thread& thread : threads) thread.join();
}

}  // namespace
