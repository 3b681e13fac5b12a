/*
 * Renders a pointer as fixed-width hexadecimal text for messages.
 */
#include "api/common/address_text.h"

#include <cstdint>

namespace Lyra {

std::string FormatAddress(const void* address) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto value = reinterpret_cast<std::uintptr_t>(address);
    std::string text(sizeof(value) * 2, '0');
    // Fills from the right, four bits a step, so 0x2F ends in "2F" and the untouched leading zeros
    // remain.
    for (auto it = text.rbegin(); it != text.rend(); ++it, value >>= 4) *it = kDigits[value & 0xF];
    return text;
}

}  // namespace Lyra
