/*
 * Opens a font file with FreeType at one pixel size, renders its glyphs to grey coverage on demand
 * and blends them into 16-bit 5-6-5 pixels. load() prepares the Impl and the metrics; advance()
 * and drawText() both take glyphs from Impl::glyph, so measured and drawn widths agree. Characters
 * the primary face lacks come from borrowed faces named by the fallback, opened at the same size
 * and kept as long as the Impl. Measuring and drawing both fill the caches, so even a measuring
 * call changes shared state.
 */
#include "platform/os/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

// One FreeType library for the process, never released (faces may outlive any owner).
FT_Library library() {
    // Initialised once; a failure is remembered as null, which makes load() return null from then
    // on.
    static FT_Library shared = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) made = nullptr;
        return made;
    }();
    return shared;
}

// Placement and advance are in whole pixels. loaded means that rendering was tried, not that it
// worked: a failed glyph stays blank and is not tried again while cached.
struct Glyph {
    bool loaded = false;
    int advance = 0;
    int left = 0;  // ink offset from the pen position
    int top = 0;   // ink rows above the baseline
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;  // rows x width grey levels
};

// Moves green to the upper half and leaves red and blue in the lower, with free bits above each
// channel. All three can then be multiplied by 0 to 32 in one 32-bit operation without running
// into each other. 0xFFFF becomes 0x07E0F81F, and pack() reverses it.
inline std::uint32_t spread(std::uint32_t p) { return (p | (p << 16)) & 0x07E0F81Fu; }
inline std::uint16_t pack(std::uint32_t v) {
    return static_cast<std::uint16_t>((v & 0xF81Fu) | ((v >> 16) & 0x07E0u));
}

}  // namespace

struct FontFace::Impl {
    // A face opened at this size for characters the primary face lacks.
    struct Borrowed {
        std::string path;
        int index = 0;
        // Null records a file that could not be opened or sized, so that it is not tried again for
        // every missing character.
        FT_Face face = nullptr;
    };

    FT_Face face = nullptr;
    Source source;
    int pixelHeight = 0;
    std::vector<Borrowed> borrowed;
    int underlineOffset = 1;  // rows below the baseline
    int underlineThickness = 1;
    // Characters below 256 are indexed directly and stay cached; the rest share the map below,
    // which is bounded by CacheLimit.
    std::array<Glyph, 256> latin;
    std::unordered_map<char16_t, Glyph> others;

    // Also runs when load() gives up after making the Impl, so face must be either null or open by
    // then.
    ~Impl() {
        for (Borrowed& other : borrowed) {
            if (other.face) FT_Done_Face(other.face);
        }
        if (face) FT_Done_Face(face);
    }

    // The face and glyph index that draw the character: the primary face when it has it, else
    // the fallback's face (opened once per file at this size), else the primary's missing glyph.
    FT_Face faceFor(char32_t code, FT_UInt& index) {
        index = FT_Get_Char_Index(face, code);
        if (index != 0 || !source.fallback) return face;
        std::string path;
        int faceIndex = 0;
        if (!source.fallback->find(code, path, faceIndex)) return face;
        for (Borrowed& other : borrowed) {
            if (other.path == path && other.index == faceIndex) {
                if (!other.face) return face;
                // The file matches, but the glyph may still be absent; index is then 0, which
                // selects the missing glyph of the primary face.
                index = FT_Get_Char_Index(other.face, code);
                return index != 0 ? other.face : face;
            }
        }
        Borrowed other{path, faceIndex, nullptr};
        if (FT_New_Face(library(), path.c_str(), faceIndex, &other.face) != 0) {
            other.face = nullptr;
        } else if (!sizeFace(other.face, pixelHeight)) {
            FT_Done_Face(other.face);
            other.face = nullptr;
        }
        borrowed.push_back(other);
        if (!other.face) return face;
        index = FT_Get_Char_Index(other.face, code);
        return index != 0 ? other.face : face;
    }

    static bool sizeFace(FT_Face target, int pixelHeight) {
        FT_Select_Charmap(target, FT_ENCODING_UNICODE);
        if (FT_IS_SCALABLE(target)) {
            return FT_Set_Pixel_Sizes(target, 0, static_cast<FT_UInt>(pixelHeight)) == 0;
        }
        if (target->num_fixed_sizes < 1) return false;
        // A bitmap font cannot be scaled, so the nearest strike is taken. On a tie the earlier one
        // stays: with strikes of 10 and 14, height 12 takes 10.
        int best = 0;
        for (int i = 1; i < target->num_fixed_sizes; ++i) {
            if (std::abs(target->available_sizes[i].height - pixelHeight) <
                std::abs(target->available_sizes[best].height - pixelHeight))
                best = i;
        }
        return FT_Select_Size(target, best) == 0;
    }

