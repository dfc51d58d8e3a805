/*
 * Translates drawing in local coordinates into calls on one surface by adding the origin. fillRect
 * cuts its area to the local clip itself, whereas lines and text are only shifted and depend on
 * the surface's clip. applyClip therefore has to run after the origin or clip changes and before
 * such drawing. Borders and gradients are built from drawLine, and paintFrame combines them with
 * fills. The HSV helpers supply the lighter and darker shades.
 */
#include "platform/graphics/Graphics.h"

#include "platform/core/String.h"
#include "platform/graphics/Drawable.h"
#include "platform/graphics/FontSpec.h"
#include "platform/graphics/FrameStyle.h"
#include "platform/graphics/Surface.h"

#include <algorithm>

// Works in integers, with red in the low byte of the colour. The hue is first found on a scale of
// 1536, six sectors of 256, then divided by 6. Pure green gives 0 + 512 = 512 and so hue 85; pure
// blue gives 1024 and hue 170.
Hsv rgbToHsv(ColorRef colour) {
    const int32_t r = colour & 0xFF;
    const int32_t g = (colour >> 8) & 0xFF;
    const int32_t b = (colour >> 16) & 0xFF;
    Hsv hsv;
    hsv.value = std::max({r, g, b});
    const int32_t d = hsv.value - std::min({r, g, b});
    hsv.saturation = hsv.value == 0 ? 0 : d * 255 / hsv.value;
    // Saturation is 0 exactly when d is 0, so returning here also keeps the divisions below from
    // dividing by zero. Greys get hue 0.
    if (hsv.saturation == 0) return hsv;
    int32_t hue6;
    if (r == hsv.value) {
        hue6 = (g - b) * 255 / d;
    } else if (g == hsv.value) {
        hue6 = (b - r) * 255 / d + 512;
    } else {
        hue6 = (r - g) * 255 / d + 1024;
    }
    // Negative only when red is largest and blue exceeds green. Full red with full blue gives
    // -255, which wraps to 1281 and hue 213.
    if (hue6 < 0) hue6 += 1536;
    hsv.hue = hue6 / 6;
    return hsv;
}

// Approximate inverse of rgbToHsv: integer rounding loses a little. Hue 85 at full saturation and
// value gives h6 = 510, sector 1 and f = 254, so q is 2 and pure green comes back with red 2.
ColorRef hsvToRgb(int32_t hue, int32_t saturation, int32_t value) {
    // The gradients pass levels below 0 or above 255 and rely on this clamp.
    value = std::clamp(value, 0, 255);
    const int32_t h6 = hue * 6;
    const int32_t sector = h6 / 256;
    const int32_t f = h6 % 256;
    const int32_t p = value * (255 - saturation) / 255;
    const int32_t q = value * (255 - f * saturation / 256) / 255;
    const int32_t t = value * (255 - (256 - f) * saturation / 256) / 255;
    int32_t r = 0, g = 0, b = 0;
    switch (sector) {
        case 0: r = value; g = t; b = p; break;
        case 1: r = q; g = value; b = p; break;
        case 2: r = p; g = value; b = t; break;
        case 3: r = p; g = q; b = value; break;
        case 4: r = t; g = p; b = value; break;
        case 5: r = value; g = p; b = q; break;
        // A hue of 256 or more lands past sector 5 and yields black.
        default: break;
    }
    return static_cast<ColorRef>(r + 256 * g + 65536 * b);
}

// The clip starts as the whole surface with the origin at 0, 0. The surface is borrowed and must
// outlive this object.
Graphics::Graphics(Surface& surface)
    : m_clip(0, 0, surface.width(), surface.height()), m_surface(&surface) {}

int32_t Graphics::width() const { return m_surface->width(); }
int32_t Graphics::height() const { return m_surface->height(); }

GraphicsResult Graphics::applyClip() {
    SurfaceRect rect;
    rect.left = m_originX + m_clip.x;
    rect.top = m_originY + m_clip.y;
    rect.right = rect.left + m_clip.width;
    rect.bottom = rect.top + m_clip.height;
    return m_surface->setClipRect(&rect);
}

