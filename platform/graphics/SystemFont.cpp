/*
 * Draws text from a table of glyph row masks into a locked RGB565 buffer, and uses the same
 * routine to paint the two font strips. The constructor unpacks the table into m_glyphs, which has
 * to happen before a strip is built. For each strip, buildFont creates the surface, paints the
 * background and the markers, locks it, lets drawText render the characters, unlocks it and scans
 * it. The markers and drawText add up the same advances separately, so a change to the spacing
 * must be made in both.
 */
#include "platform/graphics/SystemFont.h"

#include "platform/graphics/BitmapFont.h"

#include <new>

namespace {

// Advance and the five row masks of 0x20-0x60; 0x61-0x7A repeat 0x41-0x5A.
constexpr std::uint8_t Table[][6] = {
    {5, 0, 0, 0, 0, 0},      {2, 1, 1, 1, 0, 1},       {4, 5, 5, 0, 0, 0},
    {6, 10, 31, 10, 31, 10}, {6, 0, 0, 0, 0, 31},      {6, 0, 0, 0, 0, 31},
    {6, 0, 0, 0, 0, 31},     {6, 0, 0, 0, 0, 31},      {4, 3, 4, 4, 4, 3},
    {4, 6, 1, 1, 1, 6},      {5, 0, 9, 6, 9, 0},       {4, 0, 2, 7, 2, 0},
    {3, 0, 0, 0, 1, 2},      {4, 0, 0, 7, 0, 0},       {2, 0, 0, 0, 0, 1},
    {6, 1, 2, 4, 8, 16},     {5, 6, 9, 9, 9, 6},       {3, 1, 3, 1, 1, 1},
    {5, 6, 9, 2, 4, 15},     {5, 6, 1, 6, 1, 14},      {5, 8, 9, 15, 1, 1},
    {5, 15, 8, 14, 1, 14},   {5, 6, 8, 14, 9, 6},      {5, 15, 1, 1, 1, 1},
    {5, 6, 9, 6, 9, 6},      {5, 6, 9, 7, 1, 1},       {2, 0, 1, 0, 1, 0},
    {3, 0, 1, 0, 1, 2},      {4, 1, 2, 4, 2, 1},       {4, 0, 7, 0, 7, 0},
    {4, 4, 2, 1, 2, 4},      {5, 6, 9, 2, 0, 2},       {5, 6, 9, 11, 8, 6},
    {5, 6, 9, 15, 9, 9},     {5, 12, 10, 14, 9, 15},   {5, 6, 8, 8, 8, 15},
    {5, 12, 10, 9, 9, 15},   {5, 14, 8, 12, 8, 15},    {5, 7, 8, 14, 8, 8},
    {5, 6, 8, 11, 9, 7},     {5, 9, 9, 15, 9, 9},      {2, 1, 1, 1, 1, 1},
    {4, 1, 1, 1, 5, 7},      {5, 9, 10, 12, 10, 9},    {4, 4, 4, 4, 4, 7},
    {6, 30, 21, 21, 17, 17}, {5, 12, 10, 9, 9, 9},     {5, 6, 9, 9, 9, 6},
    {5, 14, 9, 14, 8, 8},    {5, 6, 9, 9, 11, 5},      {5, 14, 9, 14, 9, 9},
    {5, 6, 8, 6, 1, 14},     {4, 7, 2, 2, 2, 2},       {5, 9, 9, 9, 9, 6},
    {5, 9, 9, 9, 10, 12},    {6, 17, 17, 21, 21, 30},  {6, 17, 10, 4, 10, 17},
    {6, 17, 17, 14, 4, 4},   {5, 7, 2, 4, 8, 15},      {3, 3, 2, 2, 2, 3},
    {6, 16, 8, 4, 2, 1},     {3, 3, 1, 1, 1, 3},       {6, 0, 0, 0, 0, 31},
    {6, 0, 0, 0, 0, 31},     {6, 0, 0, 0, 0, 31},
};
// The index is character minus FirstChar, so a dropped or added row would shift the glyphs after
// it; 0x61 - 0x20 asks for exactly 65 rows.
static_assert(sizeof(Table) / sizeof(Table[0]) == 0x61 - SystemFont::FirstChar);

// Drops pixels outside the target, because the outline of a glyph at the edge reaches one pixel
// beyond its ink, even to negative coordinates.
inline void put(const SystemFont::Target& t, long x, long y, std::uint16_t value) {
    if (x < t.left || y < t.top || x >= t.right || y >= t.bottom) return;
    t.origin[x * t.xStep + y * t.yStep] = value;
}

}  // namespace

// Turns the table round, from one entry per character to one array per row. Character 0x61 has k
// 65 and source 0x41, so it copies entry 33.
void SystemFont::buildGlyphs(Glyphs& glyphs) {
    for (int k = 0; k < GlyphCount; ++k) {
        int source = k + FirstChar;
        if (source >= 0x61) source -= 0x20;
        const std::uint8_t* entry = Table[source - FirstChar];
        glyphs.advance[k] = entry[0];
        for (int r = 0; r < Rows; ++r) glyphs.rows[r][k] = entry[1 + r];
    }
}

