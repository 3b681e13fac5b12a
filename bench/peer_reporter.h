// Runs the benchmarks with the console table, then hands every figure to a
// summary that sets each one next to its peer from the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace LyraBench {

// Adjusted real time per iteration, by benchmark name (without its
// repetitions).
using Figures = std::map<std::string, double>;

// The machine's other load moves a short figure from one run to the next,
// and a figure and its peer measured seconds apart see different loads. A
// benchmark given Repeated runs a few times, taking turns with the others
// when the program runs them Shuffled, and its fastest repetition is its
// figure: the one least disturbed.
inline void Repeated(benchmark::internal::Benchmark* benchmark) {
    benchmark->Repetitions(5)
        ->ComputeStatistics(
            "min", [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); })
        ->DisplayAggregatesOnly(true);
}

class PeerReporter : public benchmark::ConsoleReporter {
public:
    explicit PeerReporter(std::function<void(const Figures&)> summary) : summary_(std::move(summary)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool figure = run.run_type == Run::RT_Aggregate ? run.aggregate_name == "min" : run.repetitions <= 1;
            if (!figure) continue;
            benchmark::BenchmarkName name = run.run_name;
            name.repetitions.clear();
            figures_[name.str()] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        summary_(figures_);
    }

private:
    std::function<void(const Figures&)> summary_;
    Figures figures_;
};

enum class Order {
    AsRegistered,
    // The repetitions of every benchmark in a random order.
    Shuffled,
};

inline int RunWithSummary(int argc, char** argv, std::function<void(const Figures&)> summary,
                          Order order = Order::AsRegistered) {
    // Before the program's own arguments, so that they may undo it.
    std::vector<char*> arguments(argv, argv + argc);
    char shuffle[] = "--benchmark_enable_random_interleaving=true";
    if (order == Order::Shuffled) arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), shuffle);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    PeerReporter reporter(std::move(summary));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// The figure of a benchmark, 0 when it did not run (filtered out).
inline double FigureOf(const Figures& figures, const std::string& name) {
    const auto found = figures.find(name);
    return found == figures.end() ? 0.0 : found->second;
}

}  // namespace LyraBench
