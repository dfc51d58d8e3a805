#pragma once
// Counts how often each news folder's headlines were shown and its articles opened, in memory
// only. The screens add on the UI thread; each feed request collects a report on a worker,
// which empties the counters, so a count lands in exactly one report.
#include <array>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "data/engine/UsageReport.h"
#include "platform/core/String.h"

class UsageStats {
public:
    UsageStats() = default;
    UsageStats(const UsageStats&) = delete;
    UsageStats& operator=(const UsageStats&) = delete;

    void add(const String& name, int32_t a, int32_t b, int32_t c);
    // One article of the folder opened.
    void countOpen(const String& name) { add(name, 0, 1, 0); }
    // Everything counted so far, in name order; the counters are empty afterwards.
    UsageReport collect();

private:
    std::mutex m_lock;
    std::vector<std::pair<String, std::array<int32_t, 3>>> m_counters;
};
