// Runs the benchmarks with the console table, then hands every figure to a
// summary that sets each one next to its peer from the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace LyraBench {

// Adjusted real time per iteration, by benchmark name.
using Figures = std::map<std::string, double>;

class PeerReporter : public benchmark::ConsoleReporter {
public:
    explicit PeerReporter(std::function<void(const Figures&)> summary) : summary_(std::move(summary)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) figures_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        summary_(figures_);
    }

private:
    std::function<void(const Figures&)> summary_;
    Figures figures_;
};

inline int RunWithSummary(int argc, char** argv, std::function<void(const Figures&)> summary) {
    benchmark::Initialize(&argc, argv);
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
