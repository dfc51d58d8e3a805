/*
 * Checks Graphics, the context that draws into a Surface, together with its rectangles, clip
 * states, colour conversions and frames. Callers draw relative to an origin; a ClipState moves
 * that origin to the corner of its box, narrows the clip to what the enclosing box leaves, and
 * puts both back on restore(). Nested states are restored innermost first. Most drawing tests look
 * at chosen pixels and then use changedOutside() to catch paint that went astray.
 */
#include "platform/graphics/Graphics.h"

#include "GraphicsCanvas.h"
#include "platform/graphics/ClipState.h"
#include "platform/graphics/Drawable.h"
#include "platform/graphics/FrameStyle.h"

#include <gtest/gtest.h>

namespace {

constexpr ColorRef White = 0xFFFFFF;
constexpr ColorRef Black = 0x000000;
constexpr ColorRef Red = 0x0000FF;

// Reads the clip from the surface itself. It is in surface coordinates with right and bottom
// exclusive, while Graphics::clipRect() gives position and size relative to the origin.
SurfaceRect surfaceClip(Surface& s) {
    SurfaceRect r;
    EXPECT_EQ(s.getClipRect(&r), GRAPHICS_OK);
    return r;
}

TEST(RectTest, IntersectKeepsTheOverlapOrClearsEverything) {
    Rect a(0, 0, 10, 10);
    a.intersect(Rect(5, -5, 10, 10));
    // The second box spans x 5 to 15 and y -5 to 5, so x 5 to 10 and y 0 to 5 are shared.
    EXPECT_EQ(a, Rect(5, 0, 5, 5));
    Rect b(0, 0, 10, 10);
    b.intersect(Rect(10, 0, 5, 5));  // touching edges share nothing
    // The position is cleared along with the size, so an empty result does not keep the edge at x
    // 10.
    EXPECT_EQ(b, Rect(0, 0, 0, 0));
    EXPECT_TRUE(b.isEmpty());
    // The first box ends at 2147485000, beyond the 32-bit maximum of 2147483647, so edges must be
    // computed in a wider type. The overlap is 2147485000 - 2147483600 = 1400 wide.
    Rect c(2147483000, 0, 2000, 10);  // right edges beyond 32 bits
    c.intersect(Rect(2147483600, 0, 2000, 10));
    EXPECT_EQ(c, Rect(2147483600, 0, 1400, 10));
    EXPECT_TRUE(Rect(0, 0, 0, 5).isEmpty());
    EXPECT_TRUE(Rect(0, 0, 5, -1).isEmpty());
}

TEST(GraphicsTest, ClipStatesNestAndRestore) {
    GraphicsCanvas canvas(240, 320);
    Graphics g(canvas.surface);
    EXPECT_EQ(g.clipRect(), Rect(0, 0, 240, 320));

    ClipState outer(g, Rect(10, 20, 30, 40));
    EXPECT_EQ(g.originX(), 10);
    EXPECT_EQ(g.originY(), 20);
    EXPECT_EQ(g.clipRect(), Rect(0, 0, 30, 40));
    EXPECT_EQ(surfaceClip(canvas.surface), (SurfaceRect{10, 20, 40, 60}));
    {
        // Reaches past the outer box on the right and bottom: cut to it.
        ClipState inner(g, Rect(25, 30, 100, 100));
        // Origins add up: 10 + 25 = 35 and 20 + 30 = 50. The outer box ends at 40 and 60, which
        // leaves 5 x 10 of the 100 x 100 asked for.
        EXPECT_EQ(g.originX(), 35);
        EXPECT_EQ(g.originY(), 50);
        EXPECT_EQ(g.clipRect(), Rect(0, 0, 5, 10));
        EXPECT_EQ(surfaceClip(canvas.surface), (SurfaceRect{35, 50, 40, 60}));
        // Far larger than the clip on all sides, so the pixels that do change show exactly where
        // the clip lies.
        EXPECT_EQ(g.fillRect(Rect(-50, -50, 500, 500), Red, 255), GRAPHICS_OK);
        EXPECT_EQ(canvas.changedOutside(35, 50, 40, 60, White), 0);
        EXPECT_TRUE(canvas.is(35, 50, Red));
        EXPECT_TRUE(canvas.is(39, 59, Red));
        // Must come before outer is restored, since it brings back the origin and clip that outer
        // had set.
        EXPECT_EQ(inner.restore(), GRAPHICS_OK);
    }
    EXPECT_EQ(g.originX(), 10);
    EXPECT_EQ(g.clipRect(), Rect(0, 0, 30, 40));
    {
        // Wholly outside the outer box: nothing is left and nothing is drawn.
        ClipState away(g, Rect(100, 100, 10, 10));
        EXPECT_TRUE(g.clipRect().isEmpty());
        // NothingDrawn is a result of its own, so a caller can tell a fully clipped call from one
        // that painted.
        EXPECT_EQ(g.fillRect(Rect(0, 0, 10, 10), Black, 255), Graphics::NothingDrawn);
        EXPECT_EQ(g.drawLine(0, 0, 9, 9, Black), Graphics::NothingDrawn);
        away.restore();
    }
    EXPECT_EQ(outer.restore(), GRAPHICS_OK);
    EXPECT_EQ(g.originX(), 0);
    EXPECT_EQ(g.originY(), 0);
    EXPECT_EQ(g.clipRect(), Rect(0, 0, 240, 320));
    EXPECT_EQ(surfaceClip(canvas.surface), (SurfaceRect{0, 0, 240, 320}));
}

TEST(GraphicsTest, FillOutsideTheClipReturnsOneAndTranslucentFillsBlend) {
    GraphicsCanvas canvas(20, 20, Black);
    Graphics g(canvas.surface);
    EXPECT_EQ(g.fillRect(Rect(30, 0, 5, 5), White, 255), Graphics::NothingDrawn);
    EXPECT_EQ(g.fillRect(Rect(0, 0, 4, 4), White, 128), GRAPHICS_OK);
    // An alpha of 128 gives the same pixel as the even mix of the two RGB565 colours.
    EXPECT_EQ(canvas.at(0, 0), half565(toRgb565(Black), toRgb565(White)));
    EXPECT_EQ(canvas.changedOutside(0, 0, 4, 4, Black), 0);
}

TEST(GraphicsTest, HsvConversionsOfTheDocumentedColours) {
    struct Case {
        ColorRef colour;
        int32_t hue, saturation, value;
    } cases[] = {
        {0x0000FF, 0, 255, 255},    // red
        {0x00FF00, 85, 255, 255},   // green
        {0xFF0000, 170, 255, 255},  // blue
        {0x808080, 0, 0, 128},      // grey: no hue
        {0x000000, 0, 0, 0},
        {0xFF00FF, 213, 255, 255},  // magenta: negative hue6 wraps
    };
    for (const Case& c : cases) {
        Hsv hsv = rgbToHsv(c.colour | 0x12000000);  // the top byte is ignored
        EXPECT_EQ(hsv.hue, c.hue) << std::hex << c.colour;
        EXPECT_EQ(hsv.saturation, c.saturation) << std::hex << c.colour;
        EXPECT_EQ(hsv.value, c.value) << std::hex << c.colour;
    }
    // With no saturation the hue does not matter and the value fills the three channels: 200 is
    // 0xC8.
    EXPECT_EQ(hsvToRgb(0, 0, 200), 0xC8C8C8u);
    EXPECT_EQ(hsvToRgb(0, 255, 255), 0x0000FFu);
    EXPECT_EQ(hsvToRgb(85, 255, 255) & 0xFF00, 0xFF00u);
    EXPECT_EQ(hsvToRgb(0, 0, 300), 0xFFFFFFu);  // value clamped
    EXPECT_EQ(hsvToRgb(0, 0, -5), 0u);
    EXPECT_EQ(hsvToRgb(300, 255, 255), 0u);  // past the last sector: black
}

TEST(GraphicsTest, BorderWithCutCornersLeavesTheCornersUnpainted) {
    GraphicsCanvas canvas(12, 12);
    Graphics g(canvas.surface);
    // The sides value 15 selects all four edges. With corner 3 the straight edges run from 3 to 6,
    // and diagonals join them: (1, 2) and (2, 1) lie on the one from (0, 3) to (3, 0).
    g.drawBorder(Rect(0, 0, 10, 10), 15, Black, 3);
    for (auto [x, y] : {std::pair{0, 0}, {9, 0}, {0, 9}, {9, 9}, {1, 1}, {8, 8}}) {
        EXPECT_TRUE(canvas.is(x, y, White)) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{3, 0}, {6, 0}, {0, 3}, {0, 6}, {9, 3}, {3, 9}, {1, 2}, {2, 1},
                        {7, 1}, {8, 2}, {7, 8}}) {
        EXPECT_TRUE(canvas.is(x, y, Black)) << x << "," << y;
    }
    EXPECT_EQ(canvas.changedOutside(0, 0, 10, 10, White), 0);
}

