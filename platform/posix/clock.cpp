/*
 * Reads time from the monotonic clock, which setting the wall clock does not move, and sleeps.
 * PerformanceCounter counts nanoseconds, hence the fixed frequency.
 */
#include <time.h>

#include <cerrno>

#include "platform/platform.h"

namespace Lyra::Platform {

double PerformanceCounterMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

int64_t PerformanceCounter() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t PerformanceFrequency() { return 1000000000; }

void SleepMilliseconds(uint32_t milliseconds) {
    // 1500 becomes 1 s and 500000000 ns.
    timespec request{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep stores the time left in request, so the loop sleeps only the rest.
    while (nanosleep(&request, &request) != 0 && errno == EINTR) {
    }
}

}  // namespace Lyra::Platform
