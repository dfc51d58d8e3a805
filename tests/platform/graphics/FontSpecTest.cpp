/*
 * Checks how a FontSpec finds its font, measures text with it and draws it. A spec refers to a
 * FontRecord that equal requests share, and the record gets its platform font when text is first
 * measured on a usable surface. The face, the base size and the current surface are global
 * settings, so the fixture sets them before each test and a change of face or size drops the fonts
 * already made. Drawing is checked by reading the ink back from a white canvas.
 */
#include "platform/graphics/FontSpec.h"

#include "GraphicsCanvas.h"
#include "platform/core/String.h"
#include "platform/graphics/ClipState.h"
#include "platform/graphics/FontRecord.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "platform/os/FontEngine.h"
#include "platform/os/FontFace.h"

#include <gtest/gtest.h>

namespace {

constexpr ColorRef White = 0xFFFFFF;
constexpr ColorRef Black = 0x000000;

class FontSpecTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests below change the global face and size, so each one has to start from the same
        // pair.
        setFontFace(String(u"Nina"), 10);
        setCurrentSurface(&canvas.surface);
    }
    // The canvas is destroyed after this runs, so the global pointer to its surface must be
    // cleared first.
    void TearDown() override { setCurrentSurface(nullptr); }

    GraphicsCanvas canvas{200, 60};
};

// Ink bounds of everything not white.
struct Ink {
    // The bounds start inside out, so the first ink pixel replaces them all. With no ink, count
    // stays 0 and the bounds mean nothing. Right and bottom are the last ink pixels, not one past
    // them.
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};
Ink inkOf(const GraphicsCanvas& c) {
    Ink ink;
    for (int32_t y = 0; y < c.surface.height(); ++y)
        for (int32_t x = 0; x < c.surface.width(); ++x)
            if (!c.is(x, y, White)) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::max(ink.bottom, y);
                ++ink.count;
            }
    return ink;
}

TEST_F(FontSpecTest, EqualRequestsShareOneRecord) {
    FontSpec byFlags(1, true, false, false);
    FontSpec byBits(1, FontSpec::StyleBold);
    FontSpec underlined(1, true, false, true);
    FontSpec other(2, FontSpec::StyleBold);
    // Compares record pointers: the flags and the style bits must lead to the same object, not
    // just to equal ones.
    EXPECT_EQ(byFlags.record(), byBits.record());
    EXPECT_NE(byFlags.record(), underlined.record());
    EXPECT_NE(byFlags.record(), other.record());
    EXPECT_EQ(underlined.styleBits(), FontSpec::StyleBold | FontSpec::StyleUnderline);
    const int32_t before = fontRecordCount();
    FontSpec again(1, FontSpec::StyleBold | FontSpec::StyleUnderline);
    EXPECT_EQ(again.record(), underlined.record());
    // An unchanged count shows that the repeated request was found and not added.
    EXPECT_EQ(fontRecordCount(), before);
    FontSpec plain;
    FontSpec initialised(2, 7);
    // Replaces the size and style given to the constructor, so the spec ends up on the record of a
    // default one.
    initialised.initDefault();
    EXPECT_EQ(plain.record(), initialised.record());
    EXPECT_EQ(plain.styleBits(), 0);
    EXPECT_EQ(plain.colour(), 0u);
}