TEST(GraphicsTest, BevelLightensLeftAndTopAndDarkensRightAndBottom) {
    GraphicsCanvas canvas(10, 10);
    Graphics g(canvas.surface);
    // The value 31 is the four sides plus 16, which turns on the bevel. Black has value 0: the
    // light sides rise to 127, while the dark ones cannot go lower.
    g.drawBorder(Rect(0, 0, 10, 10), 31, Black, 0);
    const ColorRef grey = 0x7F7F7F;
    EXPECT_TRUE(canvas.is(9, 5, Black));
    EXPECT_TRUE(canvas.is(5, 9, Black));
    EXPECT_TRUE(canvas.is(0, 5, grey));
    EXPECT_TRUE(canvas.is(5, 0, grey));
    // Left and top come last and win the shared corners.
    EXPECT_TRUE(canvas.is(0, 9, grey));
    EXPECT_TRUE(canvas.is(9, 0, grey));
    EXPECT_TRUE(canvas.is(9, 9, Black));

    GraphicsCanvas red(10, 10);
    Graphics gr(red.surface);
    // Red is already at value 255, so the light side keeps it and the dark side drops to 127. The
    // top is not among the chosen sides and stays white.
    gr.drawBorder(Rect(0, 0, 10, 10), 16 | Graphics::SideLeft | Graphics::SideRight, Red, 0);
    EXPECT_TRUE(red.is(0, 5, hsvToRgb(0, 255, 255)));  // already at full value
    EXPECT_TRUE(red.is(9, 5, hsvToRgb(0, 255, 127)));
    EXPECT_TRUE(red.is(5, 0, White));
}

