#pragma once
// One realised font: a FreeType face at one pixel size with its hinted metrics, whole-pixel
// advances and a bounded cache of anti-aliased glyphs. Text is drawn at exactly the advances
// that advance() reports, so drawn text is as wide as measured text. Made by FontEngine.
#include <cstdint>
#include <memory>
#include <string>

struct FontMetrics {
    int height = 0;           // ascent + descent, the line cell
    int ascent = 0;           // baseline below the top of the cell
    int descent = 0;
    int internalLeading = 0;  // height less the em size
};

// A 16-bit RGB565 pixel buffer to draw into, upright, with a clip in its own pixels
// (right and bottom exclusive, already inside the buffer).
struct TextTarget {
    std::uint16_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // pixels from one row to the next
    int clipLeft = 0;
    int clipTop = 0;
    int clipRight = 0;
    int clipBottom = 0;
};

// Where a character the face lacks comes from: the faces that cover it, best first, as the
// system's font configuration orders them for the family. Shared by every size of a family.
class FontFallback {
public:
    virtual ~FontFallback() = default;
    // The file and face index of the best face holding the character; false when none does.
    virtual bool find(char32_t code, std::string& path, int& index) const = 0;
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FontMetrics& metrics() const { return m_metrics; }
    const std::string& family() const { return m_family; }
    int pixelHeight() const { return m_pixelHeight; }

    // Whole-pixel advance of one UTF-16 unit. A high surrogate takes no room; a low surrogate
    // stands for the whole pair.
    int advance(char16_t ch);
    // Draws the units with the top-left of the text cell at (x, y), ink clipped to the
    // target's clip; colour is RGB565. Returns the total advance.
    int drawText(const TextTarget& target, int x, int y, const char16_t* text, int count,
                 std::uint16_t colour);

    // Glyphs held beyond the first 256 characters (a seam for tests of the bound).
    std::size_t cachedGlyphs() const;
    // The family of the face that draws the character: this face's own, a fallback face's, or
    // empty when no installed face has it (a seam for tests of the fallback).
    std::string familyFor(char32_t code);

    // Glyphs kept at most (beyond the always-kept first 256 characters).
    static constexpr std::size_t CacheLimit = 1024;

    // What FontEngine found for a request: the file and which styles FreeType must add.
    struct Source {
        std::string path;
        int index = 0;
        std::string family;
        bool scalable = true;
        bool emboldened = false;
        bool slanted = false;
        bool underline = false;
        // Asked for each character the face has no glyph for; none: the face's missing glyph.
        std::shared_ptr<const FontFallback> fallback;
    };
    // Null when FreeType cannot open the file.
    static std::unique_ptr<FontFace> load(const Source& source, int pixelHeight);

private:
    struct Impl;
    FontFace(std::unique_ptr<Impl> impl, const std::string& family, int pixelHeight);

    std::unique_ptr<Impl> m_impl;
    FontMetrics m_metrics;
    std::string m_family;
    int m_pixelHeight;
};
