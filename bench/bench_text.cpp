// Text drawing and measuring of the text layer beside FreeType's own cache: a screenful of
// headline-length lines drawn into the 240 x 320 back buffer through Graphics, against the same
// lines rendered from FTC_SBitCache and blended into an RGB565 buffer the same way; measuring
// through FontSpec against FreeType's warmed caches (the like-for-like pair) and against
// FT_Get_Advance per character.
#include <benchmark/benchmark.h>

#include "platform/core/String.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/DisplaySurface.h"
#include "platform/graphics/FontSpec.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_ADVANCES_H

#include <string>
#include <vector>

namespace {

constexpr int Width = 240;
constexpr int Height = 320;
// 10 * 96 / 72 is 13.3, taken as 13 whole pixels, the height that the FreeType benchmarks ask for.
constexpr int PixelSize = 13;  // 10 points at 96 dpi
constexpr int LineHeight = 17;

// Built on the first call and shared by all the benchmarks, so their per-character rates refer to
// the same text.
const std::vector<std::u16string>& lines() {
    static const std::vector<std::u16string> text = [] {
        const char16_t* samples[] = {
            u"Council approves new harbour bridge plan",
            u"Storm warning for the coast tonight",
            u"\u0141\u00f3d\u017a team wins the cup after extra time",
            u"Markets rise as rates stay unchanged",
            u"Caf\u00e9 owners fear the new parking rules",
            u"Rail strike ends after talks overnight",
        };
        std::vector<std::u16string> all;
        // 320 / 17 gives 18 lines, so each of the six samples appears three times and the last
        // line ends at row 306, inside the buffer.
        for (int i = 0; i < Height / LineHeight; ++i) all.push_back(samples[i % 6]);
        return all;
    }();
    return text;
}

// Counts UTF-16 units. The samples hold no surrogate pairs, so one unit is one character and one
// glyph lookup; multiplied by the iterations it turns the timings into characters per second.
int64_t charCount() {
    int64_t n = 0;
    for (const auto& line : lines()) n += static_cast<int64_t>(line.size());
    return n;
}

// The yardsticks open the file directly and run before the text layer has started fontconfig:
// FreeType 2.12's cache re-renders its glyphs on every lookup once fontconfig is initialised in
// the process, which would flatter the comparison.
std::string fontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

// The display is declared first because the surface is constructed on it and has to be destroyed
// before it.
struct Screen {
    Display display;
    DisplaySurface screen{display};
    Screen() { screen.createDib(0, Width, Height); }
};


// Owns the library and the cache manager. The address of path serves as the face id, so a fixture
// must stay where it was built for as long as its caches are used.
struct FtcFixture {
    FT_Library library = nullptr;
    FTC_Manager manager = nullptr;
    FTC_CMapCache cmaps = nullptr;
    FTC_SBitCache sbits = nullptr;
    std::string path = fontPath();

