#pragma once
// The drawing context a surface lends out (Surface::getDC) so that the text layer can draw into
// its pixels: a 16-bit RGB565 bitmap with rows top-down, plus the state a text call needs. For the
// screen's back buffer it sits on the display's own bitmap; for any other surface on a copy that
// goes back into the surface when the context is released.
#include <cstdint>

#include "platform/graphics/Color.h"

class PlatformFont;  // the text layer's realised font

struct DeviceContext {
    static constexpr int32_t DefaultDpi = 96;

    uint16_t* bits = nullptr;  // pixel (x, y) is bits[y * stride + x]
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  // pixels per row (the width rounded up to even)
    int32_t dpi = DefaultDpi;
    PlatformFont* selectedFont = nullptr;  // not owned
    ColorRef textColor = 0;
};
