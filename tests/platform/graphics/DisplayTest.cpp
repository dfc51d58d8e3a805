/*
 * Checks the life of a display bitmap as driven through DisplaySurface: opening it with
 * createDib(), turning it, lending it out as a device context, closing it and opening it again.
 * The pixels are drawn through the back buffer, a Surface laid directly over the bitmap, while the
 * Display's state holds the pitches, the orientation and the system font. An open display must be
 * closed before createDib() is accepted again. Ordinary surfaces may outlive a close but cannot be
 * drawn into until the display is reopened.
 */
#include <gtest/gtest.h>

#include "platform/graphics/BitmapFont.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/DibSection.h"
#include "platform/graphics/SystemFont.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

TEST(DisplayTest, OpensABlackBackBufferOnTheDisplayBitmap) {
    Display display;
    DisplaySurface screen(display);
    EXPECT_EQ(screen.backBuffer(), nullptr);
    ASSERT_EQ(screen.createDib(0, 240, 320), 0);
    Surface* back = screen.backBuffer();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 240);
    EXPECT_EQ(back->height(), 320);
    EXPECT_EQ(back->kind(), Surface::KindBackBuffer);
    EXPECT_EQ(back->flags(), 0x8100u);
    const DisplayState* state = display.state();
    // Pitches count bytes: 240 pixels of 2 bytes make a row of 480.
    EXPECT_EQ(state->yPitch, 480);
    EXPECT_EQ(state->xPitch, 2);
    EXPECT_EQ(state->bitsPerPixel, 16u);
    EXPECT_EQ(state->formatFlags, 0xA0u);
    EXPECT_EQ(back->pixels(), state->dibBits);
    // bufferSize() counts bytes, so it is halved to walk over 16-bit pixels: 153600 bytes are
    // 76800 pixels.
    for (size_t i = 0; i < back->bufferSize() / 2; ++i) {
        ASSERT_EQ(back->pixels()[i], 0);
    }
    EXPECT_EQ(screen.createDib(0, 240, 320), SURFACE_E_ALREADY_OPEN);
    // The screen itself holds no pixels.
    EXPECT_EQ(screen.fillRect(nullptr, 0, 0, nullptr), SURFACE_E_NO_BUFFER);
    // Starts at a value the call is not expected to give, so the 0 below must have been written by
    // it.
    uint32_t caps = 99;
    EXPECT_EQ(screen.getDisplayCaps(&caps), 0);
    EXPECT_EQ(caps, 0u);
    EXPECT_EQ(screen.getDisplayCaps(nullptr), E_INVALIDARG);
    EXPECT_EQ(screen.checkPendingChange(), SURFACE_E_UNSUPPORTED);
    EXPECT_EQ(screen.clearPendingChange(), SURFACE_E_DISPLAY_STATE);
    EXPECT_EQ(screen.endDraw(), SURFACE_E_NOT_LOCKED);
}

TEST(DisplayTest, PadsOddSizesAndRefusesBadOnes) {
    Display display;
    DisplaySurface screen(display);
    // The refused calls leave the display closed; otherwise the valid createDib() after them would
    // report that it is already open.
    EXPECT_EQ(screen.createDib(1, 240, 320), E_INVALIDARG);
    EXPECT_EQ(screen.createDib(0, 0, 320), E_INVALIDARG);
    EXPECT_EQ(screen.createDib(0, 240, -1), E_INVALIDARG);
    ASSERT_EQ(screen.createDib(0, 175, 220), 0);
    // The stride counts pixels and is rounded up to an even number, 175 to 176, which makes 352
    // bytes a row. The padding column counts in bufferSize() but not in width().
    EXPECT_EQ(display.state()->dib->stride(), 176);
    EXPECT_EQ(display.state()->yPitch, 352);
    EXPECT_EQ(screen.backBuffer()->width(), 175);
    EXPECT_EQ(screen.backBuffer()->bufferSize(), 176u * 220u * 2u);
}

