/*
 * Checks the glyph strips a SystemFont draws into BitmapFont surfaces and the scan that turns a
 * strip into per-character tables. The fixture opens a 240 x 320 display before a strip is built,
 * because rebuild() fails without one. The tests then read pixels back through pixel() and compare
 * the tables with the glyph advances. Colours go in with red in the low byte and come back as
 * RGB565, so 0x0000FF reads as 0xF800.
 */
#include "platform/graphics/BitmapFont.h"

#include "platform/graphics/Display.h"
#include "platform/graphics/DisplayState.h"
#include "platform/graphics/DisplaySurface.h"
#include "platform/graphics/SystemFont.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t Magenta = 0xF81F;
constexpr uint16_t WhitePixel = 0xFFFF;

class BitmapFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        // isOpen() already holds before createDib(), so it does not tell whether there is a
        // display bitmap. Building strips needs the second step as well.
        ASSERT_TRUE(display.isOpen());
        ASSERT_EQ(screen.createDib(0, 240, 320), GRAPHICS_OK);
    }

    // Start of the cell of character k (0 = the space) in a strip.
    int32_t cellStart(const SystemFont& font, int32_t k, bool outlined) const {
        int32_t s = 0;
        // An outlined cell is two columns wider than a plain one, for the frame on both sides.
        // With the space's advance of 5, '!' starts at column 5 in the plain strip and at column 7
        // in the outlined one.
        for (int32_t i = 0; i < k; ++i) s += font.glyphs().advance[i] + (outlined ? 2 : 0);
        return s;
    }

    Display display;
    // Built from display, so it must stay declared after it; members are constructed in
    // declaration order and destroyed in reverse.
    DisplaySurface screen{display};
};

TEST_F(BitmapFontTest, PlainStripHasMarkersOverTheInkOfEachGlyph) {
    SystemFont font(display);
    ASSERT_EQ(font.rebuild(0xFFFFFF), GRAPHICS_OK);
    const BitmapFont& strip = font.plain();
    ASSERT_EQ(strip.width(), 460);
    ASSERT_EQ(strip.height(), 6);
    // Row 0 carries the markers: white over a glyph's columns, magenta in the gap between glyphs.
    // The space has advance 5, so columns 0 to 3 are marked and column 4 is the gap.
    for (int32_t x = 0; x <= 3; ++x) EXPECT_EQ(strip.pixel(x, 0), WhitePixel) << x;
    EXPECT_EQ(strip.pixel(4, 0), Magenta);
    // '!' follows the space (advance 5): ink in column 5, rows 1, 2, 3 and 5.
    for (int32_t y : {1, 2, 3, 5}) EXPECT_EQ(strip.pixel(5, y), WhitePixel) << y;
    EXPECT_EQ(strip.pixel(5, 4), Magenta);
    EXPECT_EQ(strip.pixel(6, 1), Magenta);
}

TEST_F(BitmapFontTest, OutlinedStripFramesTheInkInBlack) {
    SystemFont font(display);
    ASSERT_EQ(font.rebuild(0x0000FF), GRAPHICS_OK);
    const BitmapFont& strip = font.outlined();
    ASSERT_EQ(strip.width(), 620);
    ASSERT_EQ(strip.height(), 8);
    // The code 0x49 is glyph 41. Its cell has 2 + 2 = 4 columns: frame at s, ink at s + 1, frame
    // at s + 2, then the gap.
    const int32_t s = cellStart(font, 0x49 - 0x20, true);  // 'I', advance 2
    for (int32_t y = 2; y <= 6; ++y) {
        EXPECT_EQ(strip.pixel(s + 1, y), 0xF800) << y;
        EXPECT_EQ(strip.pixel(s, y), 0) << y;
        EXPECT_EQ(strip.pixel(s + 2, y), 0) << y;
    }
    EXPECT_EQ(strip.pixel(s + 1, 1), 0);
    EXPECT_EQ(strip.pixel(s + 1, 7), 0);
    // The frame covers direct neighbours but not diagonal ones: (s, 1) touches the top ink pixel
    // (s + 1, 2) at a corner, so it keeps the background colour.
    EXPECT_EQ(strip.pixel(s, 1), Magenta);
    EXPECT_EQ(strip.pixel(s + 1, 0), WhitePixel);  // the marker over the ink
    EXPECT_EQ(strip.pixel(s, 0), Magenta);
}

