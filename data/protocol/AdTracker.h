#pragma once
// Queues the view and click reports of shown ads (task 65), from the UI thread.
#include "data/protocol/AdInfo.h"

class AdTracker {
public:
    static void reportView(ProtocolEngine& engine, const AdInfo& ad);
    static void reportClick(ProtocolEngine& engine, const AdInfo& ad);
    // Nothing for an ad without a report text.
    static void report(ProtocolEngine& engine, const AdInfo& ad, const char16_t* type);
};
