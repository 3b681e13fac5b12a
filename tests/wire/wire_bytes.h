// Spelling out expected wire bytes, word by word, in tests.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "objects/binary_stream.h"
#include "objects/literal_names.h"

namespace LyraTest {

using Bytes = std::vector<unsigned char>;

// Every append method returns the same object, so a whole message is written as one chain in wire
// order.
class WireBytes {
public:
    WireBytes& U32(uint32_t value) {
        // The lowest byte goes first whatever the host's byte order: U32(0x102) appends 02 01 00
        // 00.
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<unsigned char>(value >> (8 * i)));
        return *this;
    }
    WireBytes& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
    WireBytes& F64(double value) {
        const auto bits = std::bit_cast<uint64_t>(value);
        for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<unsigned char>(bits >> (8 * i)));
        return *this;
    }
    WireBytes& Raw(const std::string& text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    // The length word counts bytes, with no terminator after the text: Str("abc") appends 03 00 00
    // 00 61 62 63.
    WireBytes& Str(const std::string& text) { return U32(static_cast<uint32_t>(text.size())).Raw(text); }
    WireBytes& Literal(int32_t index) { return U32(static_cast<uint32_t>(index) | Lyra::LY_LITERAL_INDEX_FLAG); }
    // The opening of a typed value: -1 and the value type.
    WireBytes& Typed(uint32_t type) { return I32(-1).U32(type); }
    // Int(5) takes twelve bytes: FF FF FF FF, then 03 00 00 00, then 05 00 00 00.
    WireBytes& Int(int32_t value) { return Typed(3).I32(value); }
    WireBytes& Empty() { return Typed(1); }

    const Bytes& Get() const { return bytes_; }
    // The stream gets a copy of the bytes, so using it leaves this builder unchanged.
    Lyra::BinaryStream Stream() const {
        return Lyra::BinaryStream(std::make_shared<std::vector<unsigned char>>(bytes_));
    }

private:
    Bytes bytes_;
};

inline Bytes Written(const Lyra::BinaryStream& stream) { return *stream.buffer; }

}  // namespace LyraTest
