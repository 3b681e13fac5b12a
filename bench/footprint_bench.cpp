// What a connected context costs while the application does nothing with
// it, and what the interactors it holds cost in memory: the shared library
// connected to lyra-engine-sim in a process of its own, (a) the processor
// time this whole process uses in 10 s without traffic, (b) its resident
// size with the one connected context, and (c) how much that grows per
// 1000 interactors held in snapshots that are built and kept. The
// simulator's own time and memory are not counted.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/goal_table.h"
#include "bench/library_road.h"
#include "bench/runtime_directory.h"
#include "bench/snapshot_builder.h"

namespace {

constexpr std::chrono::seconds kIdle{10};
// Opening the road ends with traffic: each worker that handled it spins for
// a while before it sleeps, and the last messages are let go as it does.
// The idle figure starts once that is over, so that it counts the context
// at rest and not the end of the traffic before it.
constexpr std::chrono::seconds kSettle{1};
constexpr int kInteractorsPerSnapshot = 1000;
constexpr int kHeldSnapshots = 10;
// A couple of kilobytes per interactor of some 25 properties.
constexpr double kGrowthPerThousandKiB = 2048;

// User and system time of every thread of this process.
double ProcessMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto milliseconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
    };
    return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

// VmRSS of this process; 0 when the system does not say.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

class HeldSnapshots {
public:
    ~HeldSnapshots() {
        for (LY_HANDLE& snapshot : snapshots_) lyReleaseObject(&snapshot);
    }
    bool Add(LY_HANDLE snapshot) {
        if (snapshot == LY_EMPTY_HANDLE) return false;
        snapshots_.push_back(snapshot);
        return true;
    }

private:
    std::vector<LY_HANDLE> snapshots_;
};

}  // namespace

int main() {
    LyraBench::RuntimeDirectory runtime;
    const auto road = LyraBench::LibraryRoad::Open();
    if (!road) {
        std::fprintf(stderr, "cannot start or connect to lyra-engine-sim\n");
        return 1;
    }

    std::this_thread::sleep_for(kSettle);
    const double cpuBefore = ProcessMilliseconds();
    std::this_thread::sleep_for(kIdle);
    const double idleMilliseconds = ProcessMilliseconds() - cpuBefore;
    const long connectedKiB = ResidentKiB();

    std::vector<std::string> ids;
    for (int i = 0; i < kInteractorsPerSnapshot; ++i) ids.push_back("interactor-" + std::to_string(i));
    HeldSnapshots held;
    // The first snapshot takes the records that the context keeps for reuse,
    // which are resident already, so that the measure sees fresh memory.
    bool built = held.Add(LyraBench::BuildSnapshot(road->Context(), ids));
    const long heldBefore = ResidentKiB();
    for (int i = 0; built && i < kHeldSnapshots; ++i) built = held.Add(LyraBench::BuildSnapshot(road->Context(), ids));
    const long heldAfter = ResidentKiB();
    if (!built) {
        std::fprintf(stderr, "cannot build a snapshot\n");
        return 1;
    }

    std::printf("a connected context at rest, and %d snapshots of %d interactors held\n\n", kHeldSnapshots,
                kInteractorsPerSnapshot);
    LyraBench::PrintRow("idle CPU of a connected context, 10 s without traffic",
                        LyraBench::Text("%.1f ms", idleMilliseconds), idleMilliseconds, LyraBench::Under(10, " ms"));
    LyraBench::PrintRow("resident size, a process with one connected context",
                        LyraBench::Text("%.1f MiB", static_cast<double>(connectedKiB) / 1024));
    const double growthKiB =
        static_cast<double>(heldAfter - heldBefore) / kHeldSnapshots * 1000 / kInteractorsPerSnapshot;
    LyraBench::PrintRow("resident growth per 1000 interactors held in snapshots",
                        LyraBench::Text("%.0f KiB, %.0f B per interactor", growthKiB, growthKiB * 1024 / 1000),
                        growthKiB, LyraBench::AtMost(kGrowthPerThousandKiB, " KiB"));
    return 0;
}
