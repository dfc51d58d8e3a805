/*
 * Gathers three counters per name until a report takes them. Entries stay sorted by name, so the
 * report needs no sorting. Adding and collecting hold the same lock, so an addition falls wholly
 * before or wholly after a report.
 */
#include "data/engine/UsageStats.h"

#include "platform/core/StringBuffer.h"

void UsageStats::add(const String& name, int32_t a, int32_t b, int32_t c) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Bisection by the String order of the whole program.
    std::size_t lo = 0;
    std::size_t hi = m_counters.size();
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (m_counters[mid].first.greaterThan(name)) {
            hi = mid;
        } else if (name.greaterThan(m_counters[mid].first)) {
            lo = mid + 1;
        } else {
            lo = hi = mid;
            break;
        }
    }
    // Without a match, lo is the place that keeps the order: with "a" and "c" stored, "b" gives 1
    // and goes between them.
    if (lo == m_counters.size() || !m_counters[lo].first.equals(name)) {
        m_counters.insert(m_counters.begin() + static_cast<std::ptrdiff_t>(lo), {name, {0, 0, 0}});
    }
    auto& counts = m_counters[lo].second;
    counts[0] += a;
    counts[1] += b;
    counts[2] += c;
}

UsageReport UsageStats::collect() {
    std::lock_guard<std::mutex> hold(m_lock);
    UsageReport report;
    StringBuffer names;
    StringBuffer counts[3];
    for (std::size_t i = 0; i < m_counters.size(); ++i) {
        // The four texts get their commas together, so the item at one position in each belongs to
        // the same name.
        if (i > 0) {
            names.append(u",");
            for (StringBuffer& text : counts) {
                text.append(u",");
            }
        }
        names.append(m_counters[i].first);
        const auto& values = m_counters[i].second;
        report.total1 += values[0];
        report.total2 += values[1];
        report.total3 += values[2];
        for (int k = 0; k < 3; ++k) {
            counts[k].append(values[k]);
        }
    }
    report.names = names.toString();
    report.counts1 = counts[0].toString();
    report.counts2 = counts[1].toString();
    report.counts3 = counts[2].toString();
    // Emptied before the lock is released; otherwise an addition made in between would be lost.
    m_counters.clear();
    return report;
}
