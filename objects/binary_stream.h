// The byte stream every layer reads and writes: framing, the connector's
// requests, the pipes' receive buffers and serialised objects. Copies share
// the buffer. Numbers are little-endian whatever the host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "environment/thread_spin.h"
#include "objects/property_value.h"

namespace Lyra {

inline constexpr int32_t LY_STREAM_INITIAL_CAPACITY = 1024;

class BinaryStream {
public:
    // An empty buffer that reserves LY_STREAM_INITIAL_CAPACITY bytes.
    BinaryStream();
    // Reads or appends to the given bytes, from position 0.
    explicit BinaryStream(std::shared_ptr<std::vector<unsigned char>> bytes);

    // The buffer ends exactly after the bytes written, also when that cuts it.
    void WriteBytes(const void* bytes, int32_t count) {
        // Appending is what writers do nearly always.
        if (position >= 0 && static_cast<size_t>(position) == buffer->size() && count >= 0 &&
            count <= kMaxSize - position) {
            const auto* first = static_cast<const unsigned char*>(bytes);
            buffer->insert(buffer->end(), first, first + count);
            position += count;
            return;
        }
        OverwriteBytes(bytes, count);
    }
    void WriteUInt32(uint32_t value);
    void WriteDouble(double value);
    void WriteString(const std::string& text);
    void WriteString(const char* text);
    void WriteBlob(const Blob& bytes);

    // Each read takes at most the bytes that remain; missing bytes read as 0.
    uint32_t ReadUInt32() {
        if (position >= 0 && buffer->size() >= static_cast<size_t>(position) + sizeof(uint32_t)) {
            const unsigned char* bytes = buffer->data() + position;
            position += sizeof(uint32_t);
            return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                   static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        }
        return ReadShortUInt32();
    }
    double ReadDouble();
    std::string ReadString();
    // The same into `text`, reusing its buffer.
    void ReadString(std::string& text);
    // Allocates the declared size; only the bytes present are filled in.
    Blob ReadBlob();

    // Bytes between the position and the end; 0 when the position is outside.
    int32_t Remaining() const noexcept {
        const size_t size = buffer->size();
        if (position < 0 || static_cast<size_t>(position) >= size) return 0;
        const size_t left = size - static_cast<size_t>(position);
        return left > static_cast<size_t>(kMaxSize) ? kMaxSize : static_cast<int32_t>(left);
    }

    int32_t position = 0;
    std::shared_ptr<std::vector<unsigned char>> buffer;

private:
    static constexpr int32_t kMaxSize = 0x7FFFFFFF;

    void OverwriteBytes(const void* bytes, int32_t count);
    uint32_t ReadShortUInt32();
    // Copies up to `count` bytes to `target` and returns how many it copied.
    int32_t ReadInto(void* target, int32_t count) noexcept;
};

// The buffer of the last message written and sent, kept for the next one:
// a snapshot's wire form runs to megabytes, which a buffer new for every
// commit took from the heap and gave back each time. Any thread may take
// and keep; a stream taken while the buffer is out gets a new one.
class KeptStreamBuffer {
public:
    // A stream over the kept buffer, emptied, or over a new one, with room
    // for `capacity` bytes.
    BinaryStream Take(size_t capacity);
    // Keeps the stream's buffer for the next Take, unless something else
    // still holds it (a connection may keep what it was given) or it is
    // larger than the memory policy keeps; the larger of two is kept.
    void Keep(BinaryStream& stream) noexcept;

private:
    SpinLock spinLock_;
    std::shared_ptr<std::vector<unsigned char>> kept_;
};

}  // namespace Lyra