    void render(char32_t code, Glyph& glyph) {
        glyph = Glyph();
        glyph.loaded = true;
        FT_UInt index = 0;
        FT_Face drawing = faceFor(code, index);
        if (FT_Load_Glyph(drawing, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return;
        FT_GlyphSlot slot = drawing->glyph;
        // Synthesis must come before the advance is read and the outline is rendered, because
        // emboldening changes both. The flags come from the primary source but apply to borrowed
        // faces too.
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (source.slanted) FT_GlyphSlot_Oblique(slot);
            if (source.emboldened) FT_GlyphSlot_Embolden(slot);
        }
        // Advances are in 64ths of a pixel and are rounded to the nearest: 480 (7.5 pixels) gives
        // 8.
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        // If rendering fails the advance is kept, so the text after it does not move.
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.rows = static_cast<int>(bitmap.rows);
        glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
        for (int r = 0; r < glyph.rows; ++r) {
            // A bitmap row may be padded, so the source steps by pitch while coverage is packed at
            // exactly width bytes.
            const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
            std::uint8_t* out = glyph.coverage.data() + static_cast<std::size_t>(r) * glyph.width;
            for (int c = 0; c < glyph.width; ++c) {
                // Mono rows hold eight pixels a byte, leftmost in the high bit: column 10 is bit
                // 0x20 of byte 1. Pixel modes other than the two handled leave coverage at zero.
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    out[c] = (row[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
                else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                    out[c] = row[c];
            }
        }
    }

    // Use the returned reference before asking for another glyph, since a full cache is emptied.
    const Glyph& glyph(char16_t ch) {
        // A low surrogate stands for its pair; the font's missing glyph shows it.
        char32_t code = (ch >= 0xDC00 && ch <= 0xDFFF) ? 0xFFFD : ch;
        // The high half has no ink and no advance, so a surrogate pair takes the room of one
        // glyph.
        if (ch >= 0xD800 && ch <= 0xDBFF) {
            static const Glyph empty = [] {
                Glyph g;
                g.loaded = true;
                return g;
            }();
            return empty;
        }
        if (ch < 256) {
            Glyph& g = latin[ch];
            if (!g.loaded) render(code, g);
            return g;
        }
        auto found = others.find(ch);
        if (found != others.end()) return found->second;
        // The whole map is dropped instead of choosing entries to evict; glyphs still in use are
        // rendered again when next asked for.
        if (others.size() >= FontFace::CacheLimit) others.clear();
        Glyph& g = others[ch];
        render(code, g);
        return g;
    }
};

FontFace::FontFace(std::unique_ptr<Impl> impl, const std::string& family, int pixelHeight)
    : m_impl(std::move(impl)), m_family(family), m_pixelHeight(pixelHeight) {}

FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::load(const Source& source, int pixelHeight) {
    FT_Library lib = library();
    if (!lib || pixelHeight < 1) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->source = source;
    if (FT_New_Face(lib, source.path.c_str(), source.index, &impl->face) != 0) {
        // Keeps the destructor from closing a face that was not opened.
        impl->face = nullptr;
        return nullptr;
    }
    FT_Face face = impl->face;
    impl->pixelHeight = pixelHeight;
    if (!Impl::sizeFace(face, pixelHeight)) return nullptr;
    const FT_Size_Metrics& size = face->size->metrics;
    FontMetrics metrics;
    // The size metrics of a hinted face are whole pixels already; rounding keeps it so.
    metrics.ascent = static_cast<int>((size.ascender + 63) >> 6);
    // FreeType gives the descender as a negative value, so it is negated and then rounded up: -200
    // (3.125 pixels) gives 4.
    metrics.descent = static_cast<int>((-size.descender + 63) >> 6);
    metrics.height = metrics.ascent + metrics.descent;
    // The part of the line height beyond the em: height 19 at 16 pixels per em gives 3.
    metrics.internalLeading = std::max(0, metrics.height - static_cast<int>(size.y_ppem));
    if (FT_IS_SCALABLE(face)) {
        // Font units are scaled to 64ths of a pixel, where a position below the baseline is
        // negative: -96 gives an offset of 2. Bitmap faces keep the defaults of 1.
        long position = FT_MulFix(face->underline_position, size.y_scale);
        long thickness = FT_MulFix(face->underline_thickness, size.y_scale);
        impl->underlineOffset = std::max(1, static_cast<int>((-position + 32) >> 6));
        impl->underlineThickness = std::max(1, static_cast<int>((thickness + 32) >> 6));
    }
    // Keeps the underline inside the line's descent: with descent 4 and thickness 1 the offset is
    // at most 3.
    impl->underlineOffset = std::min(impl->underlineOffset,
                                     std::max(0, metrics.descent - impl->underlineThickness));
    auto made = std::unique_ptr<FontFace>(new FontFace(std::move(impl), source.family, pixelHeight));
    made->m_metrics = metrics;
    return made;
}

std::size_t FontFace::cachedGlyphs() const { return m_impl->others.size(); }

std::string FontFace::familyFor(char32_t code) {
    FT_UInt index = 0;
    FT_Face drawing = m_impl->faceFor(code, index);
    // Index 0 means that neither the primary face nor the fallback can draw the character.
    if (index == 0) return std::string();
    if (drawing == m_impl->face) return m_family;
    return drawing->family_name ? std::string(drawing->family_name) : std::string();
}

int FontFace::advance(char16_t ch) { return m_impl->glyph(ch).advance; }

int FontFace::drawText(const TextTarget& target, int x, int y, const char16_t* text, int count,
                       std::uint16_t colour) {
    if (!text || count < 1) return 0;
    // The clip is narrowed to the bitmap once, so the pixel loops need no bounds checks of their
    // own.
    const int left = std::max(0, target.clipLeft);
    const int top = std::max(0, target.clipTop);
    const int right = std::min(target.width, target.clipRight);
    const int bottom = std::min(target.height, target.clipBottom);
    // Without a visible area the loop still runs, because the caller needs the total advance.
    const bool visible = target.bits && left < right && top < bottom;
    const std::uint32_t ink = spread(colour);
    const int baseline = y + m_metrics.ascent;
    long pen = x;
    for (int i = 0; i < count; ++i) {
        const Glyph& g = m_impl->glyph(text[i]);
        if (visible && g.width > 0 && g.rows > 0) {
            const long gx = pen + g.left;
            const long gy = static_cast<long>(baseline) - g.top;
            // These limits are relative to the glyph: 8 columns wide at gx 97 with right at 100
            // gives c1 = 3, so columns 0 to 2 are drawn.
            const long c0 = std::max<long>(0, left - gx);
            const long c1 = std::min<long>(g.width, right - gx);
            const long r0 = std::max<long>(0, top - gy);
            const long r1 = std::min<long>(g.rows, bottom - gy);
            for (long r = r0; r < r1; ++r) {
                const std::uint8_t* cov = g.coverage.data() + r * g.width;
                std::uint16_t* out = target.bits + (gy + r) * target.stride + gx;
                for (long c = c0; c < c1; ++c) {
                    const unsigned a = cov[c];
                    if (a == 0) continue;
                    if (a == 255) {
                        out[c] = colour;
                        continue;
                    }
                    // Coverage is scaled to a weight of 0 to 32: 128 gives 16, an even mix.
                    const std::uint32_t w = (a * 32 + 128) >> 8;
                    const std::uint32_t d = spread(out[c]);
                    // The weights add up to 32, so the shift by 5 restores the range; the mask
                    // removes fraction bits that slid into the gaps between channels.
                    out[c] = pack(((d * (32 - w) + ink * w) >> 5) & 0x07E0F81Fu);
                }
            }
        }
        pen += g.advance;
    }
    const int total = static_cast<int>(pen - x);
    // Drawn after the glyphs as one bar over the whole advance, so spaces are underlined too.
    if (visible && m_impl->source.underline && total > 0) {
        const long uy = static_cast<long>(baseline) + m_impl->underlineOffset;
        const long r0 = std::max<long>(top, uy);
        const long r1 = std::min<long>(bottom, uy + m_impl->underlineThickness);
        const long c0 = std::max<long>(left, x);
        const long c1 = std::min<long>(right, pen);
        for (long r = r0; r < r1; ++r) {
            std::uint16_t* row = target.bits + r * target.stride;
            for (long c = c0; c < c1; ++c) row[c] = colour;
        }
    }
    return total;
}
