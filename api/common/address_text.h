// The one way the library prints an address: upper-case hexadecimal, sixteen
// digits, no "0x", the same on every platform.
#pragma once

#include <string>

namespace Lyra {
std::string FormatAddress(const void* address);
}
