#pragma once
// The optional rotation service: while its owner's window is in front, a new orientation from the
// motion sensor turns the display to match.
#include <cstdint>

class SensorRotation {
public:
    // The sensor's change value: two 16-bit words, the orientation and a valid flag (1).
    static void onOrientationEvent(const void* data, uint32_t size, void* context);
};
