// The picture widgets: an image centred in its box, and the activity animation that runs only
// while the engine is busy.
#include <gtest/gtest.h>

#include "platform/app/ManualClock.h"
#include "platform/graphics/Graphics.h"
#include "tests/ui/toolkit/ImageTestSupport.h"
#include "ui/toolkit/ActivityIndicator.h"
#include "ui/toolkit/ActivitySource.h"
#include "ui/toolkit/Image.h"
#include "ui/toolkit/ImageWidget.h"
#include "ui/toolkit/ScreenWidthImages.h"
#include "ui/toolkit/ToolkitClock.h"

namespace {

// Tests compare two white surfaces of the same size: the widget paints one, and the test draws the
// expected picture on the other by hand. Any stray pixel then shows up as a difference. The
// toolkit uses the fixture's clock until TearDown, so the animation frame depends only on the time
// a test sets.
class PictureWidgets : public ImageStoreFixture {
protected:
    void SetUp() override {
        ImageStoreFixture::SetUp();
        ToolkitClock::use(&clock);
        ASSERT_EQ(painted.create(Surface::FlagSystemMemory, 100, 80), GRAPHICS_OK);
        ASSERT_EQ(expected.create(Surface::FlagSystemMemory, 100, 80), GRAPHICS_OK);
        // Both surfaces start out white, so that areas nobody draws on compare as equal.
        painted.fillRect(nullptr, 0xFFFFFF, 0, nullptr);
        expected.fillRect(nullptr, 0xFFFFFF, 0, nullptr);
    }
    void TearDown() override {
        ToolkitClock::use(nullptr);
        ImageStoreFixture::TearDown();
    }

    ManualClock clock{0};
    Surface painted{display};
    Surface expected{display};
};

// The indicator keeps a pointer to its engine, so tests declare the engine first and can change
// busy afterwards to switch the same indicator on.
class FakeEngine : public ActivitySource {
public:
    bool isBusy() const override { return busy; }
    String statusText() const override { return String(u"Updating"); }
    bool busy = false;
};

}  // namespace

TEST_F(PictureWidgets, ImageIsCentredInTheContentBounds) {
    const ImageHolder picture = n70Image();
    ASSERT_EQ(picture.width(), 70);
    ImageWidget widget(picture);
    widget.setBounds(Rect(0, 0, 100, 80));
    Graphics g(painted);
    widget.paintClipped(g);
    Graphics e(expected);
    // The picture is 70 by 52, so it sits at (100 - 70) / 2 = 15 and (80 - 52) / 2 = 14.
    e.drawImage(picture.image(), 15, 14);
    EXPECT_EQ(pixelsOf(painted, 0, 0, 100, 80), pixelsOf(expected, 0, 0, 100, 80));

    ImageWidget bordered(picture);
    // Each border side adds one pixel: left and right make the width 70 + 2 = 72, while the top
    // alone makes the height 52 + 1 = 53.
    bordered.setStyle(Style(0, 0, Style::BorderLeft | Style::BorderRight | Style::BorderTop, 0,
                            FontSpec(), 0));
    bordered.fitImage();
    EXPECT_EQ(bordered.bounds().width, 72);
    EXPECT_EQ(bordered.bounds().height, 53);
}

// With no picture the content counts as 0 by 0, and the four one-pixel borders leave 2 by 2.
TEST_F(PictureWidgets, FitWithoutAnImageIsTheBordersAlone) {
    ImageWidget empty;
    empty.setStyle(Style(0, 0, Style::BorderAll, 0, FontSpec(), 0));
    empty.fitImage();
    EXPECT_EQ(empty.bounds().width, 2);
    EXPECT_EQ(empty.bounds().height, 2);
    Graphics g(painted);
    empty.paint(g);  // nothing to draw, no harm
}