    // The manager calls this when it needs a face it does not hold, and turns the id back into the
    // path. The face then belongs to the manager, so no caller frees it.
    static FT_Error requester(FTC_FaceID id, FT_Library lib, FT_Pointer, FT_Face* face) {
        return FT_New_Face(lib, static_cast<std::string*>(id)->c_str(), 0, face);
    }
    FtcFixture() {
        FT_Init_FreeType(&library);
        // The three zeros select FreeType's default limits for open faces, sizes and cached bytes.
        FTC_Manager_New(library, 0, 0, 0, requester, nullptr, &manager);
        FTC_CMapCache_New(manager, &cmaps);
        FTC_SBitCache_New(manager, &sbits);
    }
    ~FtcFixture() {
        // The manager goes first: it frees the caches and the faces, which still need the library.
        FTC_Manager_Done(manager);
        FT_Done_FreeType(library);
    }
    FTC_FaceID id() { return &path; }
};

// Spreads an RGB565 pixel so that one multiplication scales all three channels: blue stays at bit
// 0, red at bit 11 and green moves to bit 21. At least five clear bits lie above each field, room
// for a weight of up to 32. White, 0xFFFF, becomes 0x07E0F81F.
inline uint32_t spread(uint32_t p) { return (p | (p << 16)) & 0x07E0F81Fu; }

void BM_TextDraw_FreeTypeCache(benchmark::State& state) {
    FtcFixture ft;
    if (ft.path.empty()) {
        state.SkipWithError("DejaVu Sans not found");
        return;
    }
    std::vector<uint16_t> pixels(Width * Height, 0xFFFF);
    FTC_ImageTypeRec type;
    type.face_id = ft.id();
    // FreeType takes a zero width as equal to the height.
    type.width = 0;
    type.height = PixelSize;
    type.flags = FT_LOAD_DEFAULT | FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL;
    FT_Face face = nullptr;
    FTC_Manager_LookupFace(ft.manager, ft.id(), &face);
    // The 1 marks the height as whole pixels instead of 26.6 points, so the two resolutions after
    // it play no part.
    FTC_ScalerRec scaler{ft.id(), 0, PixelSize, 1, 0, 0};
    FT_Size size = nullptr;
    FTC_Manager_LookupSize(ft.manager, &scaler, &size);
    // The ascender is in 26.6 units and is rounded up: 772 (just over 12 pixels) gives 835 >> 6 =
    // 13, while exactly 768 stays 12.
    const int ascent = static_cast<int>((size->metrics.ascender + 63) >> 6);
    const uint16_t colour = 0x0000;
    const uint32_t ink = spread(colour);
    for (auto _ : state) {
        int y = 0;
        for (const auto& line : lines()) {
            int pen = 2;
            const int baseline = y + ascent;
            for (char16_t ch : line) {
                // -1 keeps the charmap selected in the face, by default the Unicode one, so the
                // UTF-16 unit serves as the character code.
                FT_UInt index = FTC_CMapCache_Lookup(ft.cmaps, ft.id(), -1, ch);
                FTC_SBit sbit = nullptr;
                // Without a node to hold the entry, sbit is good only until the next cache call,
                // so it is used up within this pass of the loop. A failed lookup skips the advance
                // too.
                if (FTC_SBitCache_Lookup(ft.sbits, &type, index, &sbit, nullptr) != 0) continue;
                const int gx = pen + sbit->left;
                // top counts upwards from the baseline while rows count downwards, hence the
                // subtraction.
                const int gy = baseline - sbit->top;
                for (int r = 0; r < sbit->height; ++r) {
                    const int py = gy + r;
                    // Skips the row instead of ending the loop, since a glyph cut at the top still
                    // has visible rows below.
                    if (py < 0 || py >= Height) continue;
                    // Rows are stepped by pitch, which may differ from the width.
                    const uint8_t* cov = sbit->buffer + r * sbit->pitch;
                    uint16_t* out = pixels.data() + py * Width;
                    for (int c = 0; c < sbit->width; ++c) {
                        const int px = gx + c;
                        const unsigned a = cov[c];
                        if (a == 0 || px < 0 || px >= Width) continue;
                        // Full coverage would get weight 32 and yield the plain colour anyway;
                        // storing it directly saves the blend.
                        if (a == 255) {
                            out[px] = colour;
                            continue;
                        }
                        // Maps coverage 0 to 255 onto weights 0 to 32 with rounding: 128 gives 16,
                        // 254 gives 32, and 1 to 3 give 0, which leaves the pixel as it was.
                        const uint32_t w = (a * 32 + 128) >> 8;
                        const uint32_t d = spread(out[px]);
                        // The two weights add up to 32, so no channel can carry into its
                        // neighbour; the mask drops the fractions shifted into the gaps. Black
                        // over white at weight 16 leaves red 15, green 31 and blue 15, which the
                        // next line folds back to 0x7BEF.
                        const uint32_t v = ((d * (32 - w) + ink * w) >> 5) & 0x07E0F81Fu;
                        out[px] = static_cast<uint16_t>((v & 0xF81F) | ((v >> 16) & 0x07E0));
                    }
                }
                pen += sbit->xadvance;
            }
            y += LineHeight;
        }
        // Makes the compiler treat the pixels as read, so the drawing is not optimised away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * charCount());
}
BENCHMARK(BM_TextDraw_FreeTypeCache);


void BM_Measure_FT_Get_Advance(benchmark::State& state) {
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    const std::string path = fontPath();
    if (path.empty() || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        state.SkipWithError("DejaVu Sans not found");
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, PixelSize);
    // Hinted advances, as the text layer measures; FreeType loads the glyph for each.
    const FT_Int32 flags = static_cast<FT_Int32>(state.range(0));
    for (auto _ : state) {
        long total = 0;
        for (const auto& line : lines()) {
            for (char16_t ch : line) {
                FT_Fixed advance = 0;
                FT_Get_Advance(face, FT_Get_Char_Index(face, ch), flags, &advance);
                // Each advance is rounded to the nearest pixel before it is added: 7.5 is 0x78000,
                // and adding 0x8000 gives 8.
                total += (advance + 0x8000) >> 16;  // 16.16 pixels
            }
        }
        benchmark::DoNotOptimize(total);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    state.SetItemsProcessed(state.iterations() * charCount());
}
// One run with hinted advances and one without; the flag reaches the benchmark as range(0).
BENCHMARK(BM_Measure_FT_Get_Advance)->Arg(FT_LOAD_DEFAULT)->Arg(FT_LOAD_NO_HINTING);

// Measuring from FreeType's own caches, warmed first, as FontSpec measures from its table: the
// character map and the hinted advance of each glyph looked up, nothing loaded again.
void BM_Measure_FreeTypeCache(benchmark::State& state) {
    FtcFixture ft;
    if (ft.path.empty()) {
        state.SkipWithError("DejaVu Sans not found");
        return;
    }
    FTC_ImageTypeRec type;
    type.face_id = ft.id();
    type.width = 0;
    type.height = PixelSize;
    type.flags = FT_LOAD_DEFAULT | FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL;
    // One lambda serves both the warming pass and the timed passes, so every glyph timed has been
    // looked up before.
    auto measure = [&] {
        long total = 0;
        for (const auto& line : lines()) {
            for (char16_t ch : line) {
                FT_UInt index = FTC_CMapCache_Lookup(ft.cmaps, ft.id(), -1, ch);
                FTC_SBit sbit = nullptr;
                if (FTC_SBitCache_Lookup(ft.sbits, &type, index, &sbit, nullptr) == 0) {
                    total += sbit->xadvance;
                }
            }
        }
        return total;
    };
    measure();
    for (auto _ : state) {
        benchmark::DoNotOptimize(measure());
    }
    state.SetItemsProcessed(state.iterations() * charCount());
}
BENCHMARK(BM_Measure_FreeTypeCache);

void BM_TextDraw_Graphics(benchmark::State& state) {
    Screen s;
    Surface* back = s.screen.backBuffer();
    setFontFace(String(u"Nina"), 10);
    Graphics g(*back);
    FontSpec spec;
    std::vector<String> text;
    // The Strings are made ahead of the loop, so only the drawing is timed.
    for (const auto& line : lines()) text.emplace_back(line.c_str());
    g.drawString(text[0], spec, 0, 0);  // realise the font and fill the glyph cache
    for (auto _ : state) {
        int y = 0;
        for (const String& line : text) {
            g.drawString(line, spec, 2, y);
            y += LineHeight;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * charCount());
}
BENCHMARK(BM_TextDraw_Graphics);

void BM_Measure_FontSpec(benchmark::State& state) {
    Screen s;
    setFontFace(String(u"Nina"), 10);
    // stringWidth() is given no surface, so the back buffer is made the current one for the
    // measuring.
    setCurrentSurface(s.screen.backBuffer());
    FontSpec spec;
    std::vector<String> text;
    for (const auto& line : lines()) text.emplace_back(line.c_str());
    spec.stringWidth(text[0]);
    for (auto _ : state) {
        int total = 0;
        for (const String& line : text) total += spec.stringWidth(line);
        benchmark::DoNotOptimize(total);
    }
    // Cleared before s goes out of scope, so the current surface does not point into a destroyed
    // screen.
    setCurrentSurface(nullptr);
    state.SetItemsProcessed(state.iterations() * charCount());
}
BENCHMARK(BM_Measure_FontSpec);

}  // namespace

// Benchmarks run by default in the order they are registered, which puts the FreeType ones ahead
// of those that start the text layer. Keep that order when adding one.
BENCHMARK_MAIN();
