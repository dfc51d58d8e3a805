#pragma once
// A bitmap font: a surface holding a strip of glyphs on a key-coloured background, usually with
// a marker row above them, plus the tables that locate each character in the strip. scan() reads
// the tables off the strip. The display keeps two, built from its five-pixel system font.
#include <cstdint>
#include <memory>

#include "platform/graphics/Surface.h"

// Where each character (by the low byte of its code) lies in a strip; entries of characters
// absent from the strip are 0.
struct FontTables {
    int32_t markerMode = 0;  // 1 when scanned with a marker row
    int32_t stripWidth = 0;
    int32_t glyphHeight = 0;
    int32_t spacing = 0;
    std::unique_ptr<int32_t[]> xOffset;
    std::unique_ptr<int32_t[]> width;
    std::unique_ptr<int32_t[]> leftBearing;
    std::unique_ptr<int32_t[]> rightBearing;

    // Releases the old tables, then makes the four of 256 zeroed entries; E_OUTOFMEMORY leaves
    // none behind.
    GraphicsResult allocate();
    // Frees the tables and clears the record.
    void release();
    bool isAllocated() const { return xOffset != nullptr; }
};

class BitmapFont : public Surface {
public:
    static constexpr uint32_t ScanSpacing = 1;     // a spacing is given
    static constexpr uint32_t ScanNoMarkers = 2;   // the strip has no marker row

    explicit BitmapFont(Display& display);
    ~BitmapFont() override;

    // Fills the tables from the strip. order is the characters of the strip in strip order,
    // null for 0x20-0x7E followed by 0x5F; key is the background colour.
    GraphicsResult scan(const char16_t* order, ColorRef key, uint32_t flags, const int32_t* spacing);

    const FontTables& tables() const { return m_tables; }

private:
    FontTables m_tables;
};