TEST(DisplayTest, BackBufferLendsTheDisplayBitmapWithoutCopying) {
    Display display;
    DisplaySurface screen(display);
    ASSERT_EQ(screen.createDib(0, 175, 220), 0);
    Surface* back = screen.backBuffer();
    ASSERT_EQ(back->fillRect(nullptr, 0x0000FF, 0, nullptr), 0);
    DeviceContext* dc = nullptr;
    ASSERT_EQ(back->getDC(&dc), 0);
    EXPECT_EQ(dc->bits, display.state()->dibBits);
    EXPECT_EQ(dc->width, 175);
    EXPECT_EQ(dc->height, 220);
    EXPECT_EQ(dc->stride, 176);
    // The context's stride also counts pixels, so (4, 3) is at index 3 * 176 + 4 = 532.
    dc->bits[3 * 176 + 4] = 0x07E0;
    EXPECT_EQ(back->pixel(4, 3), 0x07E0);  // visible at once
    // The surface stays locked while its context is lent out, so drawing has to wait for
    // releaseDC(). The red at (0, 0) below shows that this refused fill changed nothing.
    EXPECT_EQ(back->fillRect(nullptr, 0, 0, nullptr), SURFACE_E_LOCKED);
    ASSERT_EQ(back->releaseDC(dc), 0);
    EXPECT_EQ(back->pixel(4, 3), 0x07E0);
    EXPECT_EQ(back->pixel(0, 0), 0xF800);
}

TEST(DisplayTest, OrientationSetBeforeOpeningTurnsTheScreen) {
    Display display;
    DisplaySurface screen(display);
    EXPECT_EQ(screen.setOrientation(0), SURFACE_E_BAD_ORIENTATION);
    EXPECT_EQ(screen.setOrientation(16), SURFACE_E_BAD_ORIENTATION);
    // With the values 1 and 2 combined, 1 is the one stored.
    EXPECT_EQ(screen.setOrientation(3), 0);
    EXPECT_EQ(display.state()->orientation, 1u);
    ASSERT_EQ(screen.setOrientation(2), 0);
    ASSERT_EQ(screen.createDib(0, 240, 320), 0);
    Surface* back = screen.backBuffer();
    EXPECT_EQ(back->width(), 320);
    EXPECT_EQ(back->height(), 240);
    EXPECT_EQ(screen.width(), 320);
    SurfacePoint p{10, 20};
    ASSERT_EQ(screen.convertPoint(&p), 0);
    // The native row is measured from the far end: 320 - 1 - 20 = 299. The native column 10
    // becomes y.
    EXPECT_EQ(p.x, 299);
    EXPECT_EQ(p.y, 10);
    EXPECT_EQ(screen.convertPoint(nullptr), E_INVALIDARG);
    // The back buffer's pixel (x, y) lands on the display bitmap's row H - 1 - x, column y.
    SurfaceRect corner{0, 0, 1, 1};
    ASSERT_EQ(back->fillRect(&corner, 0xFFFFFF, 0, nullptr), 0);
    EXPECT_EQ(display.state()->dibBits[(320 - 1) * 240 + 0], 0xFFFF);
}

TEST(DisplayTest, ConvertsPointsForEveryOrientation) {
    struct Case {
        uint32_t orientation;
        int32_t x, y;
    };
    // Native (10, 20) on a 240 x 320 device.
    const Case cases[] = {{1, 10, 20}, {2, 299, 10}, {4, 20, 229}, {8, 229, 299}};
    for (const Case& c : cases) {
        Display display;
        DisplaySurface screen(display);
        SurfacePoint p{10, 20};
        // Fails before the display is open and must leave p untouched, since the same point is
        // converted for real below.
        EXPECT_EQ(screen.convertPoint(&p), SURFACE_E_NO_BUFFER);
        ASSERT_EQ(screen.setOrientation(c.orientation), 0);
        ASSERT_EQ(screen.createDib(0, 240, 320), 0);
        ASSERT_EQ(screen.convertPoint(&p), 0);
        EXPECT_EQ(p.x, c.x) << c.orientation;
        EXPECT_EQ(p.y, c.y) << c.orientation;
    }
}

