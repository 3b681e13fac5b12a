/*
 * Encodes numbers, strings and blobs into a shared byte vector and decodes them again, with one
 * cursor, position, that reads and writes both advance. Strings and blobs travel as a 32-bit
 * length followed by their bytes, with no terminator. Writes that do not simply append end up in
 * OverwriteBytes, and reads that may run short stop at the end of the data. KeptStreamBuffer
 * passes one vector from a finished stream to a later one under a spin lock, so that its capacity
 * is reused.
 */
#include "objects/binary_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "environment/memory_policy.h"

namespace Lyra {
namespace {

template <class Word>
void EncodeLittleEndian(Word value, unsigned char* bytes) noexcept {
    // Shifting works on the value, not on its memory layout: 0x01020304 gives 04 03 02 01 on any
    // host.
    for (size_t i = 0; i < sizeof(Word); ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

template <class Word>
Word DecodeLittleEndian(const unsigned char* bytes) noexcept {
    Word value = 0;
    // The cast must come before the shift: an unsigned char would be promoted to int, too narrow
    // for the upper bytes of a 64-bit word.
    for (size_t i = 0; i < sizeof(Word); ++i) value |= static_cast<Word>(bytes[i]) << (8 * i);
    return value;
}

int32_t CheckedLength(size_t length) {
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw std::length_error("BinaryStream: a string or blob does not fit in a stream");
    }
    return static_cast<int32_t>(length);
}

}  // namespace

BinaryStream::BinaryStream() : buffer(std::make_shared<std::vector<unsigned char>>()) {
    buffer->reserve(LY_STREAM_INITIAL_CAPACITY);
}

BinaryStream::BinaryStream(std::shared_ptr<std::vector<unsigned char>> bytes) : buffer(std::move(bytes)) {}

void BinaryStream::OverwriteBytes(const void* bytes, int32_t count) {
    // Subtracting from kMaxSize cannot overflow once position is known not to be negative, whereas
    // position + count could.
    if (position < 0 || count < 0 || count > kMaxSize - position) {
        throw std::length_error("BinaryStream: write outside the stream's range");
    }
    // With position 2 and count 3 the buffer ends up 5 bytes long, whether it held 10 before or 1;
    // in the second case the gap at index 1 becomes 0.
    buffer->resize(static_cast<size_t>(position) + static_cast<size_t>(count));
    if (count > 0) std::memcpy(buffer->data() + position, bytes, static_cast<size_t>(count));
    position += count;
}

void BinaryStream::WriteUInt32(uint32_t value) {
    unsigned char bytes[sizeof value];
    EncodeLittleEndian(value, bytes);
    WriteBytes(bytes, sizeof bytes);
}

void BinaryStream::WriteDouble(double value) {
    unsigned char bytes[sizeof value];
    EncodeLittleEndian(std::bit_cast<uint64_t>(value), bytes);
    WriteBytes(bytes, sizeof bytes);
}

void BinaryStream::WriteString(const std::string& text) {
    const int32_t length = CheckedLength(text.size());
    WriteUInt32(static_cast<uint32_t>(length));
    WriteBytes(text.data(), length);
}

void BinaryStream::WriteString(const char* text) {
    const int32_t length = CheckedLength(std::strlen(text));
    WriteUInt32(static_cast<uint32_t>(length));
    WriteBytes(text, length);
}

void BinaryStream::WriteBlob(const Blob& bytes) {
    // A null blob is written like an empty one, as length 0, so ReadBlob returns an empty vector
    // for both, not null.
    const int32_t size = bytes ? CheckedLength(bytes->size()) : 0;
    WriteUInt32(static_cast<uint32_t>(size));
    if (size > 0) WriteBytes(bytes->data(), size);
}

int32_t BinaryStream::ReadInto(void* target, int32_t count) noexcept {
    const int32_t copied = std::min(count, Remaining());
    if (copied > 0) std::memcpy(target, buffer->data() + position, static_cast<size_t>(copied));
    position += copied;
    return copied;
}

uint32_t BinaryStream::ReadShortUInt32() {
    // The zeros stand in for missing bytes: with only 05 01 left, the result is 0x0105, or 261.
    unsigned char bytes[sizeof(uint32_t)] = {};
    ReadInto(bytes, sizeof bytes);
    return DecodeLittleEndian<uint32_t>(bytes);
}

double BinaryStream::ReadDouble() {
    unsigned char bytes[sizeof(uint64_t)] = {};
    ReadInto(bytes, sizeof bytes);
    return std::bit_cast<double>(DecodeLittleEndian<uint64_t>(bytes));
}

std::string BinaryStream::ReadString() {
    std::string text;
    ReadString(text);
    return text;
}

void BinaryStream::ReadString(std::string& text) {
    const uint32_t length = ReadUInt32();
    // Compared in 64 bits, so a declared length above 2147483647 does not turn negative. A length
    // of 10 with 4 bytes left yields 4 characters.
    const int32_t present = static_cast<int32_t>(std::min<int64_t>(length, Remaining()));
    if (present <= 0) {
        text.clear();
        return;
    }
    text.assign(reinterpret_cast<const char*>(buffer->data()) + position, static_cast<size_t>(present));
    position += present;
}

Blob BinaryStream::ReadBlob() {
    const uint32_t size = ReadUInt32();
    auto bytes = std::make_shared<std::vector<unsigned char>>(size);
    ReadInto(bytes->data(), static_cast<int32_t>(std::min<int64_t>(size, Remaining())));
    return bytes;
}

BinaryStream KeptStreamBuffer::Take(size_t capacity) {
    std::shared_ptr<std::vector<unsigned char>> buffer;
    {
        std::lock_guard lock(spinLock_);
        // Moving leaves kept_ null, which is how a concurrent Take learns that the buffer is out.
        // Allocation and reserve happen after the lock is released.
        buffer = std::move(kept_);
    }
    if (!buffer) buffer = std::make_shared<std::vector<unsigned char>>();
    buffer->reserve(capacity);
    return BinaryStream(std::move(buffer));
}

// The buffer that is not kept ends after the lock, with the stream.
void KeptStreamBuffer::Keep(BinaryStream& stream) noexcept {
    // Clearing a buffer with a second owner would empty it under that owner. A stream without a
    // buffer has a count of 0 and returns here too.
    if (stream.buffer.use_count() != 1 || stream.buffer->capacity() > kLargestKeptStream) return;
    stream.buffer->clear();
    stream.position = 0;
    std::lock_guard lock(spinLock_);
    // When nothing was kept, the swap leaves the stream with a null buffer, so it must not be read
    // or written afterwards.
    if (!kept_ || kept_->capacity() < stream.buffer->capacity()) std::swap(kept_, stream.buffer);
}

}  // namespace Lyra
