// What the frame costs on the success path: each entry point next to its
// implementation called directly, in one run.
#include <benchmark/benchmark.h>

#include "lyra/client.h"

namespace {

struct Library {
    Library() { lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_NONE, nullptr, nullptr, nullptr, nullptr); }
    ~Library() { lyUninitializeLyra(); }
};

void IsLyraInitialized_Entry(benchmark::State& state) {
    LY_BOOL value;
    for (auto _ : state) benchmark::DoNotOptimize(lyIsLyraInitialized(&value));
}
void IsLyraInitialized_Impl(benchmark::State& state) {
    LY_BOOL value;
    for (auto _ : state) benchmark::DoNotOptimize(lyIsLyraInitialized_impl(&value));
}
void WriteLogMessage_Entry(benchmark::State& state) {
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

// Prints entry/impl ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* name : {"IsLyraInitialized", "WriteLogMessage"}) {
            const double entry = times_[std::string(name) + "_Entry"];
            const double impl = times_[std::string(name) + "_Impl"];
            if (impl > 0) {
                std::printf("%s: frame adds %.2f ns (entry/impl ratio %.2f)\n", name, entry - impl, entry / impl);
            }
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
