/*
 * Checks which picture strip a screen's width and shape lead to, and how the shared pictures are
 * kept and reused. The size class, the image cache and the current display are state that lives
 * outside a single test, so the tests set what they depend on before they ask for a picture. Reuse
 * is tested by comparing image and record addresses, because equal sizes alone would not show that
 * a picture was built only once. The last test swaps the display and expects the same calls to
 * give pictures made on the new one.
 */
#include <gtest/gtest.h>

#include "tests/ui/toolkit/ImageTestSupport.h"
#include "ui/toolkit/ImageCache.h"
#include "ui/toolkit/ImageRecord.h"
#include "ui/toolkit/ImageTile.h"
#include "ui/toolkit/ScreenWidthImages.h"

namespace {

using ScreenWidthImages = ImageStoreFixture;

// One screen and the strip expected for it. The size class can differ from the width: a landscape
// screen 320 wide lands in class 240, and one 240 wide in class 128.
struct WidthCase {
    const char* label;
    int32_t width;
    // At most one flag is set in the cases below; with none set, the class chosen earlier has to
    // stay.
    bool portrait, landscape, square;
    int32_t sizeClass;
    int32_t tileSide;  // 16, 22 and 30 for the 128px, 176px and 240px strips
};

// GoogleTest finds this function through the argument's type and then prints the label in failure
// messages instead of the raw bytes.
void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.label; }

class WidthClass : public ImageStoreFixture, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(WidthClass, PicksTheStripsOfItsClass) {
    const WidthCase& c = GetParam();
    // Every case starts from the narrow class, whatever an earlier test left behind.
    setScreenSizeClass(128, true, false, false);
    // In the case without a shape this call must change nothing, so the 128 expected there comes
    // from the call before it.
    setScreenSizeClass(c.width, c.portrait, c.landscape, c.square);
    EXPECT_EQ(screenSizeClass(), c.sizeClass);
    const ImageHolderArray& white = screenWidthImageWW();
    const ImageHolderArray& black = screenWidthImageWB();
    ASSERT_EQ(white.count(), 8);
    ASSERT_EQ(black.count(), 8);
    // One strip is checked at its first frame and the other at its last, so both ends of the eight
    // are covered.
    EXPECT_EQ(white.get(0).width(), c.tileSide);
    EXPECT_EQ(black.get(7).height(), c.tileSide);
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Screens, WidthClass,
    ::testing::Values(WidthCase{"Portrait176", 176, true, false, false, 176, 16},
                      WidthCase{"Portrait240", 240, true, false, false, 240, 22},
                      WidthCase{"Portrait480", 480, true, false, false, 480, 30},
                      WidthCase{"Landscape320", 320, false, true, false, 240, 22},
                      WidthCase{"Landscape240", 240, false, true, false, 128, 16},
                      WidthCase{"Square240", 240, false, false, true, 240, 22},
                      WidthCase{"NoShapeKeepsTheClassBefore", 480, false, false, false, 128, 16}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ScreenWidthImages, AllThreeWidthsAreBuiltOnceOnFirstUse) {
    const ImageHolderArray& narrow = screenWidthImageWW();
    Image* narrowFrame = narrow.get(0).image();
    setScreenSizeClass(480, true, false, false);
    const ImageHolderArray& wide = screenWidthImageWW();
    Image* wideFrame = wide.get(0).image();
    // Width 176 uses the same 16 pixel tiles as the narrow class, so the very array fetched at the
    // start must come back, not an equal one.
    setScreenSizeClass(176, true, false, false);
    EXPECT_EQ(&screenWidthImageWW(), &narrow);
    // The holder array could stay in place while its images were replaced, so the frame's own
    // address is compared too.
    EXPECT_EQ(screenWidthImageWW().get(0).image(), narrowFrame);
    // A width beyond the largest case still gets the widest strip, the one already built for 480.
    setScreenSizeClass(1000, true, false, false);
    EXPECT_EQ(screenWidthImageWW().get(0).image(), wideFrame);
}

TEST_F(ScreenWidthImages, SharedPicturesComeFromTheCacheOnce) {
    ImageHolder splash = splashImage();
    EXPECT_TRUE(splash.isLoaded());
    EXPECT_EQ(splashImage().image(), splash.image());
    EXPECT_EQ(ImageCache::instance().imageFor(u"splash.png", -1).image(), splash.image());
    EXPECT_EQ(n70Image().width(), 70);
    ImageHolder icon = menuIconImage();
    EXPECT_EQ(icon.width(), 16);
    EXPECT_EQ(dynamic_cast<ImageRecord*>(icon.image())->tileIndex(), 0);
}

TEST_F(ScreenWidthImages, ArrowFramesShareOneRecordThatOutlivesTheirCopies) {
    // Kept as a bare pointer past the block: it stays valid only because the stored strip goes on
    // holding its tiles once both copies are gone.
    ImageRecord* record = nullptr;
    {
        ImageHolder first = menuStripFrame1();
        ImageHolder second = menuStripFrame2();
        auto* left = dynamic_cast<ImageTile*>(first.image());
        auto* right = dynamic_cast<ImageTile*>(second.image());
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        EXPECT_EQ(left->record(), right->record());
        EXPECT_EQ(left->rect(), (SurfaceRect{0, 0, 16, 16}));
        // The rectangles hold edges, not sizes: the second 16 pixel tile runs from x 16 to x 32.
        EXPECT_EQ(right->rect(), (SurfaceRect{16, 0, 32, 16}));
        record = left->record();
    }
    EXPECT_EQ(record->tileReferences(), 2);
    EXPECT_EQ(menuStripFrame1().image()->holderCount(), 2);  // the kept strip and this copy
}

// A picture's surface is only good on the display it was made on: the arrows a tab bar draws
// after the display was replaced must not be the ones made on the display before.
TEST_F(ScreenWidthImages, SharedPicturesAreMadeAgainOnANewDisplay) {
    auto recordOf = [](const ImageHolder& holder) {
        auto* tile = dynamic_cast<ImageTile*>(holder.image());
        return tile != nullptr ? tile->record() : nullptr;
    };
    ASSERT_NE(recordOf(menuStripFrame1()), nullptr);
    EXPECT_EQ(&recordOf(menuStripFrame1())->surface()->display(), &display);
    EXPECT_EQ(&dynamic_cast<ImageRecord*>(splashImage().image())->surface()->display(), &display);

    // Declared before its surface, so that the surface is destroyed first and never outlives its
    // display.
    Display other;
    DisplaySurface otherScreen{other};
    ASSERT_EQ(otherScreen.setOrientation(1), 0);
    ASSERT_EQ(otherScreen.createDib(0, 64, 64), 0);
    ImageEnvironment::setDisplay(&other);
    // The second frame is asked for although the first was fetched before the switch, which shows
    // that the strip is remade as a whole.
    ImageRecord* arrows = recordOf(menuStripFrame2());
    ASSERT_NE(arrows, nullptr);
    EXPECT_EQ(&arrows->surface()->display(), &other);
    EXPECT_EQ(&dynamic_cast<ImageRecord*>(splashImage().image())->surface()->display(), &other);
    EXPECT_EQ(&dynamic_cast<ImageRecord*>(ImageCache::instance().imageFor(u"n70.png", -1).image())
                   ->surface()
                   ->display(),
              &other);
    auto* frame = dynamic_cast<ImageTile*>(screenWidthImageWW().get(0).image());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(&frame->record()->surface()->display(), &other);
    // The other display is local to this test, so the fixture's one has to be current again before
    // it goes.
    ImageEnvironment::setDisplay(&display);
}

}  // namespace
