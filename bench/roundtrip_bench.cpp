// The library's road to the engine next to the plain socket it rides on, in
// one run: (a) a command's round trip through lyExecuteCommandAsync to the
// engine simulator in another process and back to the completion, next to
// (b) a raw Unix-socket ping-pong of frames of the same sizes between two
// processes; and (c) the rate at which a burst of events reaches an event
// handler, next to (d) the rate of reading and splitting frames of the same
// size from a raw socket. Both are fed by one sender that writes frames
// made beforehand as fast as the pipe takes them, and both are timed from
// the first frame handled to the last, so the figure is what the library
// does with them and not what making them costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/goal_table.h"
#include "bench/library_road.h"
#include "bench/peer_reporter.h"
#include "bench/raw_peers.h"
#include "bench/runtime_directory.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRoundTrips = 20000;
constexpr uint32_t kEventsPerRun = 50000;
constexpr int kEventRuns = 10;
// The machine's other load changes over seconds, so the library and its raw
// peer take turns: each benchmark runs in this many repetitions, shuffled
// among those of the others, and its figures come from all of them.
constexpr int kTurns = 10;

struct Peers {
    std::unique_ptr<LyraBench::RawPeer> echo;
    std::unique_ptr<LyraBench::RawPeer> stream;
    std::unique_ptr<LyraBench::LibraryRoad> library;
};
Peers g_peers;

// Every round trip (or run of events) of every repetition of each
// benchmark, in microseconds: the percentiles need them all.
std::map<std::string, std::vector<double>> g_samples;

template <typename Step>
void MeasureEach(benchmark::State& state, const char* name, Step step) {
    std::vector<double>& samples = g_samples[name];
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!step()) {
            state.SkipWithError("the peer stopped answering");
            return;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
    }
}

void LibraryRoundTrip(benchmark::State& state) {
    MeasureEach(state, __func__, [] { return g_peers.library->RoundTrip(); });
}
void RawRoundTrip(benchmark::State& state) {
    const uint32_t request = g_peers.library->RequestSize();
    const uint32_t response = g_peers.library->ResponseSize();
    MeasureEach(state, __func__, [&] { return g_peers.echo->PingPong(request, response); });
}
// Runs of events timed by the receiver, from the first to the last.
template <typename Run>
void MeasureRuns(benchmark::State& state, const char* name, Run run) {
    std::vector<double>& samples = g_samples[name];
    for (auto _ : state) {
        const std::optional<double> seconds = run();
        if (!seconds) {
            state.SkipWithError("the peer stopped answering");
            return;
        }
        state.SetIterationTime(*seconds);
        samples.push_back(*seconds * 1e6);
    }
    state.SetItemsProcessed(state.iterations() * (kEventsPerRun - 1));
}

void LibraryEvents(benchmark::State& state) {
    MeasureRuns(state, __func__, []() -> std::optional<double> {
        const auto cost = g_peers.library->ReceiveStream(kEventsPerRun, std::chrono::microseconds(0));
        if (!cost) return std::nullopt;
        return cost->seconds;
    });
}
void RawEvents(benchmark::State& state) {
    const uint32_t size = g_peers.library->EventSize();
    MeasureRuns(state, __func__, [&] { return g_peers.stream->ReceiveStream(kEventsPerRun, size); });
}

void InTurns(benchmark::internal::Benchmark* benchmark) {
    benchmark->Repetitions(kTurns)->DisplayAggregatesOnly(true)->UseManualTime();
}

BENCHMARK(LibraryRoundTrip)->Iterations(kRoundTrips / kTurns)->Apply(InTurns)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawRoundTrip)->Iterations(kRoundTrips / kTurns)->Apply(InTurns)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibraryEvents)->Iterations(kEventRuns / kTurns)->Apply(InTurns)->Unit(benchmark::kMillisecond);
BENCHMARK(RawEvents)->Iterations(kEventRuns / kTurns)->Apply(InTurns)->Unit(benchmark::kMillisecond);

double Percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<size_t>(fraction * static_cast<double>(samples.size())))];
}

// Items per second from the summed iteration time of a rate benchmark.
double RateOf(const std::vector<double>& runsUs) {
    double totalUs = 0;
    for (const double us : runsUs) totalUs += us;
    return totalUs > 0 ? static_cast<double>(runsUs.size()) * (kEventsPerRun - 1) / (totalUs / 1e6) : 0;
}

void PrintRoadFigures(const LyraBench::Figures&) {
    const auto& library = g_samples["LibraryRoundTrip"];
    const auto& raw = g_samples["RawRoundTrip"];
    std::string roundTrip;
    double roundTripRatio = 0;
    if (!library.empty() && !raw.empty()) {
        const double libraryP50 = Percentile(library, 0.50);
        const double rawP50 = Percentile(raw, 0.50);
        std::printf("\nround trip (request %u B, response %u B payloads):\n", g_peers.library->RequestSize(),
                    g_peers.library->ResponseSize());
        std::printf("  (a) library   p50 %8.2f us   p99 %8.2f us\n", libraryP50, Percentile(library, 0.99));
        std::printf("  (b) raw       p50 %8.2f us   p99 %8.2f us\n", rawP50, Percentile(raw, 0.99));
        std::printf("  (a)/(b)       p50 %8.2f x    p99 %8.2f x\n", libraryP50 / rawP50,
                    Percentile(library, 0.99) / Percentile(raw, 0.99));
        roundTrip = LyraBench::Text("%.1f us vs %.1f us = %.2fx", libraryP50, rawP50, libraryP50 / rawP50);
        roundTripRatio = libraryP50 / rawP50;
    }
    const double libraryRate = RateOf(g_samples["LibraryEvents"]);
    const double rawRate = RateOf(g_samples["RawEvents"]);
    if (libraryRate > 0 && rawRate > 0) {
        std::printf("\nevents (%u B payloads, %u a run):\n", g_peers.library->EventSize(), kEventsPerRun);
        std::printf("  (c) library   %12.0f events/s\n", libraryRate);
        std::printf("  (d) raw       %12.0f frames/s\n", rawRate);
        std::printf("  (c)/(d)       %12.2f\n", libraryRate / rawRate);
    }
    std::printf("\n");
    if (!roundTrip.empty()) {
        LyraBench::PrintRow("command round trip p50, vs raw Unix-socket ping-pong", roundTrip, roundTripRatio,
                            LyraBench::AtMost(2.0, "x"));
    }
    if (libraryRate > 0 && rawRate > 0) {
        LyraBench::PrintRow(
            "a burst of events to a handler, vs raw read-and-split",
            LyraBench::Text("%.1fk/s vs %.1fk/s = %.2f", libraryRate / 1e3, rawRate / 1e3, libraryRate / rawRate),
            libraryRate / rawRate, LyraBench::AtLeast(0.5, ""));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Forked while this process has no thread but this one.
    g_peers.echo = LyraBench::RawPeer::Fork(LyraBench::RawPeer::Kind::Echo);
    g_peers.stream = LyraBench::RawPeer::Fork(LyraBench::RawPeer::Kind::Stream);
    LyraBench::RuntimeDirectory runtime;
    g_peers.library = LyraBench::LibraryRoad::Open();
    if (!g_peers.echo || !g_peers.stream || !g_peers.library) {
        std::fprintf(stderr, "cannot start the peers or connect to lyra-engine-sim\n");
        return 1;
    }
    const int status = LyraBench::RunWithSummary(argc, argv, &PrintRoadFigures, LyraBench::Order::Shuffled);
    g_peers = {};
    return status;
}
