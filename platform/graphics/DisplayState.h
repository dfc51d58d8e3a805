#pragma once
// The state of the one display: whether it is open, its size and pixel layout, the orientation
// the program draws in, the memory bitmap that holds the back buffer's pixels and the RGB565
// pixel rules. Its drawing entry points refuse any display that is not RGB565.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsResult.h"

class DibSection;
class RasterOps;
class SystemFont;
class Surface;
struct DrawFx;

class DisplayState {
public:
    static constexpr uint32_t FormatDirect = 0x20;
    static constexpr uint32_t FormatRgb555 = 0x40;
    static constexpr uint32_t FormatRgb565 = 0x80;

    DisplayState();
    virtual ~DisplayState();
    DisplayState(const DisplayState&) = delete;
    DisplayState& operator=(const DisplayState&) = delete;

    // Display properties, set when the display opens.
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t xPitch = 0;
    int32_t yPitch = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t formatFlags = 0;

    std::unique_ptr<DibSection> dib;   // the display's bitmap while open
    uint16_t* dibBits = nullptr;       // the back buffer's pixels
    bool open = false;
    bool capabilityA = false;  // reported as bit 1 of the display caps; never set here
    bool capabilityB = false;  // reported as bit 16
    bool pendingChange = false;
    uint32_t orientation = 1;
    uint32_t requestedOrientation = 1;
    uint32_t nativeOrientation = 1;
    ColorRef systemFontColor = 0xFFFFFF;

    std::unique_ptr<RasterOps> rasterOps;
    std::unique_ptr<SystemFont> systemFont;  // the glyph table and the plain and outlined strips

    bool isRgb565() const { return (formatFlags & FormatRgb565) != 0 && (formatFlags & FormatRgb555) == 0; }

    // Stores the colour of the built-in system font and rebuilds its strips; refused while the
    // display is closed.
    GraphicsResult setSystemFontColor(ColorRef color);

    // Format-guarded drawing entry points (see RasterOps.h for the arguments).
    GraphicsResult drawAxisLine(uint16_t* first, int32_t firstCoord, int32_t lastCoord, ptrdiff_t step,
                                ColorRef color, uint32_t flags, const DrawFx* fx) const;
    GraphicsResult drawLine(uint16_t* at, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ptrdiff_t xStep,
                            ptrdiff_t yStep, ColorRef color, uint32_t flags, const DrawFx* fx) const;
    GraphicsResult fillRect(uint16_t* first, int32_t runLength, int32_t runCount, ptrdiff_t runStep, uint32_t flags,
                            const DrawFx* fx, ColorRef color) const;
    GraphicsResult blt(uint16_t* dst, const uint16_t* src, int32_t runLength, int32_t runCount, ptrdiff_t dstStep,
                       ptrdiff_t srcStep, uint32_t flags, const DrawFx* fx, ColorRef colorKey) const;
    GraphicsResult bltEffects(uint16_t* dst, const uint16_t* src, int32_t runLength, int32_t runCount,
                              ptrdiff_t dstStep, ptrdiff_t srcStep, uint32_t flags, const DrawFx* fx,
                              ColorRef colorKey) const;
    GraphicsResult maskBlt(uint16_t* dst, const uint16_t* src, const uint16_t* mask, int32_t runLength,
                           int32_t runCount, ptrdiff_t dstStep, ptrdiff_t srcStep, ptrdiff_t maskStep,
                           uint32_t flags, const DrawFx* fx) const;

    // Recognises PNG, BMP, JPEG and GIF by their first bytes and decodes into the surface.
    GraphicsResult decodeImage(Surface& surface, const uint8_t* data, size_t size, uint32_t loadFlags) const;

private:
    GraphicsResult rebuildSystemFonts();
};
