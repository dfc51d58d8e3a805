/*
 * Turns a size class and style into a platform font on first use and measures text with it. The
 * measuring methods call realize() first, which borrows the surface's device context, creates the
 * font and fills the width table. Later calls read characters below 256 from that table and ask
 * the font for the others.
 */
#include "platform/graphics/FontRecord.h"

#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Surface.h"

#include <algorithm>

FontRecord::FontRecord(int32_t sizeClass, bool bold, bool italic, bool underline)
    : m_sizeClass(sizeClass), m_bold(bold), m_italic(italic), m_underline(underline) {}

FontRecord::~FontRecord() = default;

int32_t FontRecord::pointsFor(int32_t sizeClass, int32_t basePoints) {
    // The setting keeps whatever the user or the server stored; only the font made is bounded.
    const int32_t base = std::clamp(basePoints, MinPoints, MaxPoints);
    // Integer division rounds down: base 9 gives 7 points for class 0 and 11 for class 2. A stored
    // base of 100 is first clamped to 72, so class 2 gives 90.
    if (sizeClass == 0) return base * 8 / 10;
    if (sizeClass == 2) return base * 10 / 8;
    return base;
}

void FontRecord::realize(Surface& surface) {
    // An existing font is kept even if the face or base size has changed since; forget() must run
    // first for a new one.
    if (m_font) return;
    DeviceContext* dc = nullptr;
    if (surface.getDC(&dc) != GRAPHICS_OK || !dc) return;
    const int32_t points = pointsFor(m_sizeClass, fontBasePoints());
    // A point is 1/72 inch, so 12 points at 96 dpi make 16 pixels.
    const int32_t pixels = points * dc->dpi / 72;
    m_requestedPixels = pixels;
    std::unique_ptr<PlatformFont> font =
        PlatformFont::create(fontFaceName(), pixels, m_bold, m_italic, m_underline);
    if (font) {
        PlatformFont* previous = dc->selectedFont;
        dc->selectedFont = font.get();
        for (int ch = 0; ch < 256; ++ch) m_widths[ch] = font->advance(static_cast<char16_t>(ch));
        m_height = font->height();
        m_internalLeading = font->internalLeading();
        // The earlier selection returns before the context is released, so the context keeps no
        // pointer to a font this record may later delete.
        dc->selectedFont = previous;
        m_font = std::move(font);
    }
    surface.releaseDC(dc);
}

int32_t FontRecord::charWidth(char16_t ch, Surface& surface) {
    realize(surface);
    if (ch < 256) return m_widths[ch];
    // The platform font measures directly; it needs no device context for that.
    return m_font ? m_font->advance(ch) : 0;
}

int32_t FontRecord::textWidth(Surface& surface, const char16_t* chars, int32_t count) {
    if (!chars || count < 1) return 0;
    realize(surface);
    if (!m_font) return 0;
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char16_t ch = chars[i];
        total += ch < 256 ? m_widths[ch] : m_font->advance(ch);
    }
    return total;
}

int32_t FontRecord::fitCount(Surface& surface, const char16_t* chars, int32_t count,
                             int32_t width, int32_t* used) {
    int32_t total = 0;
    int32_t fitted = 0;
    if (chars && count > 0) {
        realize(surface);
        for (; fitted < count; ++fitted) {
            const int32_t w = charWidth(chars[fitted], surface);
            // An exact fit counts. With three characters 6 wide, width 12 fits two and reports 12,
            // while width 5 fits none and reports 6.
            if (total + w > width) {
                if (fitted == 0) total = w;
                break;
            }
            total += w;
        }
    }
    if (used) *used = total;
    return fitted;
}