TEST_F(FontSpecTest, SizeClassesAskForPointsAtNinetySixDpi) {
    // Points become pixels as points * 96 / 72, rounded down: 8 points give 10, 10 give 13 and 12
    // give 16. The upper limit of 72 points gives 96, and the lower one of 4 gives 5.
    struct Case {
        int32_t base, sizeClass, pixels;
    } cases[] = {
        {10, 0, 10}, {10, 1, 13}, {10, 2, 16},  // 8, 10 and 12 points
        {200, 1, 96},                           // the base is held to 72 points
        {1, 1, 5},                              // and to at least 4
        {-3, 0, 4},                             // 4 * 8 / 10 = 3 points
    };
    for (const Case& c : cases) {
        setFontFace(String(u"Nina"), c.base);
        FontSpec spec(c.sizeClass, 0);
        // Measuring comes first because it is what realises the record; the pixel height is read
        // from it afterwards.
        EXPECT_GT(spec.heightOnCurrentSurface(), 0);
        EXPECT_EQ(spec.record()->requestedPixelHeight(), c.pixels) << c.base << "/" << c.sizeClass;
        EXPECT_EQ(fontBasePoints(), c.base);  // the stored value is kept as given
    }
    setFontFace(String(u"Nina"), 10);
    FontSpec medium;
    // The height is that of the whole cell: the 13 pixels asked for plus 4 of internal leading.
    EXPECT_EQ(medium.heightOnCurrentSurface(), 17);  // DejaVu Sans at 13 pixels, hinted
    EXPECT_EQ(medium.internalLeadingOnCurrentSurface(), 4);
}

TEST_F(FontSpecTest, ChangingTheFaceOrSizeDropsTheFontsOnlyWhenSomethingChanged) {
    FontSpec spec;
    spec.stringWidth(String(u"x"));
    PlatformFont* font = spec.record()->font();
    ASSERT_NE(font, nullptr);
    setFontFace(String(u"Nina"), 10);
    // Setting the same face and size again must not drop the font; pointers held by the record
    // stay as they were.
    EXPECT_EQ(spec.record()->font(), font);
    setFontFace(String(u"Nina"), 12);
    EXPECT_FALSE(spec.record()->isRealized());
    EXPECT_GT(spec.stringWidth(String(u"x")), 0);
    EXPECT_TRUE(spec.record()->isRealized());
    // The default spec asks for the base size itself: 12 points * 96 / 72 = 16 pixels.
    EXPECT_EQ(spec.record()->requestedPixelHeight(), 16);
}

TEST_F(FontSpecTest, AnUnknownFaceMeasuresAsTheFallback) {
    const String text(u"Headline: \u0141\u00f3d\u017a");
    FontSpec spec;
    const int32_t fallback = spec.stringWidth(text);
    setFontFace(String(u"No Such Face At All"), 10);
    // The name is kept as requested even though another face does the measuring.
    EXPECT_EQ(fontFaceName(), String(u"No Such Face At All"));
    EXPECT_EQ(spec.stringWidth(text), fallback);
    setFontFace(String(u"DejaVu Sans Mono"), 10);
    // A face that does exist gives another width, which shows that the equality above is not true
    // of just any face.
    EXPECT_NE(spec.stringWidth(text), fallback);
}

TEST_F(FontSpecTest, CharactersFrom256UpAreMeasuredByTheFont) {
    FontSpec spec;
    // The same font the default spec ends up with: base size 10 gives 13 pixels. Its advances
    // serve as the expected widths.
    auto face = FontEngine::instance().open("DejaVu Sans", 13, false, false, false);
    ASSERT_NE(face, nullptr);
    const String text(u"\u0100\u0416\u20ac\u4e00");
    int32_t expected = 0;
    for (int32_t i = 0; i < text.length(); ++i) expected += face->advance(text.charAt(i));
    EXPECT_GT(face->advance(u'\u0416'), 0);
    EXPECT_EQ(spec.stringWidth(text), expected);
    EXPECT_EQ(spec.spanWidth(text, 1, 2), face->advance(u'\u0416'));
    EXPECT_EQ(spec.record()->charWidth(u'\u0416', canvas.surface), face->advance(u'\u0416'));
    // An end past the text is cut to its length, so this span holds just the last character. An
    // end before the start gives 0.
    EXPECT_EQ(spec.spanWidth(text, 3, 99), face->advance(u'\u4e00'));
    EXPECT_EQ(spec.spanWidth(text, 2, 1), 0);
}