GraphicsResult Graphics::fillRect(const Rect& rect, ColorRef colour, uint32_t opacity) {
    Rect area = rect;
    // With origin (100, 50) and clip (0, 0, 10, 10), a 20 x 20 box at (5, 5) shrinks to 5 x 5 and
    // fills from (105, 55) to (110, 60), right and bottom excluded.
    area.intersect(m_clip);
    if (area.isEmpty()) return NothingDrawn;
    SurfaceRect target;
    target.left = area.x + m_originX;
    target.top = area.y + m_originY;
    target.right = target.left + area.width;
    target.bottom = target.top + area.height;
    DrawFx fx;
    fx.opacityOrTint = opacity;
    return m_surface->fillRect(&target, colour, Surface::DrawOpacity, &fx);
}

GraphicsResult Graphics::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorRef colour) {
    // Only the empty clip is caught here; cutting a line to a non-empty clip is left to the
    // surface.
    if (m_clip.isEmpty()) return NothingDrawn;
    DrawFx fx;
    fx.opacityOrTint = 255;
    return m_surface->drawLine(x1 + m_originX, y1 + m_originY, x2 + m_originX, y2 + m_originY,
                               colour, Surface::DrawOpacity, &fx);
}

void Graphics::drawBorder(const Rect& rect, int32_t sides, ColorRef colour, int32_t c) {
    const int32_t x = rect.x;
    const int32_t y = rect.y;
    // Lines are placed on the last pixel inside the box: x 10 and width 20 give 29.
    const int32_t right = x + rect.width - 1;
    const int32_t bottom = y + rect.height - 1;
    ColorRef light = colour;
    ColorRef dark = colour;
    if (sides & SideBevel) {
        const Hsv hsv = rgbToHsv(colour);
        // Light goes halfway to full value and dark to half the value, so 200 becomes 227 and 100.
        light = hsvToRgb(hsv.hue, hsv.saturation, hsv.value + (255 - hsv.value) / 2);
        dark = hsvToRgb(hsv.hue, hsv.saturation, hsv.value / 2);
    }
    // Each side also draws one corner cut: right the top right, bottom the bottom right, left the
    // bottom left and top the top left. Omitting a side omits its cut. Left and top come last, so
    // their colour wins where lines overlap.
    if (sides & SideRight) {
        if (c > 0) {
            drawLine(right - c, y, right, y + c, dark);
            drawLine(right, y + c, right, bottom - c, dark);
        } else {
            drawLine(right, y, right, bottom, dark);
        }
    }
    if (sides & SideBottom) {
        if (c > 0) {
            drawLine(right, bottom - c, right - c, bottom, dark);
            drawLine(x + c, bottom, right - c, bottom, dark);
        } else {
            drawLine(x, bottom, right, bottom, dark);
        }
    }
    if (sides & SideLeft) {
        if (c > 0) {
            drawLine(x + c, bottom, x, bottom - c, light);
            drawLine(x, y + c, x, bottom - c, light);
        } else {
            drawLine(x, y, x, bottom, light);
        }
    }
    if (sides & SideTop) {
        if (c > 0) {
            drawLine(x, y + c, x + c, y, light);
            drawLine(x + c, y, right - c, y, light);
        } else {
            drawLine(x, y, right, y, light);
        }
    }
}

void Graphics::fillHGradient(const Rect& rect, ColorRef colour, double factor) {
    // An empty box has no columns to step over (and its width would be a zero divisor).
    if (rect.isEmpty()) return;
    const Hsv hsv = rgbToHsv(colour);
    const int32_t d = static_cast<int32_t>(factor * 255);
    // Factor 0.2 gives d = 51. A box 34 wide then steps by 102 / 34 = 3 and climbs from value - 51
    // at the right to value + 51 at rect.x.
    int32_t step = 2 * d / rect.width;
    // The division gives 0 once the box is wider than 2 * d, which would leave it in a single
    // shade.
    if (step == 0) step = 1;
    int32_t level = hsv.value - d;
    for (int32_t column = rect.x + rect.width; column >= rect.x; --column) {
        drawLine(column, rect.y, column, rect.y + rect.height,
                 hsvToRgb(hsv.hue, hsv.saturation, level));
        level += step;
    }
}

