/*
 * Turns a font request into a borrowed pointer to a shared FontRecord and forwards measuring and
 * drawing to it. Height, leading and drawing realise the record on a surface before reading from
 * it, while width and fit calls hand the surface to the record. The variants without a surface
 * parameter use currentSurface() and answer 0 when none is set. Copies of a spec share the record
 * but carry their own colour.
 */
#include "platform/graphics/FontSpec.h"

#include "platform/core/String.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/FontRecord.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Surface.h"

#include <algorithm>

FontSpec::FontSpec() : m_record(findFontRecord(1, false, false, false)) {}

FontSpec::FontSpec(int32_t sizeClass, bool bold, bool italic, bool underline)
    : m_record(findFontRecord(sizeClass, bold, italic, underline)) {}

// Bits outside the three style constants are ignored; 5, for instance, asks for bold and underline
// without italic.
FontSpec::FontSpec(int32_t sizeClass, int32_t styleBits)
    : m_record(findFontRecord(sizeClass, (styleBits & StyleBold) != 0,
                              (styleBits & StyleItalic) != 0, (styleBits & StyleUnderline) != 0)) {}

// Replaces the record only, so a colour set earlier stays in force.
void FontSpec::initDefault() { m_record = findFontRecord(1, false, false, false); }

int32_t FontSpec::styleBits() const {
    if (!m_record) return 0;
    return (m_record->bold() ? StyleBold : 0) | (m_record->italic() ? StyleItalic : 0) |
           (m_record->underline() ? StyleUnderline : 0);
}

int32_t FontSpec::height(Surface& surface) const {
    if (!m_record) return 0;
    // setFontFace makes records forget their platform font, so the record is realised again before
    // its metrics are read.
    m_record->realize(surface);
    return m_record->height();
}

int32_t FontSpec::stringWidthOn(const String& text, Surface& surface) const {
    if (!m_record) return 0;
    return m_record->textWidth(surface, text.text(), text.length());
}

GraphicsResult FontSpec::drawText(Surface& surface, const char16_t* chars, int32_t count,
                                  int32_t x, int32_t y) const {
    // Having nothing to draw counts as success, so the failures callers see come from the surface.
    if (!m_record || !chars || count < 1) return GRAPHICS_OK;
    m_record->realize(surface);
    PlatformFont* font = m_record->font();
    if (!font) return GRAPHICS_OK;
    SurfaceRect clip;
    // The clip is read before the device context is taken, so a failure here leaves nothing to
    // release.
    GraphicsResult result = surface.getClipRect(&clip);
    if (result != GRAPHICS_OK) return result;
    DeviceContext* dc = nullptr;
    result = surface.getDC(&dc);
    if (result != GRAPHICS_OK) return result;
    // An empty surface clip means the whole surface.
    if (clip.isEmpty()) clip = SurfaceRect{0, 0, dc->width, dc->height};
    // The previous font is put back before the release, and no path returns between getDC and
    // releaseDC.
    PlatformFont* previous = dc->selectedFont;
    dc->selectedFont = font;
    dc->textColor = m_colour;
    font->drawText(*dc, clip, x, y, chars, count);
    dc->selectedFont = previous;
    return surface.releaseDC(dc);
}

namespace {

// [from, to) clamped to the text.
void clampSpan(const String& text, int32_t& from, int32_t& to) {
    // The start is clamped first because it is the lower bound for the end. With length 5, (7, 3)
    // becomes (5, 5), an empty span, so to - from is never negative.
    from = std::clamp(from, 0, text.length());
    to = std::clamp(to, from, text.length());
}

}  // namespace

int32_t FontSpec::heightOnCurrentSurface() const {
    Surface* surface = currentSurface();
    return surface ? height(*surface) : 0;
}

int32_t FontSpec::internalLeadingOnCurrentSurface() const {
    Surface* surface = currentSurface();
    if (!m_record || !surface) return 0;
    m_record->realize(*surface);
    return m_record->internalLeading();
}

int32_t FontSpec::stringWidth(const String& text) const {
    Surface* surface = currentSurface();
    return surface ? stringWidthOn(text, *surface) : 0;
}

int32_t FontSpec::spanWidth(const String& text, int32_t from, int32_t to) const {
    Surface* surface = currentSurface();
    if (!m_record || !surface) return 0;
    clampSpan(text, from, to);
    return m_record->textWidth(*surface, text.text() + from, to - from);
}

int32_t FontSpec::spanFitCount(const String& text, int32_t from, int32_t to, int32_t width,
                               int32_t* used) const {
    Surface* surface = currentSurface();
    if (!m_record || !surface) {
        // Written on this path too, so the caller never reads an unset count.
        if (used) *used = 0;
        return 0;
    }
    clampSpan(text, from, to);
    return m_record->fitCount(*surface, text.text() + from, to - from, width, used);
}
