#pragma once
// The "adr" document that uploads the stored ad events (views, clicks) with every feed request:
// the rows of "adevents" grouped by provider and then by ad, one empty "event" element per row.
#include <cstdint>
#include <vector>

#include "platform/core/String.h"

class ProtocolEngine;

struct AdEventRow {
    double adId = 0;
    int32_t provider = 0;
    int32_t time = 0;
    double value = 0;
    int32_t type = 0;
};

class AdEventsDocument {
public:
    // rows ordered by provider, then by ad id.
    static String build(const std::vector<AdEventRow>& rows);
    // The document of every row of the engine's ad-events table.
    static String fromTable(ProtocolEngine* engine);
};