TEST(GraphicsTest, HorizontalGradientStepsOneLevelPerColumnTowardTheLeft) {
    GraphicsCanvas canvas(110, 12);
    Graphics g(canvas.surface);
    ClipState clip(g, Rect(0, 0, 100, 10));
    g.fillHGradient(Rect(0, 0, 100, 10), 0x808080, 0.2);  // d = 51, step 2 * 51 / 100 = 1
    // Column 100 (level 77) lies outside the clip; each column to the left is one level brighter.
    for (int32_t x : {99, 50, 0}) {
        // The darkest level is 128 - 51 = 77 at column 100. Going left this gives 78 at column 99,
        // 127 at column 50 and 177 at column 0.
        const int32_t level = 77 + (100 - x);
        EXPECT_TRUE(canvas.is(x, 0, hsvToRgb(0, 0, level))) << x;
        EXPECT_TRUE(canvas.is(x, 9, hsvToRgb(0, 0, level))) << x;
    }
    clip.restore();
    EXPECT_EQ(canvas.changedOutside(0, 0, 100, 10, White), 0);
}

TEST(GraphicsTest, VerticalGradientAndEmptyBoxes) {
    GraphicsCanvas canvas(12, 30);
    Graphics g(canvas.surface);
    g.fillVGradient(Rect(0, 0, 10, 20), 0x0000FF, 0.5);  // d = 127, step 254 / 20 = 12
    EXPECT_TRUE(canvas.is(0, 20, hsvToRgb(0, 255, 255 - 127)));  // bottom row first, darkest
    // One row up from the darkest adds one step: 128 + 12 = 140. Column 10 is painted as well,
    // while column 11 stays white.
    EXPECT_TRUE(canvas.is(10, 19, hsvToRgb(0, 255, 128 + 12)));
    // This comes to 368, which hsvToRgb() holds to 255, so the upper rows show the full colour.
    EXPECT_TRUE(canvas.is(5, 0, hsvToRgb(0, 255, 128 + 20 * 12)));
    EXPECT_TRUE(canvas.is(11, 5, White));

    GraphicsCanvas empty(10, 10);
    Graphics ge(empty.surface);
    ge.fillHGradient(Rect(2, 2, 0, 5), Black, 0.2);
    ge.fillVGradient(Rect(2, 2, 5, 0), Black, 0.5);
    // An empty inner rectangle leaves nothing out, so the whole canvas must still be white.
    EXPECT_EQ(empty.changedOutside(0, 0, 0, 0, White), 0);
}

