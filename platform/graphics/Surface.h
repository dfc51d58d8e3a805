#pragma once
// A 16-bit RGB565 pixel buffer made on the one Display: the screen's back buffer, every decoded
// image and the bitmap font strips are surfaces. Pixels are stored in the display's orientation
// (signed x and y steps from an origin), so presenting the back buffer needs no rotation. Every
// operation returns a GraphicsResult and never throws; surfaces belong to the UI thread.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsResult.h"

struct DeviceContext;
class DibSection;
class Display;
class DisplayState;

// Left, top, right, bottom; right and bottom exclusive.
struct SurfaceRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool isEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const SurfaceRect&) const = default;
};

// The effect record of the drawing operations; which words are read depends on the operation
// and its flags.
struct DrawFx {
    uint32_t opacityOrTint = 0;  // fills, lines, mask blits: opacity (flag 1); blt: tint colour (flag 2)
    uint32_t bltOpacity = 0;     // blt: opacity (flag 4)
    int32_t hueAngle = 0;        // blt: degrees (flag 0x100)
    ColorRef effectColor = 0;    // blt: colour of the luminance tint, multiply, screen, overlay
    uint32_t strength = 0;       // blt: effect strength (flag 8)
};

struct SurfaceLockInfo {
    static constexpr int32_t FormatRgb565 = 4;

    int32_t width = 0;
    int32_t height = 0;
    int32_t xPitch = 0;  // bytes between horizontal neighbours
    int32_t yPitch = 0;  // bytes between vertical neighbours
    uint16_t* bits = nullptr;  // pixel (0, 0)
    int32_t format = 0;
};

class Surface {
public:
    // Creation flags and state bits.
    static constexpr uint32_t FlagClear = 0x1;
    static constexpr uint32_t FlagAlphaMask = 0x2;  // image loaders: decode the alpha mask
    static constexpr uint32_t FlagNoBoundsTest = 0x4;
    static constexpr uint32_t FlagReadOnly = 0x8;
    static constexpr uint32_t FlagSystemMemory = 0x100;
    static constexpr uint32_t FlagLockableMemory = 0x200;
    static constexpr uint32_t FlagLockableSubA = 0x400;
    static constexpr uint32_t FlagLockableSubB = 0x800;
    static constexpr uint32_t FlagLocked = 0x1000;
    static constexpr uint32_t FlagOnDisplay = 0x8000;
    static constexpr uint32_t MemoryKindMask = 0xF00;

    // fillRect, drawLine, alphaBlt flags.
    static constexpr uint32_t DrawOpacity = 0x1;
    static constexpr uint32_t DrawAntiAliased = 0x2;  // drawLine only

    // blt flags.
    static constexpr uint32_t BltColorKey = 0x1;
    static constexpr uint32_t BltTint = 0x2;
    static constexpr uint32_t BltOpacity = 0x4;
    static constexpr uint32_t BltStrength = 0x8;
    static constexpr uint32_t BltMultiply = 0x10;
    static constexpr uint32_t BltScreen = 0x20;
    static constexpr uint32_t BltOverlay = 0x40;
    static constexpr uint32_t BltHue = 0x100;
    static constexpr uint32_t BltLuminanceTint = 0x200;

    enum Kind : int32_t { KindOrdinary = 1, KindDisplaySurface = 2, KindBackBuffer = 4 };

    static constexpr int32_t MaxDimension = 65534;

