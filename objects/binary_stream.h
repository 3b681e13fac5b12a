// The byte stream every layer reads and writes: framing, the connector's
// requests, the pipes' receive buffers and serialised objects. Copies share
// the buffer. Numbers are little-endian whatever the host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/property_value_container.h"

namespace Lyra {

inline constexpr int32_t LY_STREAM_INITIAL_CAPACITY = 1024;

class BinaryStream {
public:
    // An empty buffer that reserves LY_STREAM_INITIAL_CAPACITY bytes.
    BinaryStream();
    // Reads or appends to the given bytes, from position 0.
    explicit BinaryStream(std::shared_ptr<std::vector<unsigned char>> bytes);

    // The buffer ends exactly after the bytes written, also when that cuts it.
    void WriteBytes(const void* bytes, int32_t count);
    void WriteUInt32(uint32_t value);
    void WriteDouble(double value);
    void WriteString(const std::string& text);
    void WriteString(const char* text);
    void WriteBlob(const Blob& bytes);

    // Each read takes at most the bytes that remain; missing bytes read as 0.
    uint32_t ReadUInt32();
    double ReadDouble();
    std::string ReadString();
    // Allocates the declared size; only the bytes present are filled in.
    Blob ReadBlob();

    // Bytes between the position and the end; 0 when the position is outside.
    int32_t Remaining() const noexcept;

    int32_t position = 0;
    std::shared_ptr<std::vector<unsigned char>> buffer;

private:
    // Copies up to `count` bytes to `target` and returns how many it copied.
    int32_t ReadInto(void* target, int32_t count) noexcept;
};

}  // namespace Lyra
