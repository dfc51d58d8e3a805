#pragma once
// The UI thread's time for timers: 64-bit milliseconds of a monotonic clock, so due ticks never
// wrap. Tests put a ManualClock in its place.
#include <cstdint>

class AppClock {
public:
    AppClock() = default;
    virtual ~AppClock() = default;
    AppClock(const AppClock&) = delete;
    AppClock& operator=(const AppClock&) = delete;

    // Milliseconds since an arbitrary start; never goes back. Any thread.
    virtual uint64_t now() const = 0;

    // The system's monotonic clock; never destroyed.
    static AppClock& system();
};
