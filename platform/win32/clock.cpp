#include <windows.h>

#include "platform/platform.h"

namespace Lyra::Platform {
namespace {
// Fixed at boot, so asking once is enough.
LONGLONG CounterFrequency() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER value{};
        QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }();
    return frequency;
}
}  // namespace

double PerformanceCounterMilliseconds() {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    const LONGLONG frequency = CounterFrequency();
    // Whole seconds and the rest apart, so a long uptime keeps sub-millisecond digits.
    const LONGLONG seconds = counter.QuadPart / frequency;
    const LONGLONG rest = counter.QuadPart % frequency;
    return static_cast<double>(seconds) * 1000.0 + static_cast<double>(rest) * 1000.0 / static_cast<double>(frequency);
}

int64_t PerformanceCounter() {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

int64_t PerformanceFrequency() { return CounterFrequency(); }

void SleepMilliseconds(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace Lyra::Platform
