// What the writer and the reader of serialised objects agree on.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Lyra {

// The first word of a typed value (i32 -1); any other first word is the
// length of a list of values.
inline constexpr uint32_t kTypedValueMarker = 0xFFFFFFFFu;

// The smallest encodings, which bound the counts a reader can believe: a
// value is at least a list length, a property a name length and a value.
inline constexpr int32_t kMinValueSize = 4;
inline constexpr int32_t kMinPropertySize = 4 + kMinValueSize;

// Received bytes that do not form a serialised object. The message they
// belong to cannot be read and is dropped whole.
class WireFormatError : public std::runtime_error {
public:
    explicit WireFormatError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace Lyra
