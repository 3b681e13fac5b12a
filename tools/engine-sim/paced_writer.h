// The one sender of frames made beforehand, shared by the simulator and the
// benchmarks' raw peers, so that the library and the peers it is measured
// against are fed alike: one write per frame, the first at once and each
// next one a period after the one before it was due (a late write does not
// push those after it back), all at once for a period of 0.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace LyraSim {

// write(i) writes the i-th frame and says whether it could; returns how
// many were written.
template <typename Write>
uint32_t WritePaced(uint32_t count, std::chrono::microseconds period, Write write) {
    const auto start = std::chrono::steady_clock::now();
    uint32_t written = 0;
    for (; written < count; ++written) {
        if (period.count() != 0 && written != 0) std::this_thread::sleep_until(start + written * period);
        if (!write(written)) break;
    }
    return written;
}

}  // namespace LyraSim
