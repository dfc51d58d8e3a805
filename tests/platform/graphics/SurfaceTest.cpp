/*
 * Exercises surfaces as a caller uses them: creating a buffer, setting a clip, filling, copying,
 * mask blitting and drawing lines, locking, lending a device context and loading a bitmap. Most
 * tests work on the fixture's open display, create one or more surfaces, draw, and read single
 * pixels or the whole picture back. Besides the picture they pin down the state rules: an
 * operation answers with a specific code when the buffer is absent, locked or read-only, or when
 * the display was closed or turned after the surface was created. The last test runs once per
 * orientation and expects the same picture from four memory layouts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/DeviceContext.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

TEST(ColorModel, ConvertsColorRefsTo565AndBack) {
    EXPECT_EQ(toRgb565(0x00FF00FF), 0xF81F);
    EXPECT_EQ(toRgb565(0x00FFFFFF), 0xFFFF);
    EXPECT_EQ(toRgb565(0xFF0000FF), 0xF800);  // the top byte has no effect
    EXPECT_EQ(toRgb565(0x0000FF00), 0x07E0);
    EXPECT_EQ(toRgb565(0x00FF0000), 0x001F);
    // Red and blue drop three bits and green two, so 7, 3 and 7 all become 0.
    EXPECT_EQ(toRgb565(0x00070307), 0x0000);  // low bits are dropped
    EXPECT_EQ(red8(0xF800), 0xF8u);
    EXPECT_EQ(green8(0x07E0), 0xFCu);
    EXPECT_EQ(blue8(0x001F), 0xF8u);
    // Fields are shifted back without filling the low bits, so white returns as F8, FC, F8 and a
    // round trip through 565 is not exact for a general colour.
    EXPECT_EQ(toColorRef(0xFFFF), 0x00F8FCF8u);
    EXPECT_EQ(grey565(128), 0x8410);
}

using SurfaceTest = OpenDisplay;

TEST_F(SurfaceTest, PadsTheBufferToEvenSizesAndClearsIt) {
    Surface s(display);
    ASSERT_EQ(s.create(Surface::FlagSystemMemory | Surface::FlagClear, 3, 3), 0);
    // 3 x 3 is padded to 4 x 4, which makes 16 pixels of two bytes.
    EXPECT_EQ(s.bufferSize(), 32u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(s.pixels()[i], 0);
    }
    EXPECT_EQ(s.xStep(), 1);
    // The row step follows the padded width of 4, not the visible width of 3, so code that walks
    // rows must use yStep.
    EXPECT_EQ(s.yStep(), 4);
}

TEST_F(SurfaceTest, ReusesTheBufferForTheSameOrExchangedSize) {
    Surface s(display);
    ASSERT_EQ(s.create(0x100, 5, 7), 0);
    const uint16_t* buffer = s.pixels();
    SurfaceRect clip{1, 1, 3, 3}, got;
    ASSERT_EQ(s.setClipRect(&clip), 0);
    // Creating again with the same size keeps both the buffer and the clip that was set.
    ASSERT_EQ(s.create(0x100, 5, 7), 0);
    EXPECT_EQ(s.pixels(), buffer);
    ASSERT_EQ(s.getClipRect(&got), 0);
    EXPECT_EQ(got, clip);
    // Exchanging width and height needs the same amount of memory, 6 x 8 or 8 x 6 after padding,
    // so the buffer stays. The old clip belonged to the other shape and is emptied.
    ASSERT_EQ(s.create(0x100, 7, 5), 0);
    EXPECT_EQ(s.pixels(), buffer);
    EXPECT_EQ(s.width(), 7);
    ASSERT_EQ(s.getClipRect(&got), 0);
    EXPECT_TRUE(got.isEmpty());
    // A size of zero succeeds and gives up the buffer.
    ASSERT_EQ(s.create(0x100, 0, 0), 0);
    EXPECT_FALSE(s.hasBuffer());
}

TEST_F(SurfaceTest, RefusesBadFlagsAndSizes) {
    struct Case {
        uint32_t flags;
        int32_t w, h;
        GraphicsResult result;
    };
    // The size rows stand on both sides of the limit: 65534 is accepted and 65535 refused for
    // either side, as are negative sizes.
    const Case cases[] = {
        {0x200, 4, 4, SURFACE_E_UNSUPPORTED}, {0x300, 4, 4, E_INVALIDARG},   {0x400, 4, 4, E_INVALIDARG},
        {0xE00, 4, 4, E_INVALIDARG},          {0x208, 4, 4, E_INVALIDARG},   {0x1000, 4, 4, E_INVALIDARG},
        {0x8100, 4, 4, E_INVALIDARG},         {0x100, 65535, 1, E_INVALIDARG}, {0x100, 1, 65535, E_INVALIDARG},
        {0x100, -1, 4, E_INVALIDARG},         {0x100, 4, -2, E_INVALIDARG},  {0x10F, 2, 2, 0},
        {0x0, 2, 2, 0},                       {0x100, 65534, 1, 0},
    };
    for (const Case& c : cases) {
        // A new surface for each row, so that a buffer from an earlier success can't hide a
        // refused call that created one.
        Surface s(display);
        EXPECT_EQ(s.create(c.flags, c.w, c.h), c.result) << std::hex << c.flags << " " << c.w << "x" << c.h;
        if (c.result < 0) {
            EXPECT_FALSE(s.hasBuffer());
        } else {
            // This holds for the row with flags 0x0 as well: create sets the system memory flag
            // itself.
            EXPECT_TRUE(s.flags() & Surface::FlagSystemMemory);
        }
    }
}

TEST_F(SurfaceTest, NormalisesAndIntersectsTheClip) {
    Surface s(display);
    ASSERT_EQ(s.create(0x100, 20, 20), 0);
    struct Case {
        SurfaceRect in, out;
    };
    // The corners are put in order first and then cut to the surface: {5, 12, -3, 2} becomes {-3,
    // 2, 5, 12} and then {0, 2, 5, 12}. A rectangle wholly outside is not reset to zeros; it keeps
    // its crossed edges, 30 to 20, and counts as empty.
    const Case cases[] = {
        {{-10, -10, 5, 5}, {0, 0, 5, 5}},
        {{5, 12, -3, 2}, {0, 2, 5, 12}},
        {{30, 30, 40, 40}, {30, 30, 20, 20}},  // empty: no clipping
        {{2, 3, 25, 26}, {2, 3, 20, 20}},
    };
    for (const Case& c : cases) {
        SurfaceRect got;
        ASSERT_EQ(s.setClipRect(&c.in), 0);
        ASSERT_EQ(s.getClipRect(&got), 0);
        EXPECT_EQ(got, c.out);
    }
    // A null clip means the whole surface, which is not the same as an empty one: the whole
    // surface cuts drawing at its edges, an empty clip does no cutting.
    ASSERT_EQ(s.setClipRect(nullptr), 0);
    SurfaceRect got;
    ASSERT_EQ(s.getClipRect(&got), 0);
    EXPECT_EQ(got, (SurfaceRect{0, 0, 20, 20}));
    EXPECT_EQ(s.getClipRect(nullptr), E_INVALIDARG);

    // An empty clip means drawing is not clipped.
    SurfaceRect far{30, 30, 40, 40};
    ASSERT_EQ(s.setClipRect(&far), 0);
    ASSERT_EQ(s.fillRect(nullptr, 0xFFFFFF, 0, nullptr), 0);
    EXPECT_EQ(s.pixel(19, 19), 0xFFFF);
}

TEST_F(SurfaceTest, ClippedAwayFillDrawsNothingAndAPartlyOutsideOneIsRefused) {
    Surface s(display);
    ASSERT_EQ(s.create(0x101, 8, 8), 0);
    SurfaceRect clip{0, 0, 4, 4}, away{5, 5, 7, 7}, partly{6, 6, 10, 10};
    ASSERT_EQ(s.setClipRect(&clip), 0);
    // The rectangle lies on the surface but outside the clip, so nothing is left to draw and the
    // call still succeeds.
    EXPECT_EQ(s.fillRect(&away, 0xFFFFFF, 0, nullptr), 0);
    EXPECT_EQ(pixelsOf(s), std::vector<uint16_t>(64, 0));
    SurfaceRect none{0, 0, 0, 0};
    ASSERT_EQ(s.setClipRect(&none), 0);
    // With an empty clip there is no cutting, so a rectangle that reaches 10 on a surface of 8 is
    // refused as a whole and no part of it is drawn.
    EXPECT_EQ(s.fillRect(&partly, 0xFFFFFF, 0, nullptr), SURFACE_E_OUTSIDE);
    EXPECT_EQ(pixelsOf(s), std::vector<uint16_t>(64, 0));
    // With the no-bounds-test flag the caller vouches for the area; inside it works as usual.
    ASSERT_EQ(s.create(0x105, 8, 8), 0);
    SurfaceRect inner{1, 1, 2, 2};
    EXPECT_EQ(s.fillRect(&inner, 0xFFFFFF, 0, nullptr), 0);
    EXPECT_EQ(s.pixel(1, 1), 0xFFFF);
}

TEST_F(SurfaceTest, WholeSurfaceFillCoversThePadding) {
    Surface s(display);
    ASSERT_EQ(s.create(0x100, 3, 3), 0);
    ASSERT_EQ(s.fillRect(nullptr, 0x0000FF, 0, nullptr), 0);
    // Reads all 16 stored pixels, not just the 9 visible ones. A fill without a rectangle writes
    // the padding too.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(s.pixels()[i], 0xF800);
    }
}

TEST_F(SurfaceTest, TintBlitIsAFillThatReadsNoSource) {
    Surface dst(display), src(display);
    ASSERT_EQ(dst.create(0x101, 6, 6), 0);
    makePattern(src, 4, 4);
    DrawFx fx;
    fx.opacityOrTint = 0x0000FF;
    // Only the size of this rectangle counts for a tint: 2 x 3 placed at (1, 2) covers columns 1
    // and 2 and rows 2 to 4.
    SurfaceRect from{0, 0, 2, 3};
    ASSERT_EQ(dst.blt(1, 2, &src, &from, Surface::BltTint, &fx), 0);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            bool inside = x >= 1 && x < 3 && y >= 2 && y < 5;
            EXPECT_EQ(dst.pixel(x, y), inside ? 0xF800 : 0) << x << "," << y;
        }
    }
    fx.bltOpacity = 128;
    ASSERT_EQ(dst.blt(0, 0, &src, &from, Surface::BltTint | Surface::BltOpacity, &fx), 0);
    // The first tint did not reach (0, 0), so the pixel is still black and the half rule gives red
    // 15.
    EXPECT_EQ(dst.pixel(0, 0), half565(0, 0xF800));
    EXPECT_EQ(dst.blt(0, 0, &src, &from, Surface::BltTint, nullptr), E_INVALIDARG);
}

TEST_F(SurfaceTest, CopiesAndBlendsRectanglesAndKeys) {
    Surface dst(display), src(display);
    ASSERT_EQ(dst.create(0x101, 8, 6), 0);
    makePattern(src, 5, 5);
    // A 3 x 2 part placed at (2, 3) ends at (4, 4), which comes from source pixel (3, 2). The two
    // zero checks look just past its right edge and just before its left one.
    SurfaceRect from{1, 1, 4, 3};
    ASSERT_EQ(dst.blt(2, 3, &src, &from, 0, nullptr), 0);
    EXPECT_EQ(dst.pixel(2, 3), src.pixel(1, 1));
    EXPECT_EQ(dst.pixel(4, 4), src.pixel(3, 2));
    EXPECT_EQ(dst.pixel(5, 4), 0);
    EXPECT_EQ(dst.pixel(1, 3), 0);
    // The key is built from a stored pixel. Going to a colour value and back keeps all its 565
    // bits, so it matches that pixel exactly.
    ASSERT_EQ(src.setColorKey(toColorRef(src.pixel(0, 0))), 0);
    ColorRef key;
    ASSERT_EQ(src.getColorKey(&key), 0);
    EXPECT_EQ(src.getColorKey(nullptr), E_INVALIDARG);
    ASSERT_EQ(dst.blt(0, 0, &src, nullptr, Surface::BltColorKey, nullptr), 0);
    EXPECT_EQ(dst.pixel(0, 0), 0);  // the key pixel is skipped
    EXPECT_EQ(dst.pixel(1, 0), src.pixel(1, 0));
    // Whole-surface copy with equal layouts.
    Surface same(display);
    ASSERT_EQ(same.create(0x100, 5, 5), 0);
    ASSERT_EQ(same.blt(0, 0, &src, nullptr, 0, nullptr), 0);
    EXPECT_EQ(pixelsOf(same), pixelsOf(src));
}

// Shifts a rectangle by at most one pixel in each direction, including not at all, within the same
// surface. Whichever order the rows and pixels are taken in, some of these shifts would read a
// pixel already overwritten, so the result is compared with the same blit from an untouched copy.
// The blended variant matters because it reads the destination as well.
TEST_F(SurfaceTest, SelfOverlappingBlitsReadTheSourceBeforeWritingIt) {
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (uint32_t flags : {0u, Surface::BltOpacity}) {
                Surface s(display), reference(display);
                makePattern(s, 7, 6);
                makePattern(reference, 7, 6);
                Surface original(display);
                makePattern(original, 7, 6);
                DrawFx fx;
                fx.bltOpacity = 200;
                // The margin of one pixel around the rectangle keeps each shifted copy on the 7 x
                // 6 surface, so no clipping takes part.
                SurfaceRect from{1, 1, 6, 5};
                ASSERT_EQ(s.blt(1 + dx, 1 + dy, &s, &from, flags, &fx), 0);
                ASSERT_EQ(reference.blt(1 + dx, 1 + dy, &original, &from, flags, &fx), 0);
                EXPECT_EQ(pixelsOf(s), pixelsOf(reference)) << dx << "," << dy << " flags " << flags;
            }
        }
    }
}

TEST_F(SurfaceTest, LentDeviceContextShowsTheSurfaceUprightAndComesBack) {
    Surface s(display);
    makePattern(s, 3, 2);
    DeviceContext* dc = nullptr;
    ASSERT_EQ(s.getDC(&dc), 0);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->width, 3);
    EXPECT_EQ(dc->height, 2);
    // The stride is the padded width, so the three visible pixels of a row are followed by one of
    // padding.
    EXPECT_EQ(dc->stride, 4);
    EXPECT_EQ(dc->dpi, 96);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(dc->bits[y * dc->stride + x], s.pixel(x, y));
        }
    }
    DeviceContext* second = nullptr;
    // While the context is lent the surface counts as locked for drawing and for a second loan,
    // and a plain unlock can't end the loan; it has its own answer.
    EXPECT_EQ(s.getDC(&second), SURFACE_E_LOCKED);
    EXPECT_EQ(s.unlock(), SURFACE_E_DC_OUT);
    EXPECT_EQ(s.fillRect(nullptr, 0, 0, nullptr), SURFACE_E_LOCKED);
    dc->bits[1 * dc->stride + 2] = 0xABCD;
    DeviceContext other;
    // A foreign or null context is refused and the loan goes on, which the successful release
    // below shows.
    EXPECT_EQ(s.releaseDC(&other), E_INVALIDARG);
    EXPECT_EQ(s.releaseDC(nullptr), E_INVALIDARG);
    ASSERT_EQ(s.releaseDC(dc), 0);
    // The pixel written through the context is on the surface after the release, and its
    // neighbours kept their pattern.
    EXPECT_EQ(s.pixel(2, 1), 0xABCD);
    EXPECT_EQ(s.pixel(0, 0), 0x100);
    EXPECT_EQ(s.releaseDC(dc), SURFACE_E_NOT_LOCKED);
    EXPECT_EQ(s.getDC(nullptr), E_INVALIDARG);
}

TEST_F(SurfaceTest, ClipsBlitsAndMaskBlitsToTheClip) {
    Surface dst(display), src(display), mask(display);
    ASSERT_EQ(dst.create(0x101, 8, 8), 0);
    makePattern(src, 6, 6);
    ASSERT_EQ(mask.create(0x100, 4, 4), 0);
    ASSERT_EQ(mask.fillRect(nullptr, 0xFFFFFF, 0, nullptr), 0);
    SurfaceRect clip{2, 2, 5, 5};
    ASSERT_EQ(dst.setClipRect(&clip), 0);
    ASSERT_EQ(dst.blt(0, 0, &src, nullptr, 0, nullptr), 0);
    // Clipping moves the source along with the destination: the first pixel drawn is source (2,
    // 2), not source (0, 0).
    EXPECT_EQ(dst.pixel(2, 2), src.pixel(2, 2));
    EXPECT_EQ(dst.pixel(4, 4), src.pixel(4, 4));
    EXPECT_EQ(dst.pixel(5, 4), 0);
    EXPECT_EQ(dst.pixel(1, 2), 0);
    // The clip has to be lifted for the clearing fill, otherwise pixels outside it would not be
    // covered; then it is set again.
    ASSERT_EQ(dst.setClipRect(nullptr), 0);
    ASSERT_EQ(dst.fillRect(nullptr, 0, 0, nullptr), 0);
    ASSERT_EQ(dst.setClipRect(&clip), 0);
    // The mask's size sets the area: 4 x 4 at (3, 3), clipped to 2 x 2.
    ASSERT_EQ(dst.alphaBlt(3, 3, &src, nullptr, &mask, nullptr, 0, nullptr), 0);
    // This time the clip cuts only the far side, so the copy starts at source (0, 0).
    EXPECT_EQ(dst.pixel(3, 3), src.pixel(0, 0));
    EXPECT_EQ(dst.pixel(4, 4), src.pixel(1, 1));
    EXPECT_EQ(dst.pixel(5, 5), 0);
    EXPECT_EQ(dst.pixel(2, 2), 0);
    // Without a clip the mask may not be larger than the source rectangle; with one both take
    // the clipped size.
    SurfaceRect small{0, 0, 3, 3}, none;
    ASSERT_EQ(dst.setClipRect(&none), 0);
    // The 4 x 4 mask doesn't fit the 3 x 3 source rectangle, and without a clip nothing trims it.
    EXPECT_EQ(dst.alphaBlt(0, 0, &src, &small, &mask, nullptr, 0, nullptr), SURFACE_E_OUTSIDE);
    ASSERT_EQ(dst.setClipRect(nullptr), 0);
    EXPECT_EQ(dst.alphaBlt(0, 0, &src, &small, &mask, nullptr, 0, nullptr), 0);
}

TEST_F(SurfaceTest, LinesAreClippedAndBothEndsDrawn) {
    Surface s(display);
    ASSERT_EQ(s.create(0x101, 10, 10), 0);
    SurfaceRect clip{0, 0, 10, 10};
    ASSERT_EQ(s.setClipRect(&clip), 0);
    ASSERT_EQ(s.drawLine(-5, 5, 15, 5, 0xFFFFFF, 0, nullptr), 0);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(s.pixel(x, 5), 0xFFFF);
    }
    // The line passes wholly to the left of the surface. Unlike a fill outside the clip, a line
    // that misses it is reported as outside.
    EXPECT_EQ(s.drawLine(-5, -5, -1, 20, 0xFFFFFF, 0, nullptr), SURFACE_E_OUTSIDE);
    ASSERT_EQ(s.drawLine(3, 9, 3, 7, 0x0000FF, 0, nullptr), 0);  // reversed vertical
    EXPECT_EQ(s.pixel(3, 7), 0xF800);
    EXPECT_EQ(s.pixel(3, 9), 0xF800);
    EXPECT_EQ(s.pixel(3, 6), 0);
    SurfaceRect none;
    ASSERT_EQ(s.setClipRect(&none), 0);
    // Without a clip both ends must lie on the surface, and x = 10 is one past the last column.
    EXPECT_EQ(s.drawLine(0, 0, 10, 3, 0xFFFFFF, 0, nullptr), SURFACE_E_OUTSIDE);
}

// Each check happens in its order: one setup that breaks exactly one thing, and the code each
// operation answers.
TEST_F(SurfaceTest, ChecksHappenInTheirOrder) {
    enum Setup { Fine, NoBuffer, Locked, ReadOnly, Closed, Stale, SourceLocked, MaskNoBuffer };
    enum Op { Fill, Line, Blt, AlphaBlt, SetClip, Lock, GetDC, EmptyFill, OutsideBlt, NullSource };
    struct Case {
        Setup setup;
        Op op;
        GraphicsResult expected;
    };
    // Rows where two things are wrong show which check comes first. A null source is reported even
    // when the destination has no buffer, and a closed display is reported even when the rectangle
    // is empty. Read-only stops drawing but not setting the clip, as that changes no pixels.
    const Case cases[] = {
        {Fine, Fill, 0},
        {Fine, Line, 0},
        {Fine, Blt, 0},
        {Fine, AlphaBlt, 0},
        {Fine, EmptyFill, SURFACE_E_OUTSIDE},
        {Fine, OutsideBlt, SURFACE_E_OUTSIDE},
        {Fine, NullSource, E_INVALIDARG},
        {NoBuffer, Fill, SURFACE_E_NO_BUFFER},
        {NoBuffer, Blt, SURFACE_E_NO_BUFFER},
        {NoBuffer, NullSource, E_INVALIDARG},
        {NoBuffer, SetClip, SURFACE_E_NO_BUFFER},
        {NoBuffer, Lock, SURFACE_E_NO_BUFFER},
        {Locked, Fill, SURFACE_E_LOCKED},
        {Locked, AlphaBlt, SURFACE_E_LOCKED},
        {Locked, SetClip, SURFACE_E_LOCKED},
        {Locked, GetDC, SURFACE_E_LOCKED},
        {ReadOnly, Fill, SURFACE_E_READ_ONLY},
        {ReadOnly, Line, SURFACE_E_READ_ONLY},
        {ReadOnly, Blt, SURFACE_E_READ_ONLY},
        {ReadOnly, SetClip, 0},
        {Closed, Fill, SURFACE_E_DISPLAY_STATE},
        {Closed, Lock, SURFACE_E_DISPLAY_STATE},
        {Closed, GetDC, SURFACE_E_DISPLAY_STATE},
        {Closed, EmptyFill, SURFACE_E_DISPLAY_STATE},
        {Stale, Fill, SURFACE_E_DISPLAY_STATE},
        {Stale, Blt, SURFACE_E_DISPLAY_STATE},
        {Stale, SetClip, SURFACE_E_DISPLAY_STATE},
        {SourceLocked, Blt, SURFACE_E_LOCKED},
        {SourceLocked, AlphaBlt, SURFACE_E_LOCKED},
        {MaskNoBuffer, AlphaBlt, SURFACE_E_NO_BUFFER},
    };
    for (const Case& c : cases) {
        // Each row gets its own display, since some setups close or turn it. Locals are destroyed
        // in reverse order, so the surfaces go before the display they refer to.
        Display d;
        DisplaySurface ds(d);
        ASSERT_EQ(ds.createDib(0, 16, 16), 0);
        Surface dst(d), src(d), mask(d);
        uint32_t dstFlags = c.setup == ReadOnly ? 0x108 : 0x100;
        if (c.setup != NoBuffer) {
            ASSERT_EQ(dst.create(dstFlags, 8, 8), 0);
        }
        ASSERT_EQ(src.create(0x100, 8, 8), 0);
        if (c.setup != MaskNoBuffer) {
            ASSERT_EQ(mask.create(0x100, 8, 8), 0);
        }
        SurfaceLockInfo info;
        if (c.setup == Locked) {
            ASSERT_EQ(dst.lock(&info), 0);
        }
        if (c.setup == SourceLocked) {
            ASSERT_EQ(src.lock(&info), 0);
        }
        // Closing and turning come after the surfaces were created, so they do have buffers and
        // the display's state is the one thing wrong.
        if (c.setup == Closed) {
            ds.close();
        }
        if (c.setup == Stale) {
            ASSERT_EQ(ds.setOrientation(8), 0);
        }
        // Equal left and right edges make this rectangle empty although it is two rows high.
        SurfaceRect empty{3, 3, 3, 5}, clip{0, 0, 8, 8};
        DeviceContext* dc = nullptr;
        GraphicsResult got = 0;
        switch (c.op) {
        case Fill: got = dst.fillRect(nullptr, 0xFFFFFF, 0, nullptr); break;
        case Line: got = dst.drawLine(0, 0, 7, 3, 0xFFFFFF, 0, nullptr); break;
        case Blt: got = dst.blt(0, 0, &src, nullptr, 0, nullptr); break;
        case AlphaBlt: got = dst.alphaBlt(0, 0, &src, nullptr, &mask, nullptr, 0, nullptr); break;
        case SetClip: got = dst.setClipRect(&clip); break;
        case Lock: got = dst.lock(&info); break;
        case GetDC: got = dst.getDC(&dc); break;
        case EmptyFill: got = dst.fillRect(&empty, 0xFFFFFF, 0, nullptr); break;
        // An 8 x 8 source placed at (4, 4) would reach 12 on a destination of 8.
        case OutsideBlt: got = dst.blt(4, 4, &src, nullptr, 0, nullptr); break;
        case NullSource: got = dst.blt(0, 0, nullptr, nullptr, 0, nullptr); break;
        }
        EXPECT_EQ(got, c.expected) << "setup " << c.setup << " op " << c.op;
        // The table expects getDC to fail wherever it is called, so this gives back a context only
        // if a call succeeded against expectation.
        if (dc != nullptr) {
            dst.releaseDC(dc);
        }
    }
}

TEST_F(SurfaceTest, LockStatesAndLockability) {
    Surface s(display);
    SurfaceLockInfo info;
    EXPECT_EQ(s.unlock(), SURFACE_E_NO_BUFFER);
    EXPECT_EQ(s.canLock(), SURFACE_E_NO_BUFFER);
    ASSERT_EQ(s.create(0x100, 4, 4), 0);
    EXPECT_EQ(s.lock(nullptr), E_INVALIDARG);
    EXPECT_EQ(s.unlock(), SURFACE_E_NOT_LOCKED);
    // The two queries say that the surface is not lockable, yet the lock below succeeds; the
    // queries don't predict what lock does.
    EXPECT_EQ(s.canLock(), SURFACE_E_NOT_LOCKABLE);
    EXPECT_EQ(s.canLockBuffer(), SURFACE_E_NOT_LOCKABLE);
    ASSERT_EQ(s.lock(&info), 0);
    EXPECT_EQ(s.lock(&info), SURFACE_E_LOCKED);
    EXPECT_EQ(s.canLock(), SURFACE_E_LOCKED);
    // A locked buffer can't be replaced, because the holder of the lock still has its address.
    EXPECT_EQ(s.create(0x100, 2, 2), SURFACE_E_LOCKED);
    uint8_t byte = 1;
    // A single byte is no bitmap, but the answer is about the lock, so the lock is checked before
    // the data is judged.
    EXPECT_EQ(s.loadFromMemory(0x100, &byte, 1), SURFACE_E_LOCKED);
    EXPECT_EQ(s.unlock(), 0);
}

TEST_F(SurfaceTest, AnOrientationChangeRetiresOlderSurfacesUntilCreatedAgain) {
    Surface s(display);
    ASSERT_EQ(s.create(0x100, 4, 4), 0);
    // The pixels were laid out for the earlier orientation, so drawing, locking and clipping all
    // refuse the surface from here on.
    ASSERT_EQ(screen.setOrientation(2), 0);
    SurfaceLockInfo info;
    EXPECT_EQ(s.fillRect(nullptr, 0, 0, nullptr), SURFACE_E_DISPLAY_STATE);
    EXPECT_EQ(s.lock(&info), SURFACE_E_DISPLAY_STATE);
    EXPECT_EQ(s.setClipRect(nullptr), SURFACE_E_DISPLAY_STATE);
    // Creating again at the same size is enough: the surface takes the display's present
    // orientation and works once more.
    ASSERT_EQ(s.create(0x100, 4, 4), 0);
    EXPECT_EQ(s.fillRect(nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(s.layoutOrientation(), 2u);
}

TEST_F(SurfaceTest, LoadsFilesBelowTheProgramFolderOrByAbsolutePath) {
    char module[4096];
    // readlink does not end the text with a zero, so one byte is held back for the terminator set
    // below.
    ssize_t n = readlink("/proc/self/exe", module, sizeof module - 1);
    ASSERT_GT(n, 0);
    module[n] = 0;
    std::string folder(module);
    // Cuts the program's name off but keeps the slash, so a file name can be appended directly.
    folder.resize(folder.rfind('/') + 1);
    // The process number keeps two runs at the same time from sharing and deleting one file.
    std::string name = "surface-test-" + std::to_string(getpid()) + ".bmp";
    // A 1 x 1 24-bit bitmap holding pure red.
    uint8_t bmp[58] = {'B', 'M'};
    bmp[10] = 54;
    bmp[14] = 40;
    bmp[18] = 1;
    bmp[22] = 1;
    bmp[26] = 1;
    bmp[28] = 24;
    // Colours are stored as blue, green, red, so the third byte of the pixel is red.
    bmp[54 + 2] = 0xFF;
    std::string full = folder + name;
    FILE* f = fopen(full.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bmp, 1, sizeof bmp, f);
    fclose(f);
    std::u16string relative(name.begin(), name.end()), absolute(full.begin(), full.end());
    Surface s(display);
    // The loads are checked with EXPECT, not ASSERT, so a failure still reaches the unlink below
    // and leaves no file behind.
    EXPECT_EQ(s.loadFromFile(0x100, relative.c_str()), 0);
    EXPECT_EQ(s.pixel(0, 0), 0xF800);
    Surface t(display);
    EXPECT_EQ(t.loadFromFile(0x100, absolute.c_str()), 0);
    EXPECT_EQ(t.pixel(0, 0), 0xF800);
    unlink(full.c_str());
    // The same path that just worked now fails, so the file is opened anew on each load.
    EXPECT_EQ(t.loadFromFile(0x100, absolute.c_str()), SURFACE_E_FILE);
    EXPECT_EQ(t.loadFromFile(0x100, nullptr), E_INVALIDARG);
    // The file is already gone, yet the answer names the display surface: that refusal comes
    // before the file is looked for.
    EXPECT_EQ(screen.loadFromFile(0x100, absolute.c_str()), SURFACE_E_DISPLAY_SURFACE);
}

// Each orientation stores pixels in the display's layout; fills, copies and mask blits give the
// same picture in all of them.
class RotatedSurface : public OpenDisplay, public ::testing::WithParamInterface<uint32_t> {
protected:
    // The test parameter is the orientation value itself, so the same test body runs in each
    // layout.
    uint32_t orientation() const override { return GetParam(); }
};

TEST_P(RotatedSurface, LaysOutPixelsAndDrawsTheSamePicture) {
    Surface s(display);
    ASSERT_EQ(s.create(0x101, 5, 3), 0);
    SurfaceLockInfo info;
    ASSERT_EQ(s.lock(&info), 0);
    int32_t padW = 6, padH = 4;
    struct Layout {
        int32_t xs, ys, origin;
    };
    // Steps and origin are in pixels. Each layout must keep all pixels inside the 6 x 4 buffer:
    // for orientation 2 the x step is -4 and the origin 16, so (4, 0) is at 0 and (0, 2) at 18.
    // For orientation 8 both steps are negative, and (4, 2) ends at 16 - 4 - 12 = 0.
    Layout expected = GetParam() == 1   ? Layout{1, padW, 0}
                      : GetParam() == 2 ? Layout{-padH, 1, 4 * padH}
                      : GetParam() == 4 ? Layout{padH, -1, 2}
                                        : Layout{-1, -padW, 4 + 2 * padW};
    // Pitches are in bytes, hence the factor of two; the origin below is a pointer difference in
    // pixels.
    EXPECT_EQ(info.xPitch, expected.xs * 2);
    EXPECT_EQ(info.yPitch, expected.ys * 2);
    EXPECT_EQ(info.bits - s.pixels(), expected.origin);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.format, SurfaceLockInfo::FormatRgb565);
    // The lock has to end here, because a locked surface refuses the drawing that follows.
    ASSERT_EQ(s.unlock(), 0);

    SurfaceRect r{1, 0, 4, 2};
    ASSERT_EQ(s.fillRect(&r, 0xFFFFFF, 0, nullptr), 0);
    DrawFx half;
    half.opacityOrTint = 128;
    SurfaceRect r2{0, 1, 2, 3};
    ASSERT_EQ(s.fillRect(&r2, 0xFFFFFF, Surface::DrawOpacity, &half), 0);
    Surface src(display), mask(display);
    makePattern(src, 3, 3);
    ASSERT_EQ(mask.create(0x101, 2, 2), 0);
    // Only the left column of the mask is set, so the mask blit at (3, 1) draws (3, 1) and (3, 2)
    // and leaves column 4 alone.
    SurfaceRect m{0, 0, 1, 2};
    ASSERT_EQ(mask.fillRect(&m, 0xFFFFFF, 0, nullptr), 0);
    ASSERT_EQ(s.alphaBlt(3, 1, &src, nullptr, &mask, nullptr, 0, nullptr), 0);
    ASSERT_EQ(s.drawLine(0, 0, 4, 2, 0x0000FF, 0, nullptr), 0);

    const uint16_t W = 0xFFFF, H = half565(0, 0xFFFF), R = 0xF800;
    // The order of drawing shows here. The half fill covered (0, 1), (1, 1), (0, 2) and (1, 2),
    // and the mask blit (3, 1) and (3, 2). The red line came last and took (0, 0), (1, 1), (2, 1),
    // (3, 2) and (4, 2), so one pixel of each remains hidden under it.
    std::vector<uint16_t> picture = {
        R, W, W, W, 0,                //
        H, R, R, src.pixel(0, 0), 0,  //
        H, H, 0, R, R,
    };
    EXPECT_EQ(pixelsOf(s), picture);

    DeviceContext* dc = nullptr;
    ASSERT_EQ(s.getDC(&dc), 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // The context shows the picture upright, row after row, whatever the surface's own
            // layout is.
            EXPECT_EQ(dc->bits[y * dc->stride + x], picture[y * 5 + x]);
        }
    }
    // Index 0 is the top left pixel in the context, though in the surface's buffer it may be
    // stored elsewhere, as at 16 for orientation 2.
    dc->bits[0] = 0x1234;
    ASSERT_EQ(s.releaseDC(dc), 0);
    EXPECT_EQ(s.pixel(0, 0), 0x1234);

    Surface copy(display);
    ASSERT_EQ(copy.create(0x101, 5, 3), 0);
    // A part that doesn't start at the origin: picture[6] is (1, 1) and picture[14] is (4, 2), the
    // first and last pixels of this 4 x 2 area. Column 4 of the copy is past its end and stays
    // black.
    SurfaceRect part{1, 1, 5, 3};
    ASSERT_EQ(copy.blt(0, 0, &s, &part, 0, nullptr), 0);
    EXPECT_EQ(copy.pixel(0, 0), picture[6]);
    EXPECT_EQ(copy.pixel(3, 1), picture[14]);
    EXPECT_EQ(copy.pixel(4, 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Orientations, RotatedSurface, ::testing::Values(1u, 2u, 4u, 8u));