TEST_F(PictureWidgets, IndicatorDrawsNothingWhileIdleAndTheFrameOfTheTickWhileBusy) {
    FakeEngine engine;
    ActivityIndicator indicator(&engine, 0, false);
    indicator.setBounds(Rect(0, 0, 5, 5));
    Graphics g(painted);
    indicator.layout(g);
    indicator.paintClipped(g);
    EXPECT_EQ(indicator.bounds(), Rect(0, 0, 5, 5));
    Graphics e(expected);
    EXPECT_EQ(pixelsOf(painted, 0, 0, 100, 80), pixelsOf(expected, 0, 0, 100, 80));
    // The point lies inside the 5 by 5 bounds, but an idle indicator must not catch taps.
    EXPECT_FALSE(indicator.hitTest(1, 1));

    engine.busy = true;
    const ImageHolderArray& frames = screenWidthImageWW();
    ASSERT_EQ(frames.count(), 8);
    // 11 * 125 + 60 = 1435, and 1435 / 125 is 11 whole steps. With 8 frames that gives 11 - 8 = 3.
    // The extra 60 puts the time inside a step and not on its edge.
    clock.set(11 * 125 + 60);  // frame 11 mod 8
    EXPECT_EQ(indicator.frameIndexAt(11 * 125 + 60), 3);
    indicator.layout(g);
    const int32_t side = frames.get(0).width();
    EXPECT_EQ(indicator.bounds().width, side + 2);
    // The height follows the font when a text line is taller than the frame with its two extra
    // pixels, so the frame is then centred vertically.
    EXPECT_EQ(indicator.bounds().height, std::max(side + 2, g.fontHeight(indicator.style().font)));
    indicator.paintClipped(g);
    e.drawImage(frames.get(3).image(), 0, (indicator.bounds().height - frames.get(3).height()) / 2);
    EXPECT_EQ(pixelsOf(painted, 0, 0, 100, 80), pixelsOf(expected, 0, 0, 100, 80));
}

TEST_F(PictureWidgets, IndicatorWithTextKeepsAWiderWidthAndDrawsTheStatus) {
    FakeEngine engine;
    engine.busy = true;
    ActivityIndicator indicator(&engine, 1, true);
    // The height of 0 is left for layout to fill in, while the width of 90 must survive because it
    // is more than the frame needs.
    indicator.setBounds(Rect(0, 0, 90, 0));
    Graphics g(painted);
    indicator.layout(g);
    EXPECT_EQ(indicator.bounds().width, 90);
    indicator.paintClipped(g);
    const int32_t side = screenWidthImageWB().get(0).width();
    // Counts changed pixels only to the right of the animation frame, so that the frame itself
    // cannot pass for text. White is converted because the surface is read back in 16-bit colour.
    int changed = 0;
    for (int32_t y = 0; y < indicator.bounds().height; ++y)
        for (int32_t x = side; x < 90; ++x) changed += painted.pixel(x, y) != toRgb565(0xFFFFFF);
    EXPECT_GT(changed, 0);
    EXPECT_TRUE(indicator.statusText().equals(u"Updating"));
}

// Without its strips (no display to make them on) a busy indicator keeps its place and draws
// nothing rather than reading a frame that is not there.
TEST_F(PictureWidgets, ABusyIndicatorWithoutFramesDrawsNothing) {
    // Must come before the strips are asked for, as they cannot be made without a display. It is
    // put back at the end, before the fixture's TearDown runs.
    ImageEnvironment::setDisplay(nullptr);
    ASSERT_TRUE(screenWidthImageWW().isEmpty());
    FakeEngine engine;
    engine.busy = true;
    ActivityIndicator indicator(&engine, 0, true);
    indicator.setBounds(Rect(0, 0, 40, 10));
    // An index of -1 stands for no frame. Painting has to respect it, and the status text is left
    // out as well.
    EXPECT_EQ(indicator.frameIndexAt(500), -1);
    Graphics g(painted);
    indicator.layout(g);
    indicator.paintClipped(g);
    EXPECT_EQ(indicator.bounds(), Rect(0, 0, 40, 10));
    EXPECT_EQ(pixelsOf(painted, 0, 0, 100, 80), pixelsOf(expected, 0, 0, 100, 80));
    ImageEnvironment::setDisplay(&display);
}
