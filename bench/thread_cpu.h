// The processor time of each thread of this process by its name, read from
// the threads' own clocks (Linux only, as the benchmarks are).
#pragma once

#include <time.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace LyraBench {

// Seconds by thread name; threads of one name are added up.
inline std::map<std::string, double> ThreadCpuSeconds() {
    std::map<std::string, double> seconds;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const long id = std::stol(task.path().filename().string());
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        // The clock of another thread of the process, by its id.
        const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned long>(id) << 3) | 6);
        timespec time{};
        if (clock_gettime(clock, &time) == 0) {
            seconds[name] += static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
        }
    }
    return seconds;
}

}  // namespace LyraBench
