// The processor time of each thread of this process by its name, read from
// the threads' own clocks, and its context switches (Linux only, as the
// benchmarks are).
#pragma once

#include <time.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace LyraBench {

struct ThreadCpu {
    double seconds = 0;
    // The times it went to sleep or was put off its processor.
    long switches = 0;
};

// By thread name; threads of one name are added up.
inline std::map<std::string, ThreadCpu> ThreadCpuSeconds() {
    std::map<std::string, ThreadCpu> threads;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const long id = std::stol(task.path().filename().string());
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        // The clock of another thread of the process, by its id.
        const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned long>(id) << 3) | 6);
        timespec time{};
        if (clock_gettime(clock, &time) != 0) continue;
        ThreadCpu& thread = threads[name];
        thread.seconds += static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") != std::string::npos)
                thread.switches += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return threads;
}

}  // namespace LyraBench