TEST(GraphicsTest, PaintFrameKindsInsideTheMargin) {
    // One style is shared by the blocks below. Those that change corner set it back to 0 at their
    // end, so a new block must do the same or it will alter the ones after it.
    FrameStyle style;
    style.backgroundColour = Red;
    style.borderColour = Black;
    style.marginH = 1;
    style.marginV = 2;
    style.marginR = 1;
    style.marginB = 0;
    // The inner box of {0, 0, 20, 20} is {1, 2, 17, 16}: right edge x 17, bottom y 17.

    {  // solid, square corners, no border
        GraphicsCanvas canvas(20, 20);
        Graphics g(canvas.surface);
        style.backgroundKind = FrameStyle::BackgroundSolid;
        g.paintFrame(Rect(0, 0, 20, 20), style);
        EXPECT_TRUE(canvas.is(1, 2, Red));
        EXPECT_TRUE(canvas.is(17, 17, Red));
        // The exclusive ends follow from the inner box: 1 + 17 = 18 and 2 + 16 = 18.
        EXPECT_EQ(canvas.changedOutside(1, 2, 18, 18, White), 0);
    }
    {  // solid with corner 3 and a full border: an octagon one pixel inside the border
        GraphicsCanvas canvas(20, 20);
        Graphics g(canvas.surface);
        style.backgroundKind = FrameStyle::BackgroundSolid;
        style.corner = 3;
        style.borderSides = 15;
        g.paintFrame(Rect(0, 0, 20, 20), style);
        EXPECT_TRUE(canvas.is(1, 2, White));   // cut corner
        // The top left diagonal of the border lies where x + y = 6, as at (4, 2) and (2, 4). A sum
        // of 5, as at (2, 3), is outside it, and 7, as at (3, 4), is filled.
        EXPECT_TRUE(canvas.is(4, 2, Black));   // top edge starts at x + c
        EXPECT_TRUE(canvas.is(2, 5, Red));     // first octagon column, from y + c
        EXPECT_TRUE(canvas.is(2, 4, Black));   // on the border's diagonal
        EXPECT_TRUE(canvas.is(2, 3, White));   // outside both
        EXPECT_TRUE(canvas.is(3, 4, Red));     // second column, one row higher
        EXPECT_TRUE(canvas.is(4, 3, Red));     // the middle rectangle
        EXPECT_TRUE(canvas.is(9, 16, Red));
        EXPECT_TRUE(canvas.is(9, 17, Black));  // bottom border
        EXPECT_EQ(canvas.changedOutside(1, 2, 18, 18, White), 0);
        style.corner = 0;
        style.borderSides = 0;
    }
    {  // solid with corner 1: only the rectangle one pixel in
        GraphicsCanvas canvas(20, 20);
        Graphics g(canvas.surface);
        // The kind is still solid from the block before. The fill shrinks by one pixel on each
        // side, to columns 2 to 16 and rows 3 to 16.
        style.corner = 1;
        g.paintFrame(Rect(0, 0, 20, 20), style);
        EXPECT_TRUE(canvas.is(1, 2, White));
        EXPECT_TRUE(canvas.is(2, 3, Red));
        EXPECT_TRUE(canvas.is(16, 16, Red));
        EXPECT_TRUE(canvas.is(17, 16, White));
        style.corner = 0;
    }
    {  // gradients: factor 0.2 across, 0.5 down
        GraphicsCanvas across(20, 20);
        Graphics ga(across.surface);
        style.backgroundKind = FrameStyle::BackgroundHGradient;
        ga.paintFrame(Rect(0, 0, 20, 20), style);
        // The darkest column is at 1 + 17 = 18, the inner box's x plus its width, with value 255 -
        // 51 = 204.
        EXPECT_TRUE(across.is(18, 5, hsvToRgb(0, 255, 255 - 51)));
        GraphicsCanvas down(20, 20);
        Graphics gd(down.surface);
        style.backgroundKind = FrameStyle::BackgroundVGradient;
        gd.paintFrame(Rect(0, 0, 20, 20), style);
        // Likewise the darkest row is at 2 + 16 = 18, with value 255 - 127 = 128.
        EXPECT_TRUE(down.is(5, 18, hsvToRgb(0, 255, 255 - 127)));
    }
    {  // half-transparent and unknown kinds paint no background, only the border
        for (int32_t kind : {0, 2, 9}) {
            GraphicsCanvas canvas(20, 20);
            Graphics g(canvas.surface);
            style.backgroundKind = kind;
            // The border does not depend on the background kind. The top side alone covers row 2,
            // so a single row may change.
            style.borderSides = Graphics::SideTop;
            g.paintFrame(Rect(0, 0, 20, 20), style);
            EXPECT_TRUE(canvas.is(5, 2, Black)) << kind;
            EXPECT_EQ(canvas.changedOutside(1, 2, 18, 3, White), 0) << kind;
        }
    }
}

// Paints nothing and just notes what it was asked to do. The starting values differ from the
// expected ones, so a draw() that is never called fails the test.
struct RecordingImage : Drawable {
    Surface* target = nullptr;
    int32_t x = -1;
    int32_t y = -1;
    GraphicsResult draw(Surface& surface, int32_t atX, int32_t atY) override {
        target = &surface;
        x = atX;
        y = atY;
        return GRAPHICS_OK;
    }
};

TEST(GraphicsTest, ImagesAreDrawnAtTheOriginAdjustedPosition) {
    GraphicsCanvas canvas(50, 50);
    Graphics g(canvas.surface);
    ClipState clip(g, Rect(10, 20, 30, 30));
    RecordingImage image;
    EXPECT_EQ(g.drawImage(&image, 3, 4), GRAPHICS_OK);
    EXPECT_EQ(image.target, &canvas.surface);
    // The image gets surface coordinates, not relative ones: 10 + 3 = 13 and 20 + 4 = 24.
    EXPECT_EQ(image.x, 13);
    EXPECT_EQ(image.y, 24);
    // A null image counts as nothing to draw and reports success.
    EXPECT_EQ(g.drawImage(nullptr, 3, 4), GRAPHICS_OK);
    clip.restore();
}

}  // namespace
