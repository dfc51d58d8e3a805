#pragma once
// A display opened at a small size, with helpers to make and read surfaces, for the surface,
// display and decoder tests.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/Display.h"
#include "platform/graphics/DisplayState.h"
#include "platform/graphics/DisplaySurface.h"
#include "platform/graphics/Surface.h"

class OpenDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isOpen());
        ASSERT_EQ(screen.setOrientation(orientation()), 0);
        ASSERT_EQ(screen.createDib(0, 32, 24), 0);
    }
    virtual uint32_t orientation() const { return 1; }

    // A surface whose pixel (x, y) is x + 16 * y + base.
    void makePattern(Surface& s, int32_t w, int32_t h, uint16_t base = 0x100) {
        ASSERT_EQ(s.create(Surface::FlagSystemMemory, w, h), 0);
        SurfaceLockInfo info;
        ASSERT_EQ(s.lock(&info), 0);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                info.bits[x * (info.xPitch / 2) + y * (info.yPitch / 2)] = static_cast<uint16_t>(base + x + 16 * y);
            }
        }
        ASSERT_EQ(s.unlock(), 0);
    }

    static std::vector<uint16_t> pixelsOf(const Surface& s) {
        std::vector<uint16_t> out;
        for (int32_t y = 0; y < s.height(); ++y) {
            for (int32_t x = 0; x < s.width(); ++x) {
                out.push_back(s.pixel(x, y));
            }
        }
        return out;
    }

    Display display;
    DisplaySurface screen{display};
};
