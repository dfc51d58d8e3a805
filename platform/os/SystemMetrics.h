#pragma once
// Sizes of the phone's standard controls that the toolkit draws itself, answered with the
// values of the phone's portrait screen.
#include <cstdint>

class SystemMetrics {
public:
    // Width of a vertical scroll bar in pixels.
    static int32_t verticalScrollBarWidth();
};
