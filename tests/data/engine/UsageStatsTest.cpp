/*
 * Checks that counters gathered per name come out of collect as totals and parallel
 * comma-separated lists, sorted by name, and that collecting resets them.
 */
#include "data/engine/UsageStats.h"

#include <gtest/gtest.h>

namespace {

TEST(UsageStats, CollectJoinsNamesInOrderAndEmptiesTheCounters) {
    UsageStats stats;
    stats.add(String(u"S"), 2, 0, 0);
    stats.add(String(u"B"), 0, 3, 0);
    // An open adds one to the second counter of S, which makes total2 3 + 1 = 4 and counts2 "3,1".
    stats.countOpen(String(u"S"));
    UsageReport report = stats.collect();
    EXPECT_EQ(report.total1, 2);
    EXPECT_EQ(report.total2, 4);
    EXPECT_EQ(report.total3, 0);
    EXPECT_TRUE(report.names.equals(u"B,S"));
    EXPECT_TRUE(report.counts1.equals(u"0,2"));
    EXPECT_TRUE(report.counts2.equals(u"3,1"));
    EXPECT_TRUE(report.counts3.equals(u"0,0"));

    UsageReport empty = stats.collect();
    EXPECT_EQ(empty.total1 + empty.total2 + empty.total3, 0);
    EXPECT_TRUE(empty.names.isEmpty());
    EXPECT_TRUE(empty.counts1.isEmpty());
}

TEST(UsageStats, RepeatedNameKeepsOneEntryInStringOrder) {
    UsageStats stats;
    stats.add(String(u"a"), 1, 0, 0);
    stats.add(String(u"B"), 1, 0, 0);
    stats.add(String(u"a"), 1, 0, 0);
    stats.add(String(u"ab"), 1, 0, 0);
    UsageReport report = stats.collect();
    // Order goes by character code, so "B" (0x42) precedes "a" (0x61), and a prefix precedes the
    // longer name. The two adds for "a" merge into 2.
    EXPECT_TRUE(report.names.equals(u"B,a,ab"));
    EXPECT_TRUE(report.counts1.equals(u"1,2,1"));
}

}  // namespace
