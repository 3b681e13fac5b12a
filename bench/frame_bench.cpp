// What the frame costs on the success path: each entry point next to its
// implementation called directly, in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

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

BENCHMARK(IsLyraInitialized_Entry);
BENCHMARK(IsLyraInitialized_Impl);
BENCHMARK(WriteLogMessage_Entry);
BENCHMARK(WriteLogMessage_Impl);

// Entry over implementation, after the table.
void PrintFrameCosts(const LyraBench::Figures& figures) {
    for (const char* name : {"IsLyraInitialized", "WriteLogMessage"}) {
        // The suffixes have to match the function names above, since BENCHMARK registers each
        // function under its own name.
        const double entry = LyraBench::FigureOf(figures, std::string(name) + "_Entry");
        const double impl = LyraBench::FigureOf(figures, std::string(name) + "_Impl");
        // The figure is 0 when the direct call was filtered out, and the division is then skipped.
        // With 12 ns for the entry and 10 ns for the implementation it prints 2.00 ns and a ratio
        // of 1.20.
        if (impl > 0) std::printf("%s: frame adds %.2f ns (entry/impl ratio %.2f)\n", name, entry - impl, entry / impl);
    }
}

}  // namespace

int main(int argc, char** argv) { return LyraBench::RunWithSummary(argc, argv, &PrintFrameCosts); }
