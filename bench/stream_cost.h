// What a run of events cost between the first and the last one handled:
// the process's user and system time (getrusage) and the clock.
#pragma once

#include <sys/resource.h>

#include <chrono>

namespace LyraBench {

struct StreamCost {
    double cpuSeconds = 0;
    double seconds = 0;

    static StreamCost Now() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto seconds = [](const timeval& time) {
            return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
        };
        return {seconds(usage.ru_utime) + seconds(usage.ru_stime),
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count()};
    }
    StreamCost Since(const StreamCost& start) const { return {cpuSeconds - start.cpuSeconds, seconds - start.seconds}; }
};

}  // namespace LyraBench