int SystemFont::drawText(const Glyphs& glyphs, const Target& target, const char16_t* text,
                         int columnLimit, std::uint32_t colour, int flags) {
    if (!text || !target.origin) return 0;
    const bool outline = (flags & OutlineFlag) != 0;
    const std::uint16_t ink = toRgb565(colour);
    long total = 0;
    for (const char16_t* p = text; *p; ++p) {
        // Only the low byte counts: 0x141 is drawn as 0x41. Bytes below 0x20 take glyph 0; those
        // above 0x7A keep index -1, draw nothing and add only the outline's two columns, if any.
        int c = *p & 0xFF;
        if (c >= 0x61 && c <= 0x7A) c -= 0x20;
        int advance = 0;
        int index = -1;
        if (c < FirstChar) {
            index = 0;
        } else if (c <= LastChar) {
            index = c - FirstChar;
        }
        if (index >= 0) advance = glyphs.advance[index];
        // The whole outline goes down first and the ink second; in one pass, a pixel's black
        // neighbours would overwrite ink already drawn beside it.
        for (int pass = outline ? 0 : 1; pass < 2 && index >= 0; ++pass) {
            for (int r = 0; r < Rows; ++r) {
                const unsigned mask = glyphs.rows[r][index];
                for (int j = 0; j < advance; ++j) {
                    // With advance 5, mask 9 has bits 3 and 0 set, which are j 1 and 4 and land on
                    // x 0 and 3 of the glyph.
                    if (!(mask & (1u << (advance - 1 - j)))) continue;
                    if (total + j > columnLimit) continue;
                    const long x = total + j - 1;
                    if (pass == 0) {
                        put(target, x - 1, r, 0);
                        put(target, x + 1, r, 0);
                        put(target, x, r - 1, 0);
                        put(target, x, r + 1, 0);
                    } else {
                        put(target, x, r, ink);
                    }
                }
            }
        }
        // Two more columns hold the right outline of this glyph and the left one of the next, with
        // a free column between them.
        total += advance + (outline ? 2 : 0);
    }
    return 0;
}

SystemFont::SystemFont(Display& display)
    : m_plain(new (std::nothrow) BitmapFont(display)),
      m_outlined(new (std::nothrow) BitmapFont(display)) {
    buildGlyphs(m_glyphs);
}

// Defined here because deleting the fonts needs the complete BitmapFont, which the header only
// declares.
SystemFont::~SystemFont() = default;

GraphicsResult SystemFont::rebuild(ColorRef colour) {
    GraphicsResult result = buildFont(false, colour);
    if (result != GRAPHICS_OK) return result;
    return buildFont(true, colour);
}

GraphicsResult SystemFont::buildFont(bool outlined, ColorRef colour) {
    if (!isValid()) return E_OUTOFMEMORY;
    BitmapFont& font = outlined ? *m_outlined : *m_plain;
    const int width = outlined ? OutlinedWidth : PlainWidth;
    const int originX = outlined ? 1 : 0;
    // Row 0 belongs to the markers. Plain ink fills rows 1 to 5; outlined ink fills rows 2 to 6,
    // with its outline reaching rows 1 and 7.
    const int originY = outlined ? 2 : 1;
    // Failures of these show up at the lock below.
    font.create(Surface::FlagSystemMemory, width, outlined ? OutlinedHeight : PlainHeight);
    font.fillRect(nullptr, Background, 0, nullptr);
    int x = originX;
    for (int k = 0; k < GlyphCount; ++k) {
        // The marker runs from the glyph's first ink column to its last: advance 5 starting at x
        // 10 gives 10 to 13.
        font.drawLine(x, 0, x + m_glyphs.advance[k] - 2, 0, 0xFFFFFF, 0, nullptr);
        x += m_glyphs.advance[k] + (outlined ? 2 : 0);
    }
    // The same string is rendered and passed to scan, so the characters named there match the
    // strip from left to right.
    char16_t order[GlyphCount + 1];
    for (int k = 0; k < GlyphCount; ++k) order[k] = static_cast<char16_t>(FirstChar + k);
    order[GlyphCount] = 0;

    SurfaceLockInfo info;
    GraphicsResult result = font.lock(&info);
    if (result != GRAPHICS_OK) return result;
    Target target;
    // The pitches are in bytes, the steps in 16-bit pixels.
    target.xStep = info.xPitch / 2;
    target.yStep = info.yPitch / 2;
    target.origin = info.bits + originX * target.xStep + originY * target.yStep;
    // Bounds are relative to the origin: in the outlined strip the buffer's corner is (-1, -2).
    target.left = -originX;
    target.top = -originY;
    target.right = info.width - originX;
    target.bottom = info.height - originY;
    drawText(m_glyphs, target, order, width, colour, outlined ? OutlineFlag : 0);
    result = font.unlock();
    if (result != GRAPHICS_OK) return result;
    const int32_t spacing = 1;
    return font.scan(order, Background, BitmapFont::ScanSpacing, &spacing);
}