TEST_F(FontSpecTest, FitCountEdges) {
    FontSpec spec;
    const String text(u"Wide words");
    const int32_t first = spec.spanWidth(text, 0, 1);
    const int32_t two = spec.spanWidth(text, 0, 2);
    const int32_t all = spec.stringWidth(text);
    // Keeps the case first - 1 above zero, so it tests a width that is too small and not an empty
    // one.
    ASSERT_GT(first, 1);
    struct Case {
        int32_t width, count, used;
    } cases[] = {
        {0, 0, first},          // not even the first: its width is reported
        {first - 1, 0, first},
        {first, 1, first},      // exactly full still fits
        {two - 1, 1, first},
        {two, 2, two},
        {all, text.length(), all},
        {all + 100, text.length(), all},
    };
    for (const Case& c : cases) {
        // Reset for each case, so a call that leaves used unwritten is noticed.
        int32_t used = -1;
        EXPECT_EQ(spec.spanFitCount(text, 0, text.length(), c.width, &used), c.count) << c.width;
        EXPECT_EQ(used, c.used) << c.width;
    }
    int32_t used = -1;
    EXPECT_EQ(spec.spanFitCount(text, 5, 5, 100, &used), 0);
    EXPECT_EQ(used, 0);
    // The count is relative to the start of the span: room for characters 5 and 6 gives 2, not the
    // index 7.
    EXPECT_EQ(spec.spanFitCount(text, 5, text.length(), spec.spanWidth(text, 5, 7), &used), 2);
}

TEST_F(FontSpecTest, DrawnTextCoversItsMeasuredCellOnly) {
    Graphics g(canvas.surface);
    FontSpec spec;
    spec.setColour(Black);
    const String text(u"Tolvane \u017c\u00f3\u0142w");
    ASSERT_EQ(g.drawString(text, spec, 10, 5), GRAPHICS_OK);
    const Ink ink = inkOf(canvas);
    ASSERT_GT(ink.count, 20);
    // Anti-aliased edges of a glyph such as 'T' may overhang its cell by one pixel.
    EXPECT_GE(ink.left, 10 - 1);
    // The right bound is the last ink pixel, and 10 plus the width is the first column after the
    // cell, so this allows an overhang of one pixel.
    EXPECT_LE(ink.right, 10 + g.measureText(text, spec));
    EXPECT_GE(ink.top, 5);
    EXPECT_LT(ink.bottom, 5 + g.fontHeight(spec));
}

TEST_F(FontSpecTest, TextInkStaysInsideTheClip) {
    Graphics g(canvas.surface);
    FontSpec spec(2, FontSpec::StyleUnderline | FontSpec::StyleItalic);
    spec.setColour(Black);
    // Given as position and size, so the box ends before column 50 and row 18. It also moves the
    // origin: text at (-5, -4) starts at (15, 4) on the canvas.
    ClipState clip(g, Rect(20, 8, 30, 10));
    // Starts left of the box and runs past it on every side.
    ASSERT_EQ(g.drawString(String(u"Clipped text \u0416\u0436"), spec, -5, -4), GRAPHICS_OK);
    EXPECT_EQ(canvas.changedOutside(20, 8, 50, 18, White), 0);
    EXPECT_GT(inkOf(canvas).count, 0);
    clip.restore();

    // A box that the outer clip leaves nothing of draws no text at all.
    GraphicsCanvas other(60, 30);
    Graphics g2(other.surface);
    ClipState away(g2, Rect(100, 100, 10, 10));
    EXPECT_EQ(g2.drawString(String(u"Nothing"), spec, 0, 0), Graphics::NothingDrawn);
    away.restore();
    EXPECT_EQ(inkOf(other).count, 0);
}

TEST_F(FontSpecTest, SubstringsDrawTheirOwnCharactersOnly) {
    Graphics g(canvas.surface);
    FontSpec spec;
    const String text(u"abcdef");
    // Takes a start and a count. The text begins at the given position, with no room left for the
    // skipped "ab", so it must match "cd" drawn alone.
    ASSERT_EQ(g.drawSubstring(text, 2, 2, spec, 0, 0), GRAPHICS_OK);
    GraphicsCanvas reference(200, 60);
    Graphics r(reference.surface);
    ASSERT_EQ(r.drawString(String(u"cd"), spec, 0, 0), GRAPHICS_OK);
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 200; ++x) ASSERT_EQ(canvas.at(x, y), reference.at(x, y));
    EXPECT_EQ(g.drawSubstring(text, 5, 100, spec, 0, 20), GRAPHICS_OK);  // clamped to the text
    EXPECT_EQ(g.drawSubstring(text, -3, 0, spec, 0, 20), GRAPHICS_OK);
}

