#pragma once
// The start-up record the entry point fills and the frame copies at construction.
#include "platform/core/String.h"

#include <cstdint>

struct AppConfig {
    bool hasInstance = true;             // the program's own resources are there
    String title;                        // window caption: the brand's application title
    uint32_t displayMode = 1;            // orientation given to the display when it opens
    bool doubleClicks = false;           // deliver double clicks of the stylus
    bool renderWhenInactive = false;     // draw frames while the window is inactive
    int32_t width = 640;                 // replaced by the visible screen when the window is made
    int32_t height = 480;
    int32_t iconId = 1002;
    int32_t windowScale = 1;             // the desktop window's integer zoom
};
