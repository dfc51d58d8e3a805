/*
 * Tests paint into the memory surface and read pixels back by colour. A set-up step that fails is
 * recorded as a test failure, but the test goes on.
 */
#pragma once
// An open display with one white surface and a drawing context on it, for the painting tests.
#include <gtest/gtest.h>

#include "platform/graphics/Color.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/DisplaySurface.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Surface.h"

struct ToolkitCanvas {
    // Declared first because both members below are constructed from it.
    Display display;
    DisplaySurface screen{display};
    Surface surface{display};

    ToolkitCanvas(int32_t width, int32_t height, ColorRef fill = 0xFFFFFF) {
        EXPECT_EQ(screen.createDib(0, 240, 320), GRAPHICS_OK);
        EXPECT_EQ(surface.create(Surface::FlagSystemMemory, width, height), GRAPHICS_OK);
        EXPECT_EQ(surface.fillRect(nullptr, fill, 0, nullptr), GRAPHICS_OK);
    }

    // Compares after reduction to 16 bits, so neighbouring shades such as 0xFFFFFF and 0xFFFFFE
    // count as the same colour.
    bool is(int32_t x, int32_t y, ColorRef colour) const {
        return surface.pixel(x, y) == toRgb565(colour);
    }
    int32_t countOf(ColorRef colour) const {
        int32_t n = 0;
        for (int32_t y = 0; y < surface.height(); ++y)
            for (int32_t x = 0; x < surface.width(); ++x) n += is(x, y, colour);
        return n;
    }
};
