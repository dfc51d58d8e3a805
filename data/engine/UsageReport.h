#pragma once
// What the feed request sends about folder use since the previous request: three totals and,
// per folder name, its three counters as comma-joined texts in name order.
#include <cstdint>

#include "platform/core/String.h"

struct UsageReport {
    int32_t total1 = 0;
    int32_t total2 = 0;
    int32_t total3 = 0;
    String names;
    String counts1;
    String counts2;
    String counts3;
};
