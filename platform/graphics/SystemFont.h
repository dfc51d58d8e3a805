#pragma once
// The display's built-in five-pixel font: a glyph table for the characters 0x20-0x7A (small
// letters drawn as capitals) and the routine that renders text with it into a locked RGB565
// buffer, plain or with a one-pixel black outline. The display builds its two bitmap font
// strips with it whenever it opens, turns or changes the system font colour.
#include <cstdint>
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsResult.h"

class BitmapFont;
class Display;

// The display state owns one: made with the display (table filled, both fonts empty), rebuilt
// by rebuild() at every open, orientation change and colour change.
class SystemFont {
public:
    static constexpr int FirstChar = 0x20;
    static constexpr int LastChar = 0x7A;
    static constexpr int GlyphCount = LastChar - FirstChar + 1;  // 91
    static constexpr int Rows = 5;
    static constexpr int OutlineFlag = 1;

    // The table: per character an advance (the leftmost of its columns is always empty) and
    // five row masks, top row first, bit advance - 1 the leftmost column.
    struct Glyphs {
        std::uint8_t advance[GlyphCount];
        std::uint8_t rows[Rows][GlyphCount];
    };

    // Fills the table (the display does this once, when it is constructed).
    static void buildGlyphs(Glyphs& glyphs);

    // Where drawText may write: pixel (x, y) is origin + x * xStep + y * yStep (in pixels),
    // and only pixels with left <= x < right and top <= y < bottom lie in the buffer.
    struct Target {
        std::uint16_t* origin = nullptr;
        int xStep = 1;
        int yStep = 0;
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    // Renders a zero-terminated text: the ink of each glyph starts at the target's origin plus
    // the advances so far; columns past columnLimit are left out, and so is any pixel (outline
    // included) outside the target. Flag 1 adds the outline and two columns per character.
    // Returns 0.
    static int drawText(const Glyphs& glyphs, const Target& target, const char16_t* text,
                        int columnLimit, std::uint32_t colour, int flags);

    // The strips: plain 460 x 6 and outlined 620 x 8, each a marker row over the glyphs.
    static constexpr int PlainWidth = 460;
    static constexpr int PlainHeight = 6;
    static constexpr int OutlinedWidth = 620;
    static constexpr int OutlinedHeight = 8;
    static constexpr ColorRef Background = 0xFF00FF;

    // Null fonts when memory runs out (check isValid()).
    explicit SystemFont(Display& display);
    ~SystemFont();
    SystemFont(const SystemFont&) = delete;
    SystemFont& operator=(const SystemFont&) = delete;

    bool isValid() const { return m_plain && m_outlined; }
    const Glyphs& glyphs() const { return m_glyphs; }
    BitmapFont& plain() const { return *m_plain; }
    BitmapFont& outlined() const { return *m_outlined; }

    // Rebuilds the plain strip and, when that succeeds, the outlined one, in the colour; the
    // first failure is the result.
    GraphicsResult rebuild(ColorRef colour);
    // Creates, draws and scans one strip; stops at a failure of the lock, unlock or scan.
    GraphicsResult buildFont(bool outlined, ColorRef colour);

private:
    Glyphs m_glyphs;
    std::unique_ptr<BitmapFont> m_plain;
    std::unique_ptr<BitmapFont> m_outlined;
};
