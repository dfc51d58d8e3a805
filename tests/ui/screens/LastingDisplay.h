#pragma once
// A display for pictures that tests load through the process-wide image cache: the cache keeps
// its records (and their surfaces) for the whole run, so the display they were made on does too.
#include "platform/graphics/Display.h"
#include "platform/graphics/DisplaySurface.h"

inline Display& lastingDisplay() {
    static Display* display = [] {
        auto* made = new Display();
        auto* screen = new DisplaySurface(*made);
        screen->createDib(0, 240, 320);
        return made;
    }();
    return *display;
}
