// Building and committing snapshots of 1, 100, 1000 and 10000 interactors, each
// with rectangular bounds and two behaviors (gaze-aware and activatable,
// with their parameters), through the shared library connected to
// lyra-engine-sim in a process of its own: the processor time that the
// application's thread spends from the first call to the commit's return,
// and the allocations it makes meanwhile, per interactor, side by side in
// one run. The completion is awaited outside the measure; the time is the
// thread's own, so that the library's threads releasing the previous
// snapshot meanwhile (and the machine's other load) do not count. Building
// a snapshot is work per interactor, so the figures per interactor must
// stay flat as the count grows. The machine's other load moves the thread's
// CPU time by tens of percent over seconds, more than the sizes differ, so
// each size runs in turns taken with the others in a random order, and its
// figure is the median of its turns.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "bench/goal_table.h"
#include "bench/library_road.h"
#include "bench/peer_reporter.h"
#include "bench/runtime_directory.h"
#include "bench/snapshot_builder.h"

#include "tests/support/allocation_hook.h"

namespace {

// Counts the allocations of the thread that has counting switched on.
thread_local bool t_counting = false;
thread_local uint64_t t_allocations = 0;

}  // namespace

void OnAllocation(size_t) noexcept {
    if (t_counting) ++t_allocations;
}

namespace {

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

constexpr int kSizes[] = {1, 100, 1000, 10000};
constexpr int kTurns = 5;
// An application answering a query at its frame rate has a few
// milliseconds for a thousand interactors.
constexpr double kMicrosecondsPerInteractor = 3.0;
// Per interactor, the largest snapshot may cost this much more than the
// small one: building is work per interactor, nothing that grows with the
// snapshot.
constexpr double kLargestOverSmall = 1.15;

std::unique_ptr<LyraBench::LibraryRoad> g_road;
std::vector<std::string> g_ids;

struct PerInteractor {
    double microseconds = 0;
    double allocations = 0;
};
// Every turn's figures, by size.
std::map<int, std::vector<PerInteractor>> g_turns;

struct Turns {
    PerInteractor median;
    double fastest = 0;
    double slowest = 0;
};

Turns MedianOf(const std::vector<PerInteractor>& turns) {
    std::vector<double> microseconds;
    std::vector<double> allocations;
    for (const PerInteractor& turn : turns) {
        microseconds.push_back(turn.microseconds);
        allocations.push_back(turn.allocations);
    }
    Turns result;
    result.median = {LyraBench::Median(microseconds), LyraBench::Median(allocations)};
    result.fastest = microseconds.front();
    result.slowest = microseconds.back();
    return result;
}

// One snapshot of count interactors, committed.
bool BuildAndCommit(int count) {
    LY_HANDLE snapshot = LyraBench::BuildSnapshot(g_road->Context(), std::span(g_ids).first(count));
    if (snapshot == LY_EMPTY_HANDLE) return false;
    const bool committed = g_road->CommitSnapshot(snapshot);
    lyReleaseObject(&snapshot);
    return committed;
}

void BuildAndCommitSnapshot(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double seconds = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = g_road->Completions();
        t_allocations = 0;
        const double start = ThreadSeconds();
        t_counting = true;
        const bool committed = BuildAndCommit(count);
        t_counting = false;
        const double elapsed = ThreadSeconds() - start;
        if (!committed || !g_road->WaitForCompletionAfter(before)) {
            state.SkipWithError("the commit did not complete");
            return;
        }
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        allocations += t_allocations;
    }
    const double snapshots = static_cast<double>(state.iterations());
    PerInteractor result;
    result.microseconds = seconds * 1e6 / snapshots / count;
    result.allocations = static_cast<double>(allocations) / snapshots / count;
    g_turns[count].push_back(result);
    state.counters["us/interactor"] = result.microseconds;
    state.counters["allocs/interactor"] = result.allocations;
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BuildAndCommitSnapshot)
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Repetitions(kTurns)
    ->Unit(benchmark::kMicrosecond);

void PrintPerInteractor(const LyraBench::Figures&) {
    if (g_turns.empty()) return;
    std::map<int, PerInteractor> medians;
    std::printf(
        "\nbuilding and committing a snapshot, per interactor (rectangular bounds and two behaviors each),\n"
        "on the application's thread, the median of %d turns:\n",
        kTurns);
    std::printf("  %12s %16s %18s %18s\n", "interactors", "CPU time", "turns' range", "allocations");
    for (const auto& [count, turns] : g_turns) {
        const Turns median = MedianOf(turns);
        medians[count] = median.median;
        std::printf("  %12d %13.2f us %10.2f-%.2f us %15.1f\n", count, median.median.microseconds, median.fastest,
                    median.slowest, median.median.allocations);
    }
    std::printf("\n");
    for (const auto& [count, result] : medians) {
        if (count == 1) continue;
        LyraBench::PrintRow(LyraBench::Text("CPU per interactor to build and commit %d", count),
                            LyraBench::Text("%.2f us, %.1f allocations", result.microseconds, result.allocations),
                            result.microseconds, LyraBench::AtMost(kMicrosecondsPerInteractor, " us"));
    }
    const auto small = medians.find(100);
    const auto largest = medians.find(10000);
    if (small != medians.end() && largest != medians.end()) {
        const double ratio = largest->second.microseconds / small->second.microseconds;
        LyraBench::PrintRow("CPU per interactor to build and commit, 10000 over 100",
                            LyraBench::Text("%.2f x (allocations %.2f x)", ratio,
                                            largest->second.allocations / small->second.allocations),
                            ratio, LyraBench::AtMost(kLargestOverSmall, " x"));
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 0; i < kSizes[std::size(kSizes) - 1]; ++i) g_ids.push_back("interactor-" + std::to_string(i));
    LyraBench::RuntimeDirectory runtime;
    g_road = LyraBench::LibraryRoad::Open();
    if (!g_road) {
        std::fprintf(stderr, "cannot start or connect to lyra-engine-sim\n");
        return 1;
    }
    const int status = LyraBench::RunWithSummary(argc, argv, &PrintPerInteractor, LyraBench::Order::Shuffled);
    g_road.reset();
    return status;
}
