#pragma once
// Runs the registered benchmarks and prints, after the usual table, each "ours against the
// yardstick" ratio as yardstick time / our time: above 1 we are faster.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct BenchRatio {
    const char* label;
    const char* ours;
    const char* yardstick;
    double goal;  // the ratio we aim for
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios(const std::vector<BenchRatio>& ratios) const {
        std::printf("\n%-44s %8s %8s\n", "ratio (yardstick time / our time)", "measured", "goal");
        for (const BenchRatio& r : ratios) {
            auto ours = m_times.find(r.ours), yard = m_times.find(r.yardstick);
            if (ours == m_times.end() || yard == m_times.end() || ours->second <= 0) {
                continue;
            }
            double ratio = yard->second / ours->second;
            std::printf("%-44s %8.2f %8.2f %s\n", r.label, ratio, r.goal, ratio >= r.goal ? "" : "(missed)");
        }
    }

private:
    std::map<std::string, double> m_times;
};

inline int runWithRatios(int argc, char** argv, const std::vector<BenchRatio>& ratios) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(ratios);
    benchmark::Shutdown();
    return 0;
}
