#pragma once
// The display's rotation and the window questions a rotation service asks before turning it: which
// process owns a window and which one owns the foreground window. A desktop session offers none of
// this to a library, so the Linux layer's own operations report not available (process id 0, no
// orientation); a stand-in display (a test's) can take their place.
#include <cstdint>

class DisplayOrientation {
public:
    enum class Angle { Deg0, Deg90, Deg180, Deg270 };

    // The display layer's operations, with the meaning of the calls below.
    class Operations {
    public:
        virtual ~Operations() = default;
        virtual uint32_t windowProcessId(void* window) = 0;
        virtual uint32_t foregroundProcessId() = 0;
        virtual bool current(Angle* angle) = 0;
        virtual bool change(Angle angle) = 0;
    };

    // Makes operations the display layer until the next call; nullptr puts back the Linux layer's.
    // The caller keeps them alive while they are in use.
    static void use(Operations* operations);

    // The process that owns the window, or 0 when unknown.
    static uint32_t windowProcessId(void* window);
    // The process that owns the foreground window, or 0 when unknown.
    static uint32_t foregroundProcessId();
    static bool current(Angle* angle);
    static bool change(Angle angle);
};
