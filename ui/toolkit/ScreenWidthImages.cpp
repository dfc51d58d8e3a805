#include "ui/toolkit/ScreenWidthImages.h"

#include "ui/toolkit/ImageCache.h"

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

const ImageHolderArray& menuStrip() {
    static const ImageHolderArray strip = [] {
        ImageHolderArray tiles;
        splitImageStrip(tiles, u"m.png", 2);
        return tiles;
    }();
    return strip;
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

ImageHolder splashImage() {
    static const ImageHolder image = ImageCache::instance().imageFor(u"splash.png", -1);
    return image;
}

ImageHolder menuIconImage() {
    static const ImageHolder image = ImageCache::instance().imageFor(u"m.png 0", -1);
    return image;
}

ImageHolder n70Image() {
    static const ImageHolder image = ImageCache::instance().imageFor(u"n70.png", -1);
    return image;
}

ImageHolder menuStripFrame1() { return menuStrip().get(0); }

ImageHolder menuStripFrame2() { return menuStrip().get(1); }

const ImageHolderArray& screenWidthImageWW() {
    static const WidthSet set(u"w_w.png");
    return set.forCurrentClass();
}

const ImageHolderArray& screenWidthImageWB() {
    static const WidthSet set(u"w_b.png");
    return set.forCurrentClass();
}
