#pragma once
// An open display with one ordinary surface to draw into, for the drawing-context and text tests.
#include "platform/graphics/Color.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/DisplaySurface.h"
#include "platform/graphics/Surface.h"

#include <gtest/gtest.h>

struct GraphicsCanvas {
    Display display;
    DisplaySurface screen{display};
    Surface surface{display};

    GraphicsCanvas(int32_t width, int32_t height, ColorRef fill = 0xFFFFFF) {
        EXPECT_EQ(screen.createDib(0, 240, 320), GRAPHICS_OK);
        EXPECT_EQ(surface.create(Surface::FlagSystemMemory, width, height), GRAPHICS_OK);
        EXPECT_EQ(surface.fillRect(nullptr, fill, 0, nullptr), GRAPHICS_OK);
    }

    uint16_t at(int32_t x, int32_t y) const { return surface.pixel(x, y); }
    bool is(int32_t x, int32_t y, ColorRef colour) const { return at(x, y) == toRgb565(colour); }
    // Pixels that differ from the colour, outside the rectangle [left, right) x [top, bottom).
    int32_t changedOutside(int32_t left, int32_t top, int32_t right, int32_t bottom,
                           ColorRef colour) const {
        int32_t n = 0;
        for (int32_t y = 0; y < surface.height(); ++y)
            for (int32_t x = 0; x < surface.width(); ++x) {
                const bool inside = x >= left && x < right && y >= top && y < bottom;
                n += !inside && !is(x, y, colour);
            }
        return n;
    }
};