TEST(DisplayTest, TurningAnOpenDisplayRelaysTheBackBuffer) {
    Display display;
    DisplaySurface screen(display);
    ASSERT_EQ(screen.createDib(0, 24, 32), 0);
    // The 24 x 32 bitmap stays open; its back buffer is laid out anew with width and height
    // swapped.
    ASSERT_EQ(screen.setOrientation(4), 0);
    Surface* back = screen.backBuffer();
    EXPECT_EQ(back->width(), 32);
    EXPECT_EQ(back->height(), 24);
    EXPECT_EQ(back->layoutOrientation(), 4u);
    EXPECT_EQ(back->fillRect(nullptr, 0xFFFFFF, 0, nullptr), 0);
    // Surfaces made after the turn draw normally.
    Surface s(display);
    ASSERT_EQ(s.create(0x100, 3, 3), 0);
    EXPECT_EQ(back->blt(0, 0, &s, nullptr, 0, nullptr), 0);
}

TEST(DisplayTest, SurfacesSurviveACloseAndReopen) {
    Display display;
    DisplaySurface screen(display);
    ASSERT_EQ(screen.createDib(0, 32, 32), 0);
    Surface s(display);
    ASSERT_EQ(s.create(0x101, 4, 4), 0);
    screen.close();
    screen.close();  // harmless twice
    EXPECT_EQ(screen.backBuffer(), nullptr);
    uint32_t caps;
    EXPECT_EQ(screen.getDisplayCaps(&caps), SURFACE_E_NO_BUFFER);
    EXPECT_EQ(screen.checkPendingChange(), SURFACE_E_NO_BUFFER);
    // The surface keeps its buffer while the display is closed, but drawing is refused. After the
    // reopening below it is filled without another create().
    EXPECT_EQ(s.fillRect(nullptr, 0xFFFFFF, 0, nullptr), SURFACE_E_DISPLAY_STATE);
    EXPECT_EQ(s.create(0x100, 4, 4), SURFACE_E_DISPLAY_STATE);
    EXPECT_EQ(display.state()->setSystemFontColor(0x0000FF), SURFACE_E_DISPLAY_STATE);
    // The refused colour is not stored either, so a later opening does not pick it up.
    EXPECT_EQ(display.state()->systemFontColor, 0xFFFFFFu);
    ASSERT_EQ(screen.createDib(0, 32, 32), 0);
    EXPECT_EQ(s.fillRect(nullptr, 0xFFFFFF, 0, nullptr), 0);
    EXPECT_EQ(s.pixel(3, 3), 0xFFFF);
    // The back buffer is asked for again because the close above took the earlier one away.
    EXPECT_EQ(screen.backBuffer()->blt(0, 0, &s, nullptr, 0, nullptr), 0);
    EXPECT_EQ(screen.backBuffer()->pixel(3, 3), 0xFFFF);
}

TEST(DisplayTest, OpeningBuildsTheSystemFontStrips) {
    Display display;
    DisplaySurface screen(display);
    ASSERT_NE(display.state()->systemFont, nullptr);
    // The SystemFont object exists before the display is opened, but its strips have no pixels
    // until createDib() builds them.
    EXPECT_FALSE(display.state()->systemFont->plain().hasBuffer());
    ASSERT_EQ(screen.createDib(0, 32, 32), 0);
    const BitmapFont& plain = display.state()->systemFont->plain();
    EXPECT_EQ(plain.width(), 460);
    EXPECT_EQ(plain.height(), 6);
    EXPECT_EQ(plain.pixel(0, 0), 0xFFFF);  // the space's marker
    EXPECT_EQ(display.state()->systemFont->outlined().width(), 620);
}
