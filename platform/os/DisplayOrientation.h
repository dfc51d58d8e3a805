#pragma once
// The display's rotation and the window questions a rotation service asks before turning it: which
// process owns a window and which one owns the foreground window. A desktop session offers none of
// this to a library, so every question reports not available (process id 0, no orientation).
#include <cstdint>

class DisplayOrientation {
public:
    enum class Angle { Deg0, Deg90, Deg180, Deg270 };

    // The process that owns the window, or 0 when unknown.
    static uint32_t windowProcessId(void* window);
    // The process that owns the foreground window, or 0 when unknown.
    static uint32_t foregroundProcessId();
    static bool current(Angle* angle);
    static bool change(Angle angle);
};
