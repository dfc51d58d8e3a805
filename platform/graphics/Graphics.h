#pragma once
// The drawing context every element paints through: one surface (the frame's back buffer) seen
// through a movable origin and a clip in local coordinates, so that an element paints in its own
// coordinates and never outside its box. Offers fills, lines, cut-corner and bevelled borders,
// HSV gradients, styled frames, text through a FontSpec and images. UI thread only.
#include <cstdint>

#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsResult.h"
#include "platform/graphics/Rect.h"

class ClipState;
class Drawable;
class FontSpec;
class String;
class Surface;
struct FrameStyle;

// Hue, saturation and value, each 0-255.
struct Hsv {
    int32_t hue = 0;
    int32_t saturation = 0;
    int32_t value = 0;
};

Hsv rgbToHsv(ColorRef colour);
ColorRef hsvToRgb(int32_t hue, int32_t saturation, int32_t value);

class Graphics {
public:
    // BorderSides bits.
    static constexpr int32_t SideLeft = 1;
    static constexpr int32_t SideTop = 2;
    static constexpr int32_t SideRight = 4;
    static constexpr int32_t SideBottom = 8;
    static constexpr int32_t SideBevel = 16;  // lighter left and top, darker right and bottom

    // Returned by a fill or line that the clip leaves nothing of.
    static constexpr GraphicsResult NothingDrawn = 1;

    explicit Graphics(Surface& surface);
    virtual ~Graphics() = default;
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    int32_t width() const;
    int32_t height() const;
    Rect clipRect() const { return m_clip; }
    int32_t originX() const { return m_originX; }
    int32_t originY() const { return m_originY; }
    Surface& surface() const { return *m_surface; }

    // Sets the surface's clip to the local clip moved by the origin.
    GraphicsResult applyClip();

    GraphicsResult fillRect(const Rect& rect, ColorRef colour, uint32_t opacity);
    GraphicsResult drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorRef colour);
    void drawBorder(const Rect& rect, int32_t sides, ColorRef colour, int32_t corner);
    // The colour's value runs from factor x 255 below it at the right (bottom) edge to as much
    // above it at the left (top) edge.
    void fillHGradient(const Rect& rect, ColorRef colour, double factor);
    void fillVGradient(const Rect& rect, ColorRef colour, double factor);
    // Background and border of a styled box, inside its margin.
    void paintFrame(const Rect& rect, const FrameStyle& style);
    // Nothing for a null image.
    GraphicsResult drawImage(Drawable* image, int32_t x, int32_t y);

    int32_t fontHeight(const FontSpec& font);
    int32_t measureText(const String& text, const FontSpec& font);
    GraphicsResult drawString(const String& text, const FontSpec& font, int32_t x, int32_t y);
    GraphicsResult drawSubstring(const String& text, int32_t offset, int32_t count,
                                 const FontSpec& font, int32_t x, int32_t y);

private:
    friend class ClipState;

    int32_t m_originX = 0;
    int32_t m_originY = 0;
    Rect m_clip;
    Surface* m_surface;
};
