// What a gaze stream costs: events at a steady 30, 100 and 1000 a second,
// (a) through the shared library connected to lyra-engine-sim in a process
// of its own, to an event handler while the main thread sleeps, next to (b)
// the hand-made floor of the same threads (a reader and three hand-offs,
// each a mutex and a condition variable) fed the same frames at the same
// rate by the same sender. The figure is the process's CPU time (getrusage)
// between the first and the last event handled, per event; the senders'
// time is not counted. At 100 a second each library thread's share is
// printed too. The two take turns, since the machine's other load changes
// over seconds; a turn's wake-ups cost more or less as the machine's other
// load comes and goes, so the figure is the median of the turns' ratios,
// printed with their spread.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/goal_table.h"
#include "bench/handoff_floor.h"
#include "bench/library_road.h"
#include "bench/runtime_directory.h"
#include "bench/thread_cpu.h"

namespace {

constexpr int kRates[] = {30, 100, 1000};
constexpr int kThreadsShownAtRate = 100;
constexpr std::chrono::seconds kRunLength{2};
constexpr int kTurns = 5;
// A worker that handled the last event may still spin; the threads' share
// is read once that is over, so that it counts it.
constexpr std::chrono::milliseconds kSettle{50};
constexpr double kGoal = 1.5;

struct Total {
    double cpuSeconds = 0;
    double seconds = 0;
    // Events after the first: the time between the first and the last is theirs.
    uint32_t events = 0;

    void Add(const LyraBench::StreamCost& cost, uint32_t count) {
        cpuSeconds += cost.cpuSeconds;
        seconds += cost.seconds;
        events += count - 1;
    }
    double CpuPerEventUs() const { return events != 0 ? cpuSeconds / events * 1e6 : 0; }
};

double PerEventUs(const LyraBench::StreamCost& cost, uint32_t count) { return cost.cpuSeconds / (count - 1) * 1e6; }

}  // namespace

int main() {
    // Forked while this process has no thread but this one.
    const auto floor = LyraBench::HandOffFloor::Fork();
    LyraBench::RuntimeDirectory runtime;
    const auto road = LyraBench::LibraryRoad::Open();
    if (!floor || !road) {
        std::fprintf(stderr, "cannot start the floor or connect to lyra-engine-sim\n");
        return 1;
    }
    std::map<int, Total> library;
    std::map<int, Total> handMade;
    std::map<int, std::vector<double>> ratios;
    std::map<std::string, LyraBench::ThreadCpu> threads;
    uint32_t threadEvents = 0;
    double threadSeconds = 0;
    for (int turn = 0; turn < kTurns; ++turn) {
        for (const int rate : kRates) {
            const uint32_t count = static_cast<uint32_t>(rate * kRunLength.count());
            const std::chrono::microseconds period(1000000 / rate);
            const auto before = LyraBench::ThreadCpuSeconds();
            const auto ours = road->ReceiveStream(count, period);
            std::this_thread::sleep_for(kSettle);
            const auto after = LyraBench::ThreadCpuSeconds();
            const auto floors = floor->Receive(count, road->EventSize(), period);
            if (!ours || !floors) {
                std::fprintf(stderr, "a run of %u events at %d/s did not finish\n", count, rate);
                return 1;
            }
            library[rate].Add(*ours, count);
            handMade[rate].Add(*floors, count);
            ratios[rate].push_back(PerEventUs(*ours, count) / PerEventUs(*floors, count));
            if (rate != kThreadsShownAtRate) continue;
            for (const auto& [name, thread] : after) {
                const auto started = before.find(name);
                const LyraBench::ThreadCpu start = started == before.end() ? LyraBench::ThreadCpu{} : started->second;
                threads[name].seconds += thread.seconds - start.seconds;
                threads[name].switches += thread.switches - start.switches;
            }
            threadSeconds += ours->seconds;
            threadEvents += count;
        }
    }

    std::printf("events of %u B at a steady rate, %d runs of %lld s each, CPU per event handled:\n\n",
                road->EventSize(), kTurns, static_cast<long long>(kRunLength.count()));
    std::printf("  %-10s %14s %14s %15s %15s\n", "events/s", "(a) library", "(b) floor", "(a)/(b) median",
                "turns' range");
    std::map<int, double> medians;
    for (const int rate : kRates) {
        std::vector<double>& turns = ratios[rate];
        medians[rate] = LyraBench::Median(turns);
        std::printf("  %-10d %11.1f us %11.1f us %14.2fx %7.2f-%.2fx\n", rate, library[rate].CpuPerEventUs(),
                    handMade[rate].CpuPerEventUs(), medians[rate], turns.front(), turns.back());
    }
    std::printf("\neach thread of this process at %d events/s:\n", kThreadsShownAtRate);
    std::printf("  %-28s %14s %18s\n", "thread", "CPU ms/s", "switches per event");
    for (const auto& [name, thread] : threads) {
        if (thread.seconds * 1e3 / threadSeconds < 0.05) continue;
        std::printf("  %-28s %14.2f %18.2f\n", name.c_str(), thread.seconds * 1e3 / threadSeconds,
                    static_cast<double>(thread.switches) / threadEvents);
    }
    std::printf("\n");
    for (const int rate : kRates) {
        const double ours = library[rate].CpuPerEventUs();
        const double floors = handMade[rate].CpuPerEventUs();
        LyraBench::PrintRow(LyraBench::Text("CPU per event at %d events/s, vs the hand-made floor", rate),
                            LyraBench::Text("%.1f us vs %.1f us, median %.2fx", ours, floors, medians[rate]),
                            medians[rate], LyraBench::AtMost(kGoal, "x"));
    }
    return 0;
}
