// What the frame costs on the success path: each entry point next to its
// implementation called directly, in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>

#include "bench/goal_table.h"
#include "bench/peer_reporter.h"
#include "lyra/client.h"

namespace {

// Ties the library's initialization to a scope, so that leaving the benchmark function also
// uninitializes it.
struct Library {
    Library() { lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_NONE, nullptr, nullptr, nullptr, nullptr); }
    ~Library() { lyUninitializeLyra(); }
};

// No Library is alive here, so this pair times the query on a library that this program has not
// initialized.
void IsLyraInitialized_Entry(benchmark::State& state) {
    LY_BOOL value;
    for (auto _ : state) benchmark::DoNotOptimize(lyIsLyraInitialized(&value));
}
void IsLyraInitialized_Impl(benchmark::State& state) {
    LY_BOOL value;
    for (auto _ : state) benchmark::DoNotOptimize(lyIsLyraInitialized_impl(&value));
}
void WriteLogMessage_Entry(benchmark::State& state) {
    // Built before the loop, where the timer is not yet running, so starting the library stays out
    // of the figure.
    Library library;
    for (auto _ : state) benchmark::DoNotOptimize(lyWriteLogMessage(LY_LOGLEVEL_DEBUG, "Bench", "dropped"));
}
void WriteLogMessage_Impl(benchmark::State& state) {
    Library library;
    for (auto _ : state) benchmark::DoNotOptimize(lyWriteLogMessage_impl(LY_LOGLEVEL_DEBUG, "Bench", "dropped"));
}

BENCHMARK(IsLyraInitialized_Entry)->Apply(LyraBench::Repeated);
BENCHMARK(IsLyraInitialized_Impl)->Apply(LyraBench::Repeated);
BENCHMARK(WriteLogMessage_Entry)->Apply(LyraBench::Repeated);
BENCHMARK(WriteLogMessage_Impl)->Apply(LyraBench::Repeated);

// What the entry point adds over its implementation, as the table shows it.
struct Frame {
    double added;
    std::string measured;
};

std::optional<Frame> FrameOf(const LyraBench::Figures& figures, const char* name) {
    const double entry = LyraBench::FigureOf(figures, std::string(name) + "_Entry");
    const double impl = LyraBench::FigureOf(figures, std::string(name) + "_Impl");
    if (entry <= 0 || impl <= 0) return std::nullopt;
    return Frame{entry - impl, LyraBench::Text("%+.2f ns (%.2f ns vs %.2f ns)", entry - impl, entry, impl)};
}

// Entry over implementation, after the table. The frame of the cheapest
// call is held to the figure it had before the speed work; a call that
// does work of its own shows the frame among that work.
void PrintFrameCosts(const LyraBench::Figures& figures) {
    std::printf("\n");
    if (const auto frame = FrameOf(figures, "IsLyraInitialized")) {
        LyraBench::PrintRow("entry-point frame over _impl, IsLyraInitialized", frame->measured, frame->added,
                            LyraBench::AtMost(1.36, " ns"));
    }
    if (const auto frame = FrameOf(figures, "WriteLogMessage")) {
        LyraBench::PrintRow("entry-point frame over _impl, WriteLogMessage", frame->measured);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return LyraBench::RunWithSummary(argc, argv, &PrintFrameCosts, LyraBench::Order::Shuffled);
}
