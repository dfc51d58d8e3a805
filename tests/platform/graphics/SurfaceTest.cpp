#include <gtest/gtest.h>

#include "platform/graphics/Color.h"
#include "platform/graphics/DeviceContext.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

TEST(ColorModel, ConvertsColorRefsTo565AndBack) {
    EXPECT_EQ(toRgb565(0x00FF00FF), 0xF81F);
    EXPECT_EQ(toRgb565(0x00FFFFFF), 0xFFFF);
    EXPECT_EQ(toRgb565(0xFF0000FF), 0xF800);  // the top byte has no effect
    EXPECT_EQ(toRgb565(0x0000FF00), 0x07E0);
    EXPECT_EQ(toRgb565(0x00FF0000), 0x001F);
    EXPECT_EQ(toRgb565(0x00070307), 0x0000);  // low bits are dropped
    EXPECT_EQ(red8(0xF800), 0xF8u);
    EXPECT_EQ(green8(0x07E0), 0xFCu);
    EXPECT_EQ(blue8(0x001F), 0xF8u);
    EXPECT_EQ(toColorRef(0xFFFF), 0x00F8FCF8u);
}

using SurfaceTest = OpenDisplay;

TEST_F(SurfaceTest, PadsTheBufferToEvenSizesAndClearsIt) {
    Surface s(display);
    ASSERT_EQ(s.create(Surface::FlagSystemMemory | Surface::FlagClear, 3, 3), 0);
    EXPECT_EQ(s.bufferSize(), 32u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(s.pixels()[i], 0);
    }
}