void Graphics::fillVGradient(const Rect& rect, ColorRef colour, double factor) {
    if (rect.isEmpty()) return;
    const Hsv hsv = rgbToHsv(colour);
    const int32_t d = static_cast<int32_t>(factor * 255);
    int32_t step = 2 * d / rect.height;
    if (step == 0) step = 1;
    int32_t level = hsv.value - d;
    // Goes from the bottom up, so the darkest level falls at the bottom.
    for (int32_t row = rect.y + rect.height; row >= rect.y; --row) {
        drawLine(rect.x, row, rect.x + rect.width, row, hsvToRgb(hsv.hue, hsv.saturation, level));
        level += step;
    }
}

void Graphics::paintFrame(const Rect& rect, const FrameStyle& style) {
    // With width 100, marginH 4 and marginR 2, the inner box starts 4 in and is 90 wide, leaving 6
    // on the right.
    const Rect inner(rect.x + style.marginH, rect.y + style.marginV,
                     rect.width - (2 * style.marginH + style.marginR),
                     rect.height - (2 * style.marginV + style.marginB));
    const int32_t c = style.corner;
    switch (style.backgroundKind) {
        case FrameStyle::BackgroundSolid:
            if (c <= 0) {
                fillRect(inner, style.backgroundColour, 255);
                break;
            }
            // Fills the cut corners column by column, each reaching one pixel further up and down.
            // With c = 4, columns 1, 2 and 3 start at rows 4, 3 and 2, mirrored on the right; the
            // outermost columns are left to the border.
            for (int32_t i = 0; i <= c - 2; ++i) {
                drawLine(inner.x + 1 + i, inner.y + c - i, inner.x + 1 + i,
                         inner.y + inner.height - c + i, style.backgroundColour);
                drawLine(inner.x + inner.width - 2 - i, inner.y + c - i,
                         inner.x + inner.width - 2 - i, inner.y + inner.height - c + i,
                         style.backgroundColour);
            }
            fillRect(Rect(inner.x + c, inner.y + 1, inner.width - 2 * c, inner.height - 2),
                     style.backgroundColour, 255);
            break;
        case FrameStyle::BackgroundHGradient:
            fillHGradient(inner, style.backgroundColour, 0.2);
            break;
        case FrameStyle::BackgroundVGradient:
            fillVGradient(inner, style.backgroundColour, 0.5);
            break;
        default:
            break;
    }
    // Drawn after the background so that the fill does not cover it.
    drawBorder(inner, style.borderSides, style.borderColour, c);
}

GraphicsResult Graphics::drawImage(Drawable* image, int32_t x, int32_t y) {
    if (!image) return GRAPHICS_OK;
    return image->draw(*m_surface, m_originX + x, m_originY + y);
}

int32_t Graphics::fontHeight(const FontSpec& font) { return font.height(*m_surface); }

int32_t Graphics::measureText(const String& text, const FontSpec& font) {
    return font.stringWidthOn(text, *m_surface);
}

GraphicsResult Graphics::drawString(const String& text, const FontSpec& font, int32_t x, int32_t y) {
    return drawSubstring(text, 0, text.length(), font, x, y);
}

GraphicsResult Graphics::drawSubstring(const String& text, int32_t offset, int32_t count,
                                       const FontSpec& font, int32_t x, int32_t y) {
    // An empty clip on the surface means "no clipping"; an empty local clip must mean nothing.
    if (m_clip.isEmpty()) return NothingDrawn;
    // The offset is settled first because the limit on count depends on it: length 10, offset 7
    // and count 5 leave 3 characters.
    offset = std::clamp(offset, 0, text.length());
    count = std::clamp(count, 0, text.length() - offset);
    return font.drawText(*m_surface, text.text() + offset, count, m_originX + x, m_originY + y);
}