    explicit Surface(Display& display);
    virtual ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    GraphicsResult create(uint32_t flags, int32_t width, int32_t height);
    GraphicsResult release();

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }

    GraphicsResult setColorKey(ColorRef key);
    GraphicsResult getColorKey(ColorRef* key) const;

    // Decodes PNG, BMP, JPEG or GIF data into this surface (load flags 0x100, or 0x102 for the
    // PNG's alpha mask).
    GraphicsResult loadFromMemory(uint32_t loadFlags, const void* data, size_t size);
    // A path starting with '/' is read as it stands; any other is taken below the program's
    // folder. The file is read into memory and decoded as by loadFromMemory.
    GraphicsResult loadFromFile(uint32_t loadFlags, const char16_t* path);

    GraphicsResult setClipRect(const SurfaceRect* rect);
    GraphicsResult getClipRect(SurfaceRect* rect) const;

    GraphicsResult lock(SurfaceLockInfo* info);
    GraphicsResult unlock();
    GraphicsResult canLock() const;
    GraphicsResult canLockBuffer() const;

    // Lends a device context whose pixels come back into the surface on releaseDC.
    GraphicsResult getDC(DeviceContext** dc);
    GraphicsResult releaseDC(DeviceContext* dc);

    GraphicsResult fillRect(const SurfaceRect* rect, ColorRef color, uint32_t flags, const DrawFx* fx);
    GraphicsResult drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorRef color, uint32_t flags,
                            const DrawFx* fx);
    GraphicsResult blt(int32_t x, int32_t y, Surface* source, const SurfaceRect* sourceRect, uint32_t flags,
                       const DrawFx* fx);
    GraphicsResult alphaBlt(int32_t x, int32_t y, Surface* source, const SurfaceRect* sourceRect, Surface* mask,
                            const SurfaceRect* maskRect, uint32_t flags, const DrawFx* fx);

    // State for the display, the loaders and tests.
    Display& display() const { return *m_display; }
    int32_t kind() const { return m_kind; }
    uint32_t flags() const { return m_flags; }
    int32_t xStep() const { return m_xStep; }
    int32_t yStep() const { return m_yStep; }
    int32_t origin() const { return m_origin; }
    size_t bufferSize() const { return m_bufferSize; }
    uint32_t layoutOrientation() const { return m_layoutOrientation; }
    const uint16_t* pixels() const { return m_pixels; }
    bool hasBuffer() const { return m_pixels != nullptr; }
    bool isLocked() const { return (m_flags & FlagLocked) != 0; }
    // Pixel (x, y) without any test; for the loaders and tests.
    uint16_t pixel(int32_t x, int32_t y) const { return m_pixels[m_origin + x * m_xStep + y * m_yStep]; }

    // width rounded up to even with 16-bit arithmetic, as the buffer is laid out.
    static int32_t padded(int32_t n) { return (n + 1) & 0xFFFE; }

protected:
    // The DisplaySurface places its back buffer on the display's bitmap and lays itself out.
    friend class DisplaySurface;
    void attachDisplayBits(uint16_t* bits, int32_t width, int32_t height, size_t bufferSize);
    void setSize(int32_t width, int32_t height) {
        m_width = width;
        m_height = height;
    }
    void layoutForOrientation(uint32_t orientation);
    void setKind(int32_t kind) { m_kind = kind; }

private:
    struct Runs;

    DisplayState* openState() const;
    bool displayUsable() const;
    GraphicsResult clipAndDrawableChecks() const;
    Runs runsFor(const SurfaceRect& area) const;
    GraphicsResult fillArea(const SurfaceRect& area, ColorRef color, uint32_t flags, const DrawFx* fx);
    void copyRuns(const Surface& source, const SurfaceRect& area, const SurfaceRect& from);

    Display* m_display;
    int32_t m_kind = KindOrdinary;
    uint32_t m_flags = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_xStep = 0;
    int32_t m_yStep = 0;
    int32_t m_origin = 0;
    size_t m_bufferSize = 0;
    uint32_t m_layoutOrientation = 0;
    ColorRef m_colorKey = 0;
    SurfaceRect m_clip;
    uint16_t* m_pixels = nullptr;
    std::unique_ptr<uint16_t[]> m_ownedPixels;
    std::unique_ptr<DeviceContext> m_dc;
    std::unique_ptr<DibSection> m_dib;
    uint16_t* m_dibBits = nullptr;
};
