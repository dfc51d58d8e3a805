#pragma once
// The millisecond tick the widgets animate and measure drags by: 32 bits that wrap, so
// differences are taken in unsigned arithmetic. Reads the system clock unless a test hands in
// one of its own. UI thread only.
#include <cstdint>

class AppClock;

class ToolkitClock {
public:
    static uint32_t tickCount();
    // Null goes back to the system clock; the clock must outlive its use.
    static void use(const AppClock* clock);
};