TEST_F(FontSpecTest, ASpecWithoutARecordMeasuresZeroAndDrawsNothing) {
    FontSpec none(nullptr);
    const String text(u"Nothing here");
    EXPECT_EQ(none.stringWidth(text), 0);
    EXPECT_EQ(none.spanWidth(text, 0, 4), 0);
    EXPECT_EQ(none.heightOnCurrentSurface(), 0);
    EXPECT_EQ(none.internalLeadingOnCurrentSurface(), 0);
    EXPECT_EQ(none.styleBits(), 0);
    int32_t used = -1;
    EXPECT_EQ(none.spanFitCount(text, 0, text.length(), 100, &used), 0);
    EXPECT_EQ(used, 0);
    Graphics g(canvas.surface);
    EXPECT_EQ(g.measureText(text, none), 0);
    EXPECT_EQ(g.fontHeight(none), 0);
    // Having no font is not an error for the caller: the call succeeds and leaves the canvas
    // white.
    EXPECT_EQ(g.drawString(text, none, 0, 0), GRAPHICS_OK);
    EXPECT_EQ(inkOf(canvas).count, 0);
}

TEST_F(FontSpecTest, WithoutACurrentSurfaceNothingIsMeasured) {
    setCurrentSurface(nullptr);
    FontSpec spec;
    EXPECT_EQ(spec.stringWidth(String(u"abc")), 0);
    EXPECT_EQ(spec.heightOnCurrentSurface(), 0);
}

TEST_F(FontSpecTest, ALockedSurfaceRefusesTextAndStaysUnrealised) {
    setFontFace(String(u"Nina"), 11);  // forces a new platform font
    FontSpec spec;
    SurfaceLockInfo info;
    ASSERT_EQ(canvas.surface.lock(&info), GRAPHICS_OK);
    // A locked surface cannot be used to realise the font, so the width is 0 and the record stays
    // as it was, ready for a later try.
    EXPECT_EQ(spec.stringWidthOn(String(u"abc"), canvas.surface), 0);
    EXPECT_FALSE(spec.record()->isRealized());
    EXPECT_EQ(spec.drawText(canvas.surface, u"abc", 3, 0, 0), GRAPHICS_OK);  // nothing to draw with
    ASSERT_EQ(canvas.surface.unlock(), GRAPHICS_OK);
    // Realises the font while the surface is unlocked. The next draw therefore has something to
    // draw with and reports the lock, where the one above returned success.
    spec.stringWidthOn(String(u"abc"), canvas.surface);
    ASSERT_EQ(canvas.surface.lock(&info), GRAPHICS_OK);
    EXPECT_EQ(spec.drawText(canvas.surface, u"abc", 3, 0, 0), SURFACE_E_LOCKED);
    canvas.surface.unlock();
}

TEST_F(FontSpecTest, ListsFacesAndSizes) {
    StringVector faces;
    listFontFaces(faces);
    EXPECT_GE(faces.indexOf(String(u"DejaVu Sans")), 0);
    IntVector sizes;
    listFontSizes(sizes, String(u"DejaVu Sans"));
    ASSERT_EQ(sizes.count(), 16);
    EXPECT_EQ(sizes.get(0), 6);
    EXPECT_EQ(sizes.get(1), 8);
    EXPECT_EQ(sizes.get(15), 36);
    IntVector none;
    listFontSizes(none, String(u"No Such Face At All"));
    // Listing sizes does not use the fallback face, unlike measuring: an unknown name gives an
    // empty list.
    EXPECT_EQ(none.count(), 0);
}

}  // namespace
