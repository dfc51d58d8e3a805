#pragma once
// A display for pictures that tests load through the process-wide image cache: the cache keeps
// its records (and their surfaces) for the whole run, so the display they were made on does too.
#include "platform/graphics/Display.h"
#include "platform/graphics/DisplaySurface.h"

inline Display& lastingDisplay() {
    struct Lasting {
        Display display;
        DisplaySurface screen{display};
        Lasting() { screen.createDib(0, 240, 320); }
    };
    // Never destroyed: the cache's pictures refer to it until the process ends.
    static Lasting* lasting = new Lasting();
    return lasting->display;
}
