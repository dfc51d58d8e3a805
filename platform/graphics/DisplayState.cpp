/*
 * Stands between the surfaces' drawing calls and the raster functions. Each drawing call checks
 * the pixel layout and then passes its arguments on unchanged together with the shared RasterOps,
 * whose result it returns. Colour changes take a separate path, through the stored colour to the
 * system font's strips.
 */
#include "platform/graphics/DisplayState.h"

#include "platform/graphics/DibSection.h"
#include "platform/graphics/RasterOps.h"
#include "platform/graphics/Surface.h"
#include "platform/graphics/SystemFont.h"

// The constructor and destructor are defined here because the unique_ptr members need the full
// types of DibSection, RasterOps and SystemFont, which the header only declares.
DisplayState::DisplayState() = default;

DisplayState::~DisplayState() = default;

GraphicsResult DisplayState::setSystemFontColor(ColorRef color) {
    if (!open) {
        return SURFACE_E_DISPLAY_STATE;
    }
    // The colour is stored before the rebuild, which reads it from the member, and it stays stored
    // if the rebuild fails.
    systemFontColor = color;
    return rebuildSystemFonts();
}

GraphicsResult DisplayState::rebuildSystemFonts() {
    return systemFont ? systemFont->rebuild(systemFontColor) : E_OUTOFMEMORY;
}

GraphicsResult DisplayState::drawAxisLine(uint16_t* first, int32_t firstCoord, int32_t lastCoord, ptrdiff_t step,
                                          ColorRef color, uint32_t flags, const DrawFx* fx) const {
    // formatFlags starts at 0, so drawing is refused until createDib() sets the layout. Past this
    // check rasterOps is dereferenced without a null test: Display publishes a state only after
    // creating its RasterOps.
    if (!isRgb565()) {
        return SURFACE_E_DISPLAY_STATE;
    }
    return rasterAxisLine(*rasterOps, first, firstCoord, lastCoord, step, color, flags, fx);
}

GraphicsResult DisplayState::drawLine(uint16_t* at, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ptrdiff_t xStep,
                                      ptrdiff_t yStep, ColorRef color, uint32_t flags, const DrawFx* fx) const {
    if (!isRgb565()) {
        return SURFACE_E_DISPLAY_STATE;
    }
    return rasterLine(*rasterOps, at, x1, y1, x2, y2, xStep, yStep, color, flags, fx);
}

GraphicsResult DisplayState::fillRect(uint16_t* first, int32_t runLength, int32_t runCount, ptrdiff_t runStep,
                                      uint32_t flags, const DrawFx* fx, ColorRef color) const {
    if (!isRgb565()) {
        return SURFACE_E_DISPLAY_STATE;
    }
    return rasterFillRect(*rasterOps, first, runLength, runCount, runStep, flags, fx, color);
}

GraphicsResult DisplayState::blt(uint16_t* dst, const uint16_t* src, int32_t runLength, int32_t runCount,
                                 ptrdiff_t dstStep, ptrdiff_t srcStep, uint32_t flags, const DrawFx* fx,
                                 ColorRef colorKey) const {
    if (!isRgb565()) {
        return SURFACE_E_DISPLAY_STATE;
    }
    return rasterBlt(*rasterOps, dst, src, runLength, runCount, dstStep, srcStep, flags, fx, colorKey);
}

GraphicsResult DisplayState::bltEffects(uint16_t* dst, const uint16_t* src, int32_t runLength, int32_t runCount,
                                        ptrdiff_t dstStep, ptrdiff_t srcStep, uint32_t flags, const DrawFx* fx,
                                        ColorRef colorKey) const {
    if (!isRgb565()) {
        return SURFACE_E_DISPLAY_STATE;
    }
    return rasterBltEffects(*rasterOps, dst, src, runLength, runCount, dstStep, srcStep, flags, fx, colorKey);
}

GraphicsResult DisplayState::maskBlt(uint16_t* dst, const uint16_t* src, const uint16_t* mask, int32_t runLength,
                                     int32_t runCount, ptrdiff_t dstStep, ptrdiff_t srcStep, ptrdiff_t maskStep,
                                     uint32_t flags, const DrawFx* fx) const {
    // Destination, source and mask each bring their own step, so the three may be laid out
    // differently in memory; the run length and run count are common to them.
    if (!isRgb565()) {
        return SURFACE_E_DISPLAY_STATE;
    }
    return rasterMaskBlt(*rasterOps, dst, src, mask, runLength, runCount, dstStep, srcStep, maskStep, flags, fx);
}
