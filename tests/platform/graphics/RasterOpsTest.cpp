/*
 * Checks the RGB565 pixel arithmetic, the run kernels behind fills, blits and mask blits, and the
 * line and effect routines against known results. A small set of reference functions recomputes a
 * pixel field by field with plain integer arithmetic, and the kernel tests compare whole buffers
 * with those answers. Random buffers come from fixed seeds, so a failure repeats with the same
 * data. The usual path is to fill a buffer, save a copy, run one operation over two rows, then
 * walk the entire allocation, expecting the reference value inside the rows and the saved value
 * outside them. Lines, clipping, thresholds and effects use hand-worked tables instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/RasterOps.h"
#include "platform/graphics/Surface.h"

namespace {

// Independent per-field references for the pixel rules.
int floorDiv32(int v) { return v >= 0 ? v / 32 : -((-v + 31) / 32); }

// Moves each field from d towards s by w thirty-seconds, rounding down. Rounding down matters when
// a field falls: from 31 to 0 at w = 16 the change is -496 / 32 = -15.5, which becomes -16 and
// leaves 15, while truncation would leave 16. With w at most 31 a field that rises does not
// arrive: 0 towards 31 at w = 31 stops at 30.
uint16_t refBlend(uint16_t d, uint16_t s, int w) {
    int dr = d >> 11, dg = (d >> 5) & 63, db = d & 31;
    int sr = s >> 11, sg = (s >> 5) & 63, sb = s & 31;
    int r = dr + floorDiv32((sr - dr) * w), g = dg + floorDiv32((sg - dg) * w), b = db + floorDiv32((sb - db) * w);
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// Halves both inputs before adding, so each input loses its low bit. Two fields of 31 give 15 + 15
// = 30, not 31, which is why this rule can't be replaced by refBlend with weight 16.
uint16_t refHalf(uint16_t d, uint16_t s) {
    int r = (d >> 11) / 2 + (s >> 11) / 2, g = ((d >> 5) & 63) / 2 + ((s >> 5) & 63) / 2, b = (d & 31) / 2 + (s & 31) / 2;
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// opacity < 0: the flag is not given.
uint16_t refOpacity(uint16_t d, uint16_t s, int opacity) {
    if (opacity < 0 || opacity == 255) {
        return s;
    }
    // 128 has to be caught before the general case: 128 >> 3 is weight 16, and that blend differs
    // from the half rule when both fields are odd.
    if (opacity == 128) {
        return refHalf(d, s);
    }
    // The low three bits of the opacity are dropped, so 7 gives weight 0 and leaves d as it was, 8
    // gives weight 1 and 254 gives weight 31.
    return refBlend(d, s, opacity >> 3);
}

// Takes the coverage from the green field of the mask alone and scales it by the opacity. A
// negative opacity means that the flag is absent, as in refOpacity.
uint16_t refMask(uint16_t d, uint16_t s, uint16_t m, int opacity) {
    if (m == 0 || opacity == 0) {
        return d;
    }
    // At half opacity the six green bits become a value up to 126, so the weight is at most 126 >>
    // 3 = 15. The copy threshold below does not apply here, and even a full mask pixel blends.
    if (opacity == 128) {
        return refBlend(d, s, ((m >> 4) & 0x7E) >> 3);
    }
    // Green bits 5 to 10 land in bits 2 to 7, so full green gives 252, not 255.
    int a = (m >> 3) & 0xFC;
    if (opacity >= 0 && opacity != 255) {
        a = (a * opacity) >> 8;
    }
    // Coverage from 244 up copies the source, since weight 30 or 31 would leave white slightly
    // dark. The test comes after scaling: 252 at opacity 200 becomes 196 and blends with weight
    // 24.
    return a >= 244 ? s : refBlend(d, s, a >> 3);
}

const RasterOps ops;

// Two runs of n pixels starting `offset` words into an exact-size allocation, so that any access
// outside the runs is an AddressSanitizer error.
struct RunBuffer {
    // The second run starts n + 3 words after the first and ends with the allocation. With offset
    // 1 and n 4 the step is 7 and the size 12, so the runs are words 1 to 4 and 8 to 11, with
    // three gap words between them. An even n makes the step odd, which gives the second row the
    // other 32-bit alignment.
    RunBuffer(int offset, int n, std::mt19937& random, uint16_t key, bool sprinkleKey)
        : offset(offset), n(n), step(n + 3), size(offset + step + n), pixels(new uint16_t[size]) {
        for (int i = 0; i < size; ++i) {
            pixels[i] = static_cast<uint16_t>(random());
            // About a third of the words become the key, so key pixels turn up singly and in short
            // groups. The extra random number is drawn only when keys are wanted.
            if (sprinkleKey && random() % 3 == 0) {
                pixels[i] = key;
            }
        }
    }
    uint16_t* first() { return pixels.get() + offset; }
    // Copies the whole allocation, lead word and gap included, so that stray writes there can be
    // found afterwards.
    std::vector<uint16_t> copy() const { return std::vector<uint16_t>(pixels.get(), pixels.get() + size); }
    bool inRun(int i) const { return (i >= offset && i < offset + n) || (i >= offset + step && i < offset + step + n); }

    // The order of these members matters: they are initialised in declaration order, size reads
    // step, and the pixel array below reads size.
    int offset, n, step, size;
    std::unique_ptr<uint16_t[]> pixels;
};

// One value or more for each branch of the opacity rules: no flag, copy, half, nothing drawn, the
// step from weight 0 to weight 1 at 7 and 8, and general weights 12, 25 and 31.
const int kOpacities[] = {-1, 255, 128, 0, 7, 8, 100, 200, 254};

}  // namespace

TEST(PixelRules, BlendAndHalfMatchTheFieldRules) {
    // White field by field is 31, 63, 31; half of that rounded down is 15, 31, 15, which packs to
    // 0x7BEF. The falling direction must give the same value, which fixes the rounding.
    EXPECT_EQ(blend565(0x0000, 0xFFFF, 16), 0x7BEF);
    EXPECT_EQ(blend565(0xFFFF, 0x0000, 16), 0x7BEF);
    EXPECT_EQ(half565(0xFFFF, 0x0000), 0x7BEF);
    std::mt19937 random(1);
    for (int i = 0; i < 20000; ++i) {
        uint16_t d = static_cast<uint16_t>(random()), s = static_cast<uint16_t>(random());
        for (int w = 0; w < 32; ++w) {
            ASSERT_EQ(blend565(d, s, w), refBlend(d, s, w)) << d << " " << s << " " << w;
        }
        ASSERT_EQ(half565(d, s), refHalf(d, s));
        // The two lanes hold the same pair in opposite order. The half rule is symmetric, so both
        // lanes must give the same answer, and a bit carried or shifted across the middle shows
        // up. The braces widen s first, because shifting a promoted int left by 16 could run into
        // its sign bit.
        uint32_t dd = d | (uint32_t{s} << 16), ss = s | (uint32_t{d} << 16);
        uint32_t pair = half565x2(dd, ss);
        ASSERT_EQ(pair & 0xFFFF, refHalf(d, s));
        ASSERT_EQ(pair >> 16, refHalf(s, d));
    }
}

TEST(RasterKernels, EveryBlitModeMatchesThePerPixelRuleAtEveryAlignment) {
    std::mt19937 random(7);
    const ColorRef keyColor = 0x00FF00FF;
    const uint16_t key = toRgb565(keyColor);
    for (uint32_t modeFlags : {0u, Surface::BltColorKey, Surface::BltColorKey | Surface::BltTint}) {
        for (int opacity : kOpacities) {
            for (int dstOffset = 0; dstOffset < 2; ++dstOffset) {
                for (int srcOffset = 0; srcOffset < 2; ++srcOffset) {
                    for (int n = 1; n <= 40; ++n) {
                        RunBuffer dst(dstOffset, n, random, key, false);
                        // The source holds key pixels only in the keyed modes; the plain mode gets
                        // purely random words.
                        RunBuffer src(srcOffset, n, random, key, modeFlags != 0);
                        std::vector<uint16_t> before = dst.copy();
                        DrawFx fx;
                        fx.opacityOrTint = 0x00336699;
                        uint32_t flags = modeFlags;
                        if (opacity >= 0) {
                            flags |= Surface::BltOpacity;
                            fx.bltOpacity = static_cast<uint32_t>(opacity);
                        }
                        // Reached only for the plain mode without opacity. The reference still
                        // sees -1, which gives the same result as 255.
                        if (flags == 0) {
                            flags = Surface::BltOpacity;  // a plain copy through the kernels
                            fx.bltOpacity = 255;
                        }
                        ASSERT_EQ(rasterBlt(ops, dst.first(), src.first(), n, 2, dst.step, src.step, flags, &fx, keyColor), 0);
                        // Walks past the runs on purpose: the lead word and the gap must still
                        // hold their old values.
                        for (int i = 0; i < dst.size; ++i) {
                            uint16_t expected = before[i];
                            if (dst.inRun(i)) {
                                // One index serves both rows because the two buffers share n and
                                // therefore the same step.
                                int k = i - dstOffset;
                                uint16_t s = src.pixels[srcOffset + k];
                                bool keyed = modeFlags & Surface::BltColorKey;
                                if (!(keyed && s == key) && opacity != 0) {
                                    // With a tint the source pixel still decides whether the key
                                    // skips it, but the colour written is the tint.
                                    uint16_t colour = (modeFlags & Surface::BltTint) ? toRgb565(fx.opacityOrTint) : s;
                                    expected = refOpacity(before[i], colour, opacity);
                                }
                            }
                            ASSERT_EQ(dst.pixels[i], expected) << "flags " << flags << " opacity " << opacity << " n " << n
                                                               << " offsets " << dstOffset << srcOffset << " at " << i;
                        }
                    }
                }
            }
        }
    }
}

TEST(RasterKernels, EveryMaskBlendMatchesThePerPixelRuleAtEveryAlignment) {
    std::mt19937 random(11);
    for (int opacity : kOpacities) {
        for (int offsets = 0; offsets < 8; ++offsets) {
            // The three low bits pick the alignments of destination, source and mask. 5 is binary
            // 101, so destination and mask start on an odd word and the source on an even one.
            int od = offsets & 1, os = (offsets >> 1) & 1, om = (offsets >> 2) & 1;
            for (int n = 1; n <= 40; ++n) {
                RunBuffer dst(od, n, random, 0, false);
                RunBuffer src(os, n, random, 0, false);
                RunBuffer mask(om, n, random, 0, false);
                // Many masks are fully clear or fully set in real images.
                for (int i = 0; i < mask.size; ++i) {
                    int pick = random() % 4;
                    mask.pixels[i] = pick == 0 ? 0 : pick == 1 ? 0xFFFF : mask.pixels[i];
                }
                std::vector<uint16_t> before = dst.copy();
                DrawFx fx;
                // Mask blits and fills read their opacity from this field, while rasterBlt reads
                // bltOpacity. Without the flag it is set to 0, so a kernel that read it anyway
                // would draw nothing and fail.
                fx.opacityOrTint = static_cast<uint32_t>(opacity < 0 ? 0 : opacity);
                uint32_t flags = opacity < 0 ? 0 : Surface::DrawOpacity;
                ASSERT_EQ(rasterMaskBlt(ops, dst.first(), src.first(), mask.first(), n, 2, dst.step, src.step,
                                        mask.step, flags, &fx),
                          0);
                for (int i = 0; i < dst.size; ++i) {
                    uint16_t expected = before[i];
                    if (dst.inRun(i)) {
                        int k = i - od;
                        // No separate test for opacity 0 is needed, as refMask returns the old
                        // pixel for it.
                        expected = refMask(before[i], src.pixels[os + k], mask.pixels[om + k], opacity);
                    }
                    ASSERT_EQ(dst.pixels[i], expected) << "opacity " << opacity << " n " << n << " at " << i;
                }
            }
        }
    }
}

TEST(RasterKernels, FillsMatchThePerPixelRuleAtEveryAlignment) {
    std::mt19937 random(3);
    // Red is the low byte: 0x40 gives red 8, 0xC0 gives green 48 and 0x80 gives blue 16, packed as
    // 0x4610. Three different fields expose a swapped channel.
    const ColorRef colour = 0x0080C040;
    for (int opacity : kOpacities) {
        for (int offset = 0; offset < 2; ++offset) {
            for (int n = 1; n <= 40; ++n) {
                RunBuffer dst(offset, n, random, 0, false);
                std::vector<uint16_t> before = dst.copy();
                DrawFx fx;
                fx.opacityOrTint = static_cast<uint32_t>(opacity < 0 ? 0 : opacity);
                ASSERT_EQ(rasterFillRect(ops, dst.first(), n, 2, dst.step, opacity < 0 ? 0 : Surface::DrawOpacity, &fx,
                                         colour),
                          0);
                for (int i = 0; i < dst.size; ++i) {
                    uint16_t expected = before[i];
                    if (dst.inRun(i) && opacity != 0) {
                        expected = refOpacity(before[i], toRgb565(colour), opacity);
                    }
                    ASSERT_EQ(dst.pixels[i], expected) << "opacity " << opacity << " n " << n << " at " << i;
                }
            }
        }
    }
}

TEST(RasterKernels, OpacityDispatch) {
    struct Case {
        uint32_t flags;
        bool withFx;
        uint32_t opacity;
        GraphicsResult result;
        uint16_t pixel;  // the pixel after filling 0x0000 with white
    };
    // Refused calls must leave the pixels black, so these rows expect both the error and 0x0000.
    // In the last row 64 >> 3 is weight 8, which takes white to 7, 15, 7.
    const Case cases[] = {
        {0, false, 0, 0, 0xFFFF},                                 // no flag: opaque
        {Surface::DrawOpacity, false, 0, E_INVALIDARG, 0x0000},   // flag without the record
        {Surface::DrawOpacity, true, 256, E_INVALIDARG, 0x0000},  // above 255
        {Surface::DrawOpacity, true, 0, 0, 0x0000},               // nothing drawn
        {Surface::DrawOpacity, true, 7, 0, 0x0000},               // weight 0
        {Surface::DrawOpacity, true, 128, 0, 0x7BEF},             // half
        {Surface::DrawOpacity, true, 255, 0, 0xFFFF},             // opaque
        {Surface::DrawOpacity, true, 64, 0, refBlend(0, 0xFFFF, 8)},
    };
    for (const Case& c : cases) {
        uint16_t pixels[2] = {0, 0};
        DrawFx fx;
        fx.opacityOrTint = c.opacity;
        EXPECT_EQ(rasterFillRect(ops, pixels, 2, 1, 2, c.flags, c.withFx ? &fx : nullptr, 0xFFFFFF), c.result);
        EXPECT_EQ(pixels[0], c.pixel) << c.opacity;
        EXPECT_EQ(pixels[1], c.pixel) << c.opacity;
    }
    uint16_t d = 0, s = 0xFFFF;
    // Tint and opacity both need the record, so a null one is refused before the pixel is written.
    EXPECT_EQ(rasterBlt(ops, &d, &s, 1, 1, 1, 1, Surface::BltTint | Surface::BltColorKey, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(rasterBlt(ops, &d, &s, 1, 1, 1, 1, Surface::BltOpacity, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(d, 0);
}

TEST(RasterKernels, KeyBlitOfAllKeyPixelsChangesNothing) {
    for (int offset = 0; offset < 2; ++offset) {
        for (int n = 1; n <= 9; ++n) {
            std::vector<uint16_t> dst(12, 0x1234), src(12, 0xF81F);
            // The source starts at 1 - offset, so the two runs always have opposite alignment.
            // Zero steps are enough for a single row, and no record is needed because neither tint
            // nor opacity is asked for.
            ASSERT_EQ(rasterBlt(ops, dst.data() + offset, src.data() + 1 - offset, n, 1, 0, 0, Surface::BltColorKey,
                                nullptr, 0xFF00FF),
                      0);
            EXPECT_EQ(dst, std::vector<uint16_t>(12, 0x1234));
        }
    }
}

TEST(RasterKernels, MaskThresholds) {
    // Blends one white pixel over black, so the returned value shows the weight that was used.
    auto one = [](uint16_t mask, uint32_t flags, uint32_t opacity) {
        uint16_t d = 0x0000, s = 0xFFFF;
        DrawFx fx;
        fx.opacityOrTint = opacity;
        rasterMaskBlt(ops, &d, &s, &mask, 1, 1, 1, 1, 1, flags, &fx);
        return d;
    };
    EXPECT_EQ(one(0xFFFF, 0, 0), 0xFFFF);  // full coverage copies
    EXPECT_EQ(one(0x0020, 0, 0), 0x0000);  // green 1: weight 0
    EXPECT_EQ(one(0xF81F, 0, 0), 0x0000);  // no green
    // The green field of grey 244 is 61, which expands back to exactly 244. Grey 240 gives 60 and
    // 240, just under the threshold, so it blends with weight 30.
    EXPECT_EQ(one(grey565(244), 0, 0), 0xFFFF);  // 244 and up copy
    EXPECT_EQ(one(grey565(240), 0, 0), refBlend(0, 0xFFFF, 30));
    EXPECT_EQ(one(0xFFFF, Surface::DrawOpacity, 128), refBlend(0, 0xFFFF, 15));  // half: no threshold
    EXPECT_EQ(one(0xFFFF, Surface::DrawOpacity, 250), 0xFFFF);  // 252 * 250 >> 8 = 246
    EXPECT_EQ(one(0xFFFF, Surface::DrawOpacity, 200), refBlend(0, 0xFFFF, 24));  // 196 >> 3
}

TEST(Lines, ClipTable) {
    struct Case {
        int32_t x1, y1, x2, y2;
        GraphicsResult result;
        int32_t ex1, ey1, ex2, ey2;
    };
    // Right and bottom are exclusive, so the last column and row that a clipped line may reach is
    // 9.
    const SurfaceRect clip{0, 0, 10, 10};
    // Coordinates where the line crosses an edge drop their fraction: in the last row x is about
    // 5.5 at both crossings and becomes 5.
    const Case cases[] = {
        {-5, 5, 15, 5, 0, 0, 5, 9, 5},
        {-5, -5, -1, 20, SURFACE_E_OUTSIDE, 0, 0, 0, 0},
        {2, 3, 4, 5, 0, 2, 3, 4, 5},       // inside: unchanged
        {5, -10, 5, 30, 0, 5, 0, 5, 9},    // vertical through
        {-10, -10, 20, 20, 0, 0, 0, 9, 9}, // diagonal through the corners
        {12, 0, 20, 9, SURFACE_E_OUTSIDE, 0, 0, 0, 0},
        // Products of far coordinates need more than 32 bits.
        {-2000000000, 5, 2000000000, 5, 0, 0, 5, 9, 5},
        {5, -2000000000, 6, 2000000000, 0, 5, 0, 5, 9},
    };
    // Corner to corner of the coordinate range against a clip at the far edge: the products
    // need more than 64 bits.
    const int32_t lo = INT32_MIN, hi = INT32_MAX;
    const SurfaceRect farClip{hi - 10, lo, hi, lo + 10};
    // On the falling diagonal x + y is -1. At the lowest row inside, lo + 9, x is hi - 9, and at
    // the last column, hi - 1, y is lo + 1. The second row swaps the ends and expects the order of
    // the ends to be kept. The rising diagonal has x equal to y and misses this corner.
    const Case farCases[] = {
        {lo, hi, hi, lo, 0, hi - 9, lo + 9, hi - 1, lo + 1},
        {hi, lo, lo, hi, 0, hi - 1, lo + 1, hi - 9, lo + 9},
        {lo, lo, hi, hi, SURFACE_E_OUTSIDE, 0, 0, 0, 0},
    };
    auto check = [](const Case& c, const SurfaceRect& against) {
        // clipLine changes its coordinates in place, so it works on copies and the table stays
        // intact. They are compared only after success.
        int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        ASSERT_EQ(clipLine(x1, y1, x2, y2, against), c.result) << c.x1 << "," << c.y1;
        if (c.result == 0) {
            EXPECT_EQ(x1, c.ex1);
            EXPECT_EQ(y1, c.ey1);
            EXPECT_EQ(x2, c.ex2);
            EXPECT_EQ(y2, c.ey2);
        }
    };
    for (const Case& c : cases) {
        check(c, clip);
    }
    for (const Case& c : farCases) {
        check(c, farClip);
    }
    int32_t x1 = -50, y1 = -50, x2 = 70, y2 = 80;
    EXPECT_EQ(clipLine(x1, y1, x2, y2, SurfaceRect{}), 0);  // an empty clip clips nothing
    EXPECT_EQ(x1, -50);
    EXPECT_EQ(y2, 80);
}

TEST(Lines, BresenhamAndAxisRuns) {
    auto draw = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        std::vector<uint16_t> grid(8 * 8, 0);
        // The line routine wants a pointer to the start pixel, not to the grid's origin; steps of
        // 1 and 8 lead from there.
        uint16_t* at = grid.data() + y1 * 8 + x1;
        rasterLine(ops, at, x1, y1, x2, y2, 1, 8, 0xFFFFFF, 0, nullptr);
        // Lit pixels are collected row by row, so the list shows which pixels were set but not the
        // order in which they were drawn.
        std::vector<std::pair<int, int>> lit;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                if (grid[y * 8 + x] != 0) {
                    lit.emplace_back(x, y);
                }
            }
        }
        return lit;
    };
    using P = std::vector<std::pair<int, int>>;
    // At x = 1 the exact y is 0.5, and the tie takes the step to 1. Drawn from the other end, the
    // tie at x = 3 (y = 1.5) also steps, from 2 to 1, so the two directions light different
    // pixels.
    EXPECT_EQ(draw(0, 0, 4, 2), (P{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
    EXPECT_EQ(draw(4, 2, 0, 0), (P{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));  // reversed
    EXPECT_EQ(draw(1, 0, 2, 5), (P{{1, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}, {2, 5}}));  // steep
    std::vector<uint16_t> row(8, 0);
    // The pointer stands on pixel 5 and the run goes back to 2, both ends included.
    rasterAxisLine(ops, row.data() + 5, 5, 2, 1, 0xFFFFFF, 0, nullptr);
    EXPECT_EQ(row, (std::vector<uint16_t>{0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0}));
}

TEST(Lines, AntiAliasedLineWeightsItsPixels) {
    std::vector<uint16_t> grid(8 * 8, 0);
    rasterLine(ops, grid.data(), 0, 0, 4, 2, 1, 8, 0xFFFFFF, Surface::DrawAntiAliased, nullptr);
    // The end weight of 31 is not a copy: white over black reaches 30 in a five-bit field.
    EXPECT_EQ(grid[0], refBlend(0, 0xFFFF, 31));           // first pixel: end weight
    EXPECT_EQ(grid[2 * 8 + 4], refBlend(0, 0xFFFF, 31));   // last pixel: end weight
    // Step 0x8000: the first inner pixel (1, 0) has f = 0x80, its neighbour below f ^ 254.
    EXPECT_EQ(grid[1], refBlend(0, 0xFFFF, (255 - 0x80) >> 3));
    // 0x80 ^ 254 is 126, so this pixel has weight 129 >> 3 = 16 and the one above it 127 >> 3 =
    // 15.
    EXPECT_EQ(grid[8 + 1], refBlend(0, 0xFFFF, (255 - (0x80 ^ 254)) >> 3));
    std::vector<uint16_t> diagonal(4 * 4, 0);
    DrawFx fx;
    fx.opacityOrTint = 128;
    rasterLine(ops, diagonal.data(), 0, 0, 3, 3, 1, 4, 0xFFFFFF, Surface::DrawAntiAliased | Surface::DrawOpacity, &fx);
    for (int i = 0; i < 4; ++i) {
        // i * 5 walks the diagonal of a grid four wide. With opacity 128 the ends take weight 16
        // like the inner pixels, instead of the end weight.
        EXPECT_EQ(diagonal[i * 5], refBlend(0, 0xFFFF, 16));
    }
}

TEST(Effects, GreyAndPrimaryColours) {
    auto effect = [](uint16_t s, uint32_t flags, DrawFx fx, uint16_t d = 0) {
        rasterBltEffects(ops, &d, &s, 1, 1, 1, 1, flags, &fx, 0);
        return d;
    };
    DrawFx hue;
    const uint16_t grey = rgb565(128, 128, 128);
    hue.hueAngle = 0;
    // Green keeps six bits and red five, so the extra green bit is masked off before comparing.
    EXPECT_EQ(red8(effect(grey, Surface::BltHue, hue)), green8(effect(grey, Surface::BltHue, hue)) & 0xF8);
    hue.hueAngle = 200;  // outside -180..180: grey
    uint16_t red = effect(0xF800, Surface::BltHue, hue);
    // Pure red reads back as 248, so its grey is 76 * 248 >> 8 = 73, and the five-bit field stores
    // 72.
    EXPECT_EQ(red8(red), (76 * 248 >> 8) & 0xF8);
    EXPECT_EQ(blue8(red), (76 * 248 >> 8) & 0xF8);
    DrawFx multiply;
    multiply.effectColor = 0x0000FF;  // keep red only
    // White's red is 248, and 248 * 255 >> 8 is 247, so the red field drops from 31 to 30.
    EXPECT_EQ(effect(0xFFFF, Surface::BltMultiply, multiply), rgb565(247, 0, 0));
    DrawFx screen;
    screen.effectColor = 0;  // screen with black keeps the pixel
    EXPECT_EQ(effect(0x07E0, Surface::BltScreen, screen), 0x07E0 & rgb565(255, 252, 255));
    DrawFx overlay;
    overlay.effectColor = 0x808080;
    EXPECT_EQ(effect(rgb565(64, 64, 64), Surface::BltOverlay, overlay), rgb565(64, 64, 64));
    DrawFx tint;
    tint.effectColor = 0;  // D = 1: everything maps from black to white by luminance
    EXPECT_EQ(effect(0xFFFF, Surface::BltLuminanceTint, tint), rgb565(248, 248, 248));  // Y 249
    EXPECT_EQ(effect(0x0000, Surface::BltLuminanceTint, tint), 0x0000);
    DrawFx strength = multiply;
    strength.strength = 128;
    // Strength 128 takes the half rule between the source pixel and its multiplied value; the
    // black destination has no part in it. Red is 15 + 15 = 30, green 31 and blue 15.
    EXPECT_EQ(effect(0xFFFF, Surface::BltMultiply | Surface::BltStrength, strength), half565(0xFFFF, rgb565(247, 0, 0)));
    DrawFx none;
    // Strength without an effect to apply is refused. The null pixel pointers in these calls show
    // that the arguments are checked before a pixel is read.
    EXPECT_EQ(rasterBltEffects(ops, nullptr, nullptr, 1, 1, 1, 1, Surface::BltStrength, &none, 0), E_INVALIDARG);
    none.strength = 256;
    EXPECT_EQ(rasterBltEffects(ops, nullptr, nullptr, 1, 1, 1, 1, Surface::BltStrength | Surface::BltHue, &none, 0),
              E_INVALIDARG);
    EXPECT_EQ(rasterBltEffects(ops, nullptr, nullptr, 1, 1, 1, 1, Surface::BltHue, nullptr, 0), E_INVALIDARG);
}
