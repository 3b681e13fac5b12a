/*
 * Plays both sides of the size protocol: the copy functions answer a caller, while FetchString
 * acts as the caller of a getter. NegotiateSize alone decides the outcome and writes the size, and
 * the copy functions touch the buffer only on Fits.
 */
#include "api/common/size_protocol.h"

#include <cstring>
#include <limits>

#include "api/common/exceptions.h"

namespace Lyra {

SizeOutcome NegotiateSize(size_t needed, const void* buffer, int32_t* size) {
    // The count travels as int32_t, where a larger one would turn into a wrong size. It raises
    // before *size is changed.
    if (needed > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw APIException("The value is too large to be returned", LY_RESULT_UNKNOWNERROR);
    }
    // Read first, because the next line overwrites the caller's size with the needed one.
    const int32_t offered = *size;
    *size = static_cast<int32_t>(needed);
    // With 6 needed, NULL and 0 only asks, while a real buffer with 0 or 5 is TooSmall. A NULL
    // buffer with a positive size must be refused beforehand, as CheckSizedBuffer does.
    if (buffer == nullptr && offered == 0) return SizeOutcome::AskedOnly;
    if (offered < static_cast<int32_t>(needed)) return SizeOutcome::TooSmall;
    return SizeOutcome::Fits;
}

LY_RESULT ToResult(SizeOutcome outcome) noexcept {
    return outcome == SizeOutcome::TooSmall ? LY_RESULT_BUFFERTOOSMALL : LY_RESULT_OK;
}

LY_RESULT CopyStringToBuffer(const std::string& text, char* buffer, int32_t* size) {
    // The terminator counts: "abc" needs 4.
    const SizeOutcome outcome = NegotiateSize(text.size() + 1, buffer, size);
    if (outcome == SizeOutcome::Fits) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return ToResult(outcome);
}

LY_RESULT CopyBytesToBuffer(const unsigned char* data, size_t count, unsigned char* buffer, int32_t* size) {
    const SizeOutcome outcome = NegotiateSize(count, buffer, size);
    // Empty data may come with a null pointer, which memcpy must not get even for zero bytes.
    if (outcome == SizeOutcome::Fits && count > 0) std::memcpy(buffer, data, count);
    return ToResult(outcome);
}

LY_RESULT FetchStringIntoBuffer(std::vector<char>& buffer, const StringGetter& getter) {
    int32_t size = 0;
    if (buffer.empty()) {
        LY_RESULT result = getter(nullptr, &size);
        if (result == LY_RESULT_OK && size == 0) return LY_RESULT_OK;
    } else {
        size = static_cast<int32_t>(buffer.size());
        LY_RESULT result = getter(buffer.data(), &size);
        if (result == LY_RESULT_OK) return result;
    }
    // The first call has left the needed count in size. The second result is final, so a value
    // that grew in between comes back as too small.
    buffer.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return getter(buffer.empty() ? nullptr : buffer.data(), &size);
}

LY_RESULT FetchString(std::string& output, const StringGetter& getter) {
    std::vector<char> buffer;
    LY_RESULT result = FetchStringIntoBuffer(buffer, getter);
    if (result != LY_RESULT_OK) return result;
    // A getter that claims success without writing a terminator yields the
    // text up to the buffer's end, never past it.
    if (buffer.empty()) {
        output.clear();
    } else {
        output.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    }
    return LY_RESULT_OK;
}

}  // namespace Lyra
