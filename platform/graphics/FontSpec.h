#pragma once
// How an element asks for a font: a size class (0 small, 1 medium, 2 large) with bold, italic
// and underline, resolved to the FontRecord that every equal request shares, plus a text colour.
// Measuring without a surface uses the current surface (Fonts.h). A spec whose record could not
// be made (memory ran out) measures 0 and draws nothing.
#include <cstdint>

#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsResult.h"

class FontRecord;
class String;
class Surface;

class FontSpec {
public:
    static constexpr int32_t StyleBold = 1;
    static constexpr int32_t StyleItalic = 2;
    static constexpr int32_t StyleUnderline = 4;

    FontSpec();
    FontSpec(int32_t sizeClass, bool bold, bool italic, bool underline);
    FontSpec(int32_t sizeClass, int32_t styleBits);
    // A spec on a given record; a null record stands for one that could not be made.
    explicit FontSpec(FontRecord* record) : m_record(record) {}
    virtual ~FontSpec() = default;
    FontSpec(const FontSpec&) = default;
    FontSpec& operator=(const FontSpec&) = default;

    void initDefault();
    int32_t styleBits() const;
    FontRecord* record() const { return m_record; }
    ColorRef colour() const { return m_colour; }
    void setColour(ColorRef colour) { m_colour = colour; }

    int32_t height(Surface& surface) const;
    int32_t stringWidthOn(const String& text, Surface& surface) const;
    // Draws with the top-left of the text cell at (x, y), clipped to the surface's clip.
    GraphicsResult drawText(Surface& surface, const char16_t* chars, int32_t count, int32_t x,
                            int32_t y) const;

    int32_t heightOnCurrentSurface() const;
    int32_t internalLeadingOnCurrentSurface() const;
    int32_t stringWidth(const String& text) const;
    // [from, to) of the text, clamped to it.
    int32_t spanWidth(const String& text, int32_t from, int32_t to) const;
    int32_t spanFitCount(const String& text, int32_t from, int32_t to, int32_t width,
                         int32_t* used) const;

private:
    FontRecord* m_record;
    ColorRef m_colour = 0;
};
