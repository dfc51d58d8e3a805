/*
 * Finds where each character sits in a strip of glyphs by walking the pixel columns from left to
 * right and matching what it meets to the characters of the order string. scan() locks the
 * surface, empties and reallocates the tables, measures through a StripView, and unlocks before it
 * records the strip's overall sizes. With a marker row it takes two passes, and the bearings of
 * the second are computed from the offsets and widths of the first. Without one, a single pass
 * finds the ink and the bearings stay 0.
 */
#include "platform/graphics/BitmapFont.h"

#include <new>

GraphicsResult FontTables::allocate() {
    release();
    xOffset.reset(new (std::nothrow) int32_t[256]());
    width.reset(new (std::nothrow) int32_t[256]());
    leftBearing.reset(new (std::nothrow) int32_t[256]());
    rightBearing.reset(new (std::nothrow) int32_t[256]());
    // The nothrow form gives null instead of throwing. One failure frees all four, because
    // isAllocated() looks at xOffset alone and must speak for the whole set.
    if (!xOffset || !width || !leftBearing || !rightBearing) {
        release();
        return E_OUTOFMEMORY;
    }
    return GRAPHICS_OK;
}

void FontTables::release() {
    xOffset.reset();
    width.reset();
    leftBearing.reset();
    rightBearing.reset();
    markerMode = 0;
    stripWidth = 0;
    glyphHeight = 0;
    spacing = 0;
}

BitmapFont::BitmapFont(Display& display) : Surface(display) {}

BitmapFont::~BitmapFont() { m_tables.release(); }

namespace {

constexpr uint16_t MarkerWhite = 0xFFFF;

// The strip as locked: pixel (x, y) in surface coordinates.
struct StripView {
    const uint16_t* bits;
    // Steps count 16-bit pixels, not bytes, so scan() halves the byte pitches: a row pitch of 640
    // bytes is a step of 320.
    ptrdiff_t xStep;
    ptrdiff_t yStep;
    int32_t width;
    int32_t height;
    uint16_t key;

    uint16_t at(int32_t x, int32_t y) const { return bits[x * xStep + y * yStep]; }
    bool inkFrom(int32_t x, int32_t firstRow) const {
        for (int32_t y = firstRow; y < height; ++y)
            if (at(x, y) != key) return true;
        return false;
    }
    bool marker(int32_t x) const { return height > 0 && at(x, 0) == MarkerWhite; }
};

const char16_t* defaultOrder() {
    static const char16_t* order = [] {
        // Holds 95 characters from 0x20 to 0x7E, one more 0x5F and the terminator. As 0x5F occurs
        // twice and the tables are indexed by character, its last glyph in the strip overwrites
        // the first.
        static char16_t chars[97];
        int n = 0;
        for (char16_t c = 0x20; c <= 0x7E; ++c) chars[n++] = c;
        chars[n++] = 0x5F;
        chars[n] = 0;
        return chars;
    }();
    return order;
}

}  // namespace

GraphicsResult BitmapFont::scan(const char16_t* order, ColorRef key, uint32_t flags,
                                const int32_t* spacing) {
    if ((flags & ScanSpacing) && !spacing) return E_INVALIDARG;
    // Locking makes the buffer, lock and display checks in the order the scan needs them.
    SurfaceLockInfo info;
    GraphicsResult result = lock(&info);
    if (result != GRAPHICS_OK) return result;
    if (!order) order = defaultOrder();
    if (!*order) {
        unlock();
        return E_INVALIDARG;
    }
    setColorKey(key);
    // The old tables are gone from here on, even if the scan fails; the earlier error returns
    // leave them as they were.
    if (m_tables.allocate() != GRAPHICS_OK) {
        unlock();
        return E_OUTOFMEMORY;
    }
    const StripView strip{info.bits, info.xPitch / 2, info.yPitch / 2, info.width, info.height,
                          toRgb565(key)};
    int32_t* xOffset = m_tables.xOffset.get();
    int32_t* width = m_tables.width.get();

    if (!(flags & ScanNoMarkers)) {
        // First pass: glyphs are runs of ink below the marker row (the space has only markers).
        int32_t glyphs = 0;
        const char16_t* ch = order;
        bool open = false;
        int32_t start = 0;
        for (int32_t x = 0; x < strip.width && *ch; ++x) {
            const bool marker = strip.marker(x);
            // A marked column without ink neither opens nor closes a glyph, so a character made of
            // separate strokes stays whole while markers span the gap. A glyph is recorded at the
            // first column with neither ink nor marker, so one must follow the last glyph too.
            const bool belongs = strip.inkFrom(x, 1) || (marker && *ch == u' ');
            if (belongs) {
                if (!open) {
                    open = true;
                    start = x;
                }
            } else if (!marker && open) {
                xOffset[*ch & 0xFF] = start;
                width[*ch & 0xFF] = x - start;
                open = false;
                ++glyphs;
                ++ch;
            }
        }
        // Second pass: the marker runs give the bearings.
        int32_t runs = 0;
        ch = order;
        bool inRun = false;
        for (int32_t x = 0; x < strip.width && *ch; ++x) {
            const int32_t c = *ch & 0xFF;
            if (strip.marker(x)) {
                if (!inRun) {
                    inRun = true;
                    m_tables.leftBearing[c] = xOffset[c] - x;
                }
            } else if (inRun) {
                inRun = false;
                // For markers over columns 8 to 15 and ink in 10 to 13, the left bearing is 10 - 8
                // = 2 and the right one, found at x = 16, is 16 - 4 - 10 = 2. Ink that reaches
                // beyond its markers gives a negative bearing.
                m_tables.rightBearing[c] = x - width[c] - xOffset[c];
                ++runs;
                ++ch;
            }
        }
        unlock();
        // Unequal counts mean the passes paired characters with different glyphs, so none of the
        // measurements can be kept.
        if (glyphs != runs) {
            m_tables.release();
            return SURFACE_E_BAD_IMAGE;
        }
        m_tables.markerMode = 1;
        m_tables.glyphHeight = strip.height - 1;
    } else {
        const char16_t* ch = order;
        bool open = false;
        bool seenGlyph = false;
        int32_t start = 0;
        for (int32_t x = 0; x < strip.width && *ch; ++x) {
            const bool ink = strip.inkFrom(x, 0);
            if (ink && !open) {
                // Applies only when the space is first in the order; a space further on takes a
                // run of ink like other characters. Ink starting at column 6 gives the space a
                // width of 6.
                if (!seenGlyph && *ch == u' ' && ch == order) {
                    // Leading blank columns are the space; the run found here is the next one.
                    xOffset[0x20] = 0;
                    width[0x20] = x;
                    ++ch;
                    if (!*ch) break;
                }
                open = true;
                start = x;
            } else if (!ink && open) {
                xOffset[*ch & 0xFF] = start;
                width[*ch & 0xFF] = x - start;
                open = false;
                seenGlyph = true;
                ++ch;
            }
        }
        unlock();
        m_tables.markerMode = 0;
        m_tables.glyphHeight = strip.height;
    }
    m_tables.stripWidth = strip.width;
    m_tables.spacing = (flags & ScanSpacing) ? *spacing : 0;
    return GRAPHICS_OK;
}
