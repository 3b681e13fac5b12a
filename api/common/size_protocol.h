// The size protocol of string, byte and handle-array out-parameters: the
// size argument always receives the needed count; a NULL buffer with size 0
// only asks; a smaller size returns LY_RESULT_BUFFERTOOSMALL and leaves the
// buffer untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lyra/client.h"

namespace Lyra {

enum class SizeOutcome { AskedOnly, TooSmall, Fits };

// Writes the needed count through size and tells what the caller may do.
SizeOutcome NegotiateSize(size_t needed, const void* buffer, int32_t* size);

LY_RESULT ToResult(SizeOutcome outcome) noexcept;

LY_RESULT CopyStringToBuffer(const std::string& text, char* buffer, int32_t* size);
LY_RESULT CopyBytesToBuffer(const unsigned char* data, size_t count, unsigned char* buffer, int32_t* size);

// The library's own client of the protocol, for nested string getters.
using StringGetter = std::function<LY_RESULT(char* buffer, int32_t* size)>;
LY_RESULT FetchStringIntoBuffer(std::vector<char>& buffer, const StringGetter& getter);
LY_RESULT FetchString(std::string& output, const StringGetter& getter);

}  // namespace Lyra