TEST_F(BitmapFontTest, ScannedTablesLocateEveryCharacter) {
    SystemFont font(display);
    ASSERT_EQ(font.rebuild(0xFFFFFF), GRAPHICS_OK);
    for (bool outlined : {false, true}) {
        const FontTables& t = (outlined ? font.outlined() : font.plain()).tables();
        ASSERT_TRUE(t.isAllocated());
        EXPECT_EQ(t.markerMode, 1);
        EXPECT_EQ(t.stripWidth, outlined ? 620 : 460);
        // The marker row is not part of the glyph: the strips are 8 and 6 rows high, which leaves
        // 7 and 5.
        EXPECT_EQ(t.glyphHeight, outlined ? 7 : 5);
        EXPECT_EQ(t.spacing, 1);
        for (int32_t k = 0; k < SystemFont::GlyphCount; ++k) {
            const int32_t c = k + 0x20;
            const int32_t advance = font.glyphs().advance[k];
            const int32_t s = cellStart(font, k, outlined);
            // The space has no ink and so gets no frame. In the outlined strip its marker starts
            // one column into the cell, and its width and bearings match the plain strip.
            if (k == 0) {
                EXPECT_EQ(t.xOffset[c], outlined ? s + 1 : s);
                EXPECT_EQ(t.width[c], advance - 1);
                EXPECT_EQ(t.leftBearing[c], 0);
                EXPECT_EQ(t.rightBearing[c], 0);
                continue;
            }
            EXPECT_EQ(t.xOffset[c], s) << outlined << " " << c;
            // Width, both bearings and the spacing add up to the advance in either strip. For 'I'
            // with advance 2 that is 1 + 0 + 0 + 1 when plain and 3 - 1 - 1 + 1 when outlined.
            EXPECT_EQ(t.width[c], outlined ? advance + 1 : advance - 1) << outlined << " " << c;
            EXPECT_EQ(t.leftBearing[c], outlined ? -1 : 0) << outlined << " " << c;
            EXPECT_EQ(t.rightBearing[c], outlined ? -1 : 0) << outlined << " " << c;
        }
        EXPECT_EQ(t.width[0x7B], 0);
    }
}

TEST_F(BitmapFontTest, StripsAreRebuiltTheSameInATurnedLayout) {
    SystemFont upright(display);
    ASSERT_EQ(upright.rebuild(0xFFFFFF), GRAPHICS_OK);
    ASSERT_EQ(screen.setOrientation(DisplaySurface::OrientationQuarter), GRAPHICS_OK);
    SystemFont turned(display);
    ASSERT_EQ(turned.rebuild(0xFFFFFF), GRAPHICS_OK);
    // A step other than 1 proves that the turned strip really is laid out differently in memory.
    // Without this the pixel comparison below could pass on two identical layouts.
    ASSERT_NE(turned.plain().xStep(), 1);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 460; ++x)
            ASSERT_EQ(turned.plain().pixel(x, y), upright.plain().pixel(x, y)) << x << "," << y;
    for (int32_t c = 0; c < 256; ++c) {
        EXPECT_EQ(turned.outlined().tables().xOffset[c], upright.outlined().tables().xOffset[c]);
        EXPECT_EQ(turned.outlined().tables().width[c], upright.outlined().tables().width[c]);
    }
}

TEST_F(BitmapFontTest, ScanRefusals) {
    SystemFont font(display);
    ASSERT_EQ(font.rebuild(0xFFFFFF), GRAPHICS_OK);
    BitmapFont& strip = font.plain();
    const int32_t one = 1;
    // ScanSpacing promises a spacing value, so a null pointer for it is refused. A null order is
    // fine and means the default one, but an empty order is not.
    EXPECT_EQ(strip.scan(nullptr, 0xFF00FF, BitmapFont::ScanSpacing, nullptr), E_INVALIDARG);
    EXPECT_EQ(strip.scan(u"", 0xFF00FF, 0, nullptr), E_INVALIDARG);
    EXPECT_FALSE(strip.isLocked());

    BitmapFont empty(display);
    EXPECT_EQ(empty.scan(nullptr, 0xFF00FF, 0, nullptr), SURFACE_E_NO_BUFFER);

    SurfaceLockInfo info;
    ASSERT_EQ(strip.lock(&info), GRAPHICS_OK);
    // The scan does not share a lock the caller already holds, so the strip must be unlocked
    // before it is scanned again.
    EXPECT_EQ(strip.scan(nullptr, 0xFF00FF, 0, nullptr), SURFACE_E_LOCKED);
    ASSERT_EQ(strip.unlock(), GRAPHICS_OK);

    // The default order names 96 characters; the strip's 91 are found and the rest stay 0.
    EXPECT_EQ(strip.scan(nullptr, 0xFF00FF, BitmapFont::ScanSpacing, &one), GRAPHICS_OK);
    EXPECT_EQ(strip.tables().width[0x7D], 0);

    // A glyph without its marker: the two passes disagree and the tables are dropped.
    ASSERT_EQ(strip.drawLine(5, 0, 5, 0, 0xFF00FF, 0, nullptr), GRAPHICS_OK);
    EXPECT_EQ(strip.scan(nullptr, 0xFF00FF, BitmapFont::ScanSpacing, &one), SURFACE_E_BAD_IMAGE);
    // A failed scan also throws away the tables of the earlier successful one, so callers must
    // check isAllocated() after an error.
    EXPECT_FALSE(strip.tables().isAllocated());
    EXPECT_EQ(strip.tables().stripWidth, 0);
    EXPECT_FALSE(strip.isLocked());
}

