#include "ui/toolkit/ScreenWidthImages.h"

#include "ui/toolkit/ImageCache.h"
#include "ui/toolkit/ImageEnvironment.h"

namespace {

int32_t s_sizeClass = 128;

// One strip in the three widths, built together the first time any of them is asked for.
struct WidthSet {
    explicit WidthSet(const char16_t* fileName) {
        splitImageStrip(narrow, String(u"128px/") + fileName, 0);
        splitImageStrip(middle, String(u"176px/") + fileName, 0);
        splitImageStrip(wide, String(u"240px/") + fileName, 0);
    }
    const ImageHolderArray& forCurrentClass() const {
        if (s_sizeClass < 177) {
            return narrow;
        }
        return s_sizeClass < 241 ? middle : wide;
    }
    ImageHolderArray narrow;
    ImageHolderArray middle;
    ImageHolderArray wide;
};

// Every shared picture, made on first use on the current display and made again when the
// display changes (a surface is only good on the display it was made on).
struct SharedImages {
    SharedImages()
        : splash(ImageCache::instance().imageFor(u"splash.png", -1)),
          menuIcon(ImageCache::instance().imageFor(u"m.png 0", -1)),
          n70(ImageCache::instance().imageFor(u"n70.png", -1)),
          whiteFrames(u"w_w.png"),
          blackFrames(u"w_b.png") {
        splitImageStrip(menuStrip, u"m.png", 2);
    }
    ImageHolder splash;
    ImageHolder menuIcon;
    ImageHolder n70;
    ImageHolderArray menuStrip;
    WidthSet whiteFrames;
    WidthSet blackFrames;
};

SharedImages& shared() {
    // Never destroyed: pictures may still be asked for while the program shuts down.
    static SharedImages* images = nullptr;
    static uint32_t generation = 0;
    const uint32_t current = ImageEnvironment::displayGeneration();
    if (images == nullptr || generation != current) {
        delete images;
        images = nullptr;
        generation = current;
        images = new SharedImages();
    }
    return *images;
}

}  // namespace

void setScreenSizeClass(int32_t surfaceWidth, bool portrait, bool landscape, bool square) {
    if (portrait) {
        s_sizeClass = surfaceWidth;
    } else if (landscape) {
        s_sizeClass = surfaceWidth < 241 ? 128 : 240;
    } else if (square) {
        s_sizeClass = surfaceWidth;
    }
}

int32_t screenSizeClass() { return s_sizeClass; }

ImageHolder splashImage() { return shared().splash; }

ImageHolder menuIconImage() { return shared().menuIcon; }

ImageHolder n70Image() { return shared().n70; }

ImageHolder menuStripFrame1() { return shared().menuStrip.get(0); }

ImageHolder menuStripFrame2() { return shared().menuStrip.get(1); }

const ImageHolderArray& screenWidthImageWW() { return shared().whiteFrames.forCurrentClass(); }

const ImageHolderArray& screenWidthImageWB() { return shared().blackFrames.forCurrentClass(); }
