#pragma once
// Console reporter that also keeps each benchmark's time per iteration by name, so a program can
// print our throughput as a ratio to its yardstick's after the runs (ratio > 1: we are faster).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                std::string name = run.benchmark_name();
                const size_t option = name.find("/min_time:");
                if (option != std::string::npos) {
                    name.resize(option);
                }
                m_seconds[name] = run.GetAdjustedRealTime() *
                                                  benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints ours against yardstick when both ran; the ratio is the yardstick's time over ours.
    void printRatio(const std::string& label, const std::string& ours, const std::string& yardstick) const {
        auto a = m_seconds.find(ours);
        auto b = m_seconds.find(yardstick);
        if (a == m_seconds.end() || b == m_seconds.end() || a->second <= 0) {
            return;
        }
        std::printf("%-44s %6.2f\n", label.c_str(), b->second / a->second);
    }

private:
    std::map<std::string, double> m_seconds;
};