TEST_F(BitmapFontTest, StripWithoutMarkersIsReadByInkRuns) {
    BitmapFont strip(display);
    ASSERT_EQ(strip.create(Surface::FlagSystemMemory, 12, 3), GRAPHICS_OK);
    ASSERT_EQ(strip.fillRect(nullptr, 0xFF00FF, 0, nullptr), GRAPHICS_OK);
    // Blank columns 0-1 (the space), ink in 2-3 ('a', row 0 counts here) and 5 ('b').
    ASSERT_EQ(strip.drawLine(2, 0, 3, 0, 0x000000, 0, nullptr), GRAPHICS_OK);
    ASSERT_EQ(strip.drawLine(5, 0, 5, 2, 0xFFFFFF, 0, nullptr), GRAPHICS_OK);
    // Without markers, columns that differ from the given background form the glyphs, whatever
    // their colour: black for 'a', white for 'b'. Row 0 belongs to the glyphs here, so the height
    // is the full 3.
    ASSERT_EQ(strip.scan(u" ab", 0xFF00FF, BitmapFont::ScanNoMarkers, nullptr), GRAPHICS_OK);
    const FontTables& t = strip.tables();
    EXPECT_EQ(t.markerMode, 0);
    EXPECT_EQ(t.glyphHeight, 3);
    EXPECT_EQ(t.spacing, 0);
    EXPECT_EQ(t.xOffset[' '], 0);
    EXPECT_EQ(t.width[' '], 2);
    EXPECT_EQ(t.xOffset['a'], 2);
    EXPECT_EQ(t.width['a'], 2);
    EXPECT_EQ(t.xOffset['b'], 5);
    EXPECT_EQ(t.width['b'], 1);
    // Starts at a value other than magenta, so the check shows that the strip's colour key is now
    // the background colour passed to the scan.
    ColorRef key = 0;
    EXPECT_EQ(strip.getColorKey(&key), GRAPHICS_OK);
    EXPECT_EQ(key, 0xFF00FFu);
}

TEST_F(BitmapFontTest, OpeningTheDisplayBuildsItsStripsInTheStoredColour) {
    SystemFont* font = display.state()->systemFont.get();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->plain().pixel(0, 0), WhitePixel);
    EXPECT_EQ(font->plain().pixel(5, 1), WhitePixel);
    EXPECT_TRUE(font->outlined().tables().isAllocated());
    // Redraws the strips at once and in the same SystemFont object: the pointer fetched above is
    // used again below, where green reads back as 0x07E0.
    ASSERT_EQ(display.state()->setSystemFontColor(0x00FF00), GRAPHICS_OK);
    EXPECT_EQ(font->plain().pixel(5, 1), 0x07E0);
    EXPECT_EQ(font->plain().pixel(0, 0), WhitePixel);  // markers stay white
}

// Does without the fixture because it needs a display that has no bitmap yet.
TEST(BitmapFontClosedDisplayTest, BuildingOnAClosedDisplayFailsAtTheLock) {
    Display display;
    SystemFont font(display);
    EXPECT_NE(font.rebuild(0xFFFFFF), GRAPHICS_OK);
    EXPECT_FALSE(font.plain().tables().isAllocated());
    EXPECT_FALSE(font.outlined().hasBuffer());  // the plain strip's failure stops the build
}

}  // namespace
