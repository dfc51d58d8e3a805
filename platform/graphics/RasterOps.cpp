// The kernels are written as plain per-pixel loops over forward runs so that the compiler turns
// each mode x blend into a vector loop with no per-pixel branch; the pixel rules themselves are
// the exact field arithmetic of Color.h.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

#include "platform/graphics/RasterOps.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <type_traits>

#include "platform/graphics/Surface.h"

namespace {

using Word = uint32_t __attribute__((may_alias));

// The blend is chosen once per call so that the pixel loops need no test of the opacity. Opacity
// 255 is Opaque, 128 is Half, and other non-zero values are Alpha with a weight of opacity >> 3,
// so 200 weighs 25 and 1 to 7 weigh 0.
enum class Blend { Opaque, Half, Alpha };

// The opacity rule shared by lines, fills, blits and mask blits. Returns E_INVALIDARG, 1 when
// nothing is to be drawn, or 0 with the blend chosen.
GraphicsResult chooseBlend(bool flagSet, const DrawFx* fx, uint32_t DrawFx::*word, Blend& blend, uint32_t& opacity) {
    // Without the flag the drawing is opaque and fx is not read, so it may be null. The member
    // pointer tells which field holds the opacity, since callers keep it in different ones.
    opacity = 255;
    if (flagSet) {
        if (fx == nullptr || fx->*word > 255) {
            return E_INVALIDARG;
        }
        opacity = fx->*word;
    }
    // The blend stays unset here and on error, so callers must return on a non-zero result before
    // using it.
    if (opacity == 0) {
        return 1;
    }
    blend = opacity == 255 ? Blend::Opaque : opacity == 128 ? Blend::Half : Blend::Alpha;
    return 0;
}

struct OpaqueRule {
    uint16_t operator()(uint16_t, uint16_t s) const { return s; }
};
struct HalfRule {
    uint16_t operator()(uint16_t d, uint16_t s) const { return half565(d, s); }
};
// The weight w is in 32nds and is at most 31 when it comes from withRule.
struct AlphaRule {
    uint32_t w;
    uint16_t operator()(uint16_t d, uint16_t s) const { return blend565(d, s, w); }
};

// Passes f a rule object of a distinct type for each blend, so a generic lambda is compiled once
// per rule and the choice stays outside the pixel loop. The return type is deduced, so f must
// return the same type for all three.
template <class F>
auto withRule(Blend blend, uint32_t opacity, F&& f) {
    switch (blend) {
    case Blend::Opaque:
        return f(OpaqueRule{});
    case Blend::Half:
        return f(HalfRule{});
    default:
        return f(AlphaRule{opacity >> 3});
    }
}

// --- lines -------------------------------------------------------------------------------------

template <class Rule>
void axisRun(uint16_t* p, int32_t n, ptrdiff_t step, uint16_t c, Rule rule) {
    // The step is in pixels, not bytes, and may be negative to walk backwards.
    for (int32_t i = 0; i < n; ++i, p += step) {
        *p = rule(*p, c);
    }
}

// Draws both end points with integer steps along the longer axis. The error e is kept doubled to
// avoid halves, and a step on the shorter axis is taken when it reaches 0. From (0,0) to (4,2), e
// starts at 0 and the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
template <class Rule>
void bresenham(uint16_t* at, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ptrdiff_t xStep, ptrdiff_t yStep,
               uint16_t c, Rule rule) {
    // Differences are taken in 64 bits because two 32-bit coordinates can lie almost 2^32 apart.
    int64_t dx = std::llabs(int64_t{x2} - x1), dy = std::llabs(int64_t{y2} - y1);
    int32_t sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    ptrdiff_t px = sx * xStep, py = sy * yStep;
    uint16_t* p = at;
    int32_t x = x1, y = y1;
    if (dx < dy) {
        int64_t e = 2 * dx - dy;
        for (;;) {
            *p = rule(*p, c);
            // Testing after the pixel is drawn includes the last point and keeps the pointer from
            // stepping past it.
            if (y == y2) {
                break;
            }
            if (e >= 0) {
                x += sx;
                p += px;
                e -= 2 * dy;
            }
            y += sy;
            p += py;
            e += 2 * dx;
        }
    } else {
        int64_t e = 2 * dy - dx;
        for (;;) {
            *p = rule(*p, c);
            // A line of length zero has dx equal to dy and comes through this loop, drawing its
            // single pixel.
            if (x == x2) {
                break;
            }
            if (e >= 0) {
                y += sy;
                p += py;
                e -= 2 * dx;
            }
            x += sx;
            p += px;
            e += 2 * dy;
        }
    }
}

// Draws each inner position as two neighbouring pixels that share the colour by their distance
// from the true line, and the end points as single pixels at full weight. It expects y1 <= y2:
// only x has a sign, and y moves by +yStep throughout.
void antiAliasedLine(uint16_t* at, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ptrdiff_t xStep, ptrdiff_t yStep,
                     uint16_t c, Blend blend, uint32_t opacity) {
    uint32_t endWeight = blend == Blend::Opaque ? 31 : blend == Blend::Half ? 16 : opacity >> 3;
    auto weights = [&](uint32_t f, uint32_t& c1, uint32_t& c2) {
        // The two shares are nearly complementary: b comes within one of f. With f = 0 they are
        // 255 and 1, which the opaque case turns into weights 31 and 0; with f = 128 they are 127
        // and 129, giving 15 and 16.
        uint32_t a = 255 - f, b = 255 - (f ^ 254);
        switch (blend) {
        case Blend::Opaque:
            c1 = a >> 3;
            c2 = b >> 3;
            break;
        case Blend::Half:
            c1 = a >> 4;
            c2 = b >> 4;
            break;
        default:
            // The shift by 11 joins a division by 256 for the opacity with the shift by 3 that
            // makes a five-bit weight.
            c1 = (a * opacity) >> 11;
            c2 = (b * opacity) >> 11;
            break;
        }
    };
    *at = blend565(*at, c, endWeight);
    int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    int32_t sx = dx >= 0 ? 1 : -1;
    int64_t adx = std::llabs(dx);
    ptrdiff_t px = sx * xStep;
    // An exact diagonal passes through pixel centres and needs no neighbour. A zero-length line
    // also leaves here, so the division below never sees a zero major length.
    if (adx == dy) {
        uint16_t* p = at;
        for (int64_t i = 1; i <= dy; ++i) {
            p += px + yStep;
            *p = blend565(*p, c, endWeight);
        }
        return;
    }
    bool xMajor = dy <= adx;
    uint64_t major = xMajor ? adx : dy, minor = xMajor ? dy : adx;
    // Slope as a 16-bit fraction. The minor length is smaller than the major one here, so the
    // value stays below 0x10000 and one pixel of progress moves at most one pixel sideways.
    uint32_t step = static_cast<uint32_t>((minor << 16) / major);
    ptrdiff_t majorStep = xMajor ? px : yStep, minorStep = xMajor ? yStep : px;
    uint32_t acc = 0;
    uint16_t* p = at;
    // The end points are left out because they are drawn separately; blending them twice would
    // make them too strong.
    for (uint64_t i = 1; i < major; ++i) {
        acc += step;
        // The carry moves the pointer and only the fraction stays in acc. For dx = 4 and dy = 1
        // the step is 0x4000, so the first inner pixel has f = 64 and opaque weights 23 and 8.
        if (acc >= 0x10000) {
            p += minorStep;
            acc &= 0xFFFF;
        }
        p += majorStep;
        uint32_t c1, c2;
        weights(acc >> 8, c1, c2);
        *p = blend565(*p, c, c1);
        // On a sloped line this neighbour stays within the box of the end points, since the minor
        // position is rounded down before the last pixel.
        p[minorStep] = blend565(p[minorStep], c, c2);
    }
    // Computed from the start rather than from p, which stops one major step short and has rounded
    // its minor position down.
    uint16_t* last = at + dx * xStep + dy * yStep;
    *last = blend565(*last, c, endWeight);
}

// --- fills -------------------------------------------------------------------------------------

void fillRunHalf(uint16_t* p, int32_t n, uint16_t c) {
    // One single pixel brings the run to a four-byte boundary, so that the rest can be blended two
    // pixels to a word.
    if (n > 0 && (reinterpret_cast<uintptr_t>(p) & 2) != 0) {
        *p = half565(*p, c);
        ++p;
        --n;
    }
    Word* words = reinterpret_cast<Word*>(p);
    uint32_t pair = c | (uint32_t{c} << 16);
    int32_t pairs = n / 2;
    for (int32_t i = 0; i < pairs; ++i) {
        words[i] = half565x2(words[i], pair);
    }
    // p still marks the start of the paired part, so an odd pixel left over is at n - 1. Four
    // pixels starting off the boundary become one single, one pair and this one.
    if (n & 1) {
        p[n - 1] = half565(p[n - 1], c);
    }
}

void fillRunAlpha(uint16_t* __restrict p, int32_t n, uint16_t c, uint32_t w) {
    // The colour's share is the same for the whole run and is multiplied once. Both weights add up
    // to 32, which the shift by 5 divides out: opacity 200 gives 25 for the colour and 7 for the
    // old pixel.
    uint32_t source = spread565(c) * w, keep = 32 - w;
    for (int32_t i = 0; i < n; ++i) {
        p[i] = unspread565((spread565(p[i]) * keep + source) >> 5);
    }
}

// --- blits -------------------------------------------------------------------------------------

enum class Mode { Copy, Key, KeyTint };

// Blits one run, choosing the loop at compile time from mode and rule. The restrict qualifiers
// require that source and destination do not overlap. The key is wider than a pixel so that it can
// hold a value no pixel equals.
template <Mode M, class Rule>
void bltRun(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n, uint32_t key, uint16_t tint, Rule rule) {
    if constexpr (M == Mode::Copy && std::is_same_v<Rule, OpaqueRule>) {
        std::memcpy(d, s, static_cast<size_t>(n) * 2);
    } else if constexpr (M == Mode::Copy && std::is_same_v<Rule, HalfRule>) {
        // Pixel pairs when both runs share their alignment.
        if (((reinterpret_cast<uintptr_t>(d) ^ reinterpret_cast<uintptr_t>(s)) & 2) == 0) {
            // With equal alignment one leading pixel aligns both pointers; otherwise one of them
            // would stay off the word boundary, and the single-pixel loop below is used.
            if (n > 0 && (reinterpret_cast<uintptr_t>(d) & 2) != 0) {
                *d = half565(*d, *s);
                ++d;
                ++s;
                --n;
            }
            Word* dw = reinterpret_cast<Word*>(d);
            const Word* sw = reinterpret_cast<const Word*>(s);
            for (int32_t i = 0; i < n / 2; ++i) {
                dw[i] = half565x2(dw[i], sw[i]);
            }
            if (n & 1) {
                d[n - 1] = half565(d[n - 1], s[n - 1]);
            }
        } else {
            for (int32_t i = 0; i < n; ++i) {
                d[i] = half565(d[i], s[i]);
            }
        }
    } else {
        for (int32_t i = 0; i < n; ++i) {
            uint16_t sp = s[i];
            // The destination is read and written back even where the key matches, which keeps the
            // loop free of a conditional store.
            uint16_t dp = d[i];
            if constexpr (M == Mode::Copy) {
                d[i] = rule(dp, sp);
            } else if constexpr (M == Mode::Key) {
                d[i] = sp != key ? rule(dp, sp) : dp;
            } else {
                d[i] = sp != key ? rule(dp, tint) : dp;
            }
        }
    }
}

// The steps ds and ss are pixel distances between the starts of neighbouring runs, independent of
// the run length.
template <Mode M, class Rule>
void bltRuns(uint16_t* d, const uint16_t* s, int32_t n, int32_t count, ptrdiff_t ds, ptrdiff_t ss, uint32_t key,
             uint16_t tint, Rule rule) {
    for (int32_t r = 0; r < count; ++r, d += ds, s += ss) {
        bltRun<M>(d, s, n, key, tint, rule);
    }
}

// --- mask blits --------------------------------------------------------------------------------

// Weight 0-32 for one mask pixel; 32 copies the source.
inline uint32_t maskWeightOpaque(uint16_t m) {
    // Takes the mask's green field, the widest of the three, as an 8-bit value whose low two bits
    // are zero. Mask 0x8410 gives 128 and so weight 16.
    uint32_t a = (m >> 3) & 0xFCu;
    // A plain shift would reach only 31 and leave a trace of the destination under a white mask.
    // So 240 gives 30, while 244 and above give 32.
    return a >= 244 ? 32 : a >> 3;
}
inline uint32_t maskWeightAlpha(uint16_t m, uint32_t opacity) {
    // Opacity scales the mask before the threshold: white at opacity 200 becomes 252 * 200 >> 8 =
    // 196, weight 24. From opacity 248 upwards a white mask still reaches 244 and copies the
    // source.
    uint32_t a = (((m >> 3) & 0xFCu) * opacity) >> 8;
    return a >= 244 ? 32 : a >> 3;
}
// The extra shift halves the green value on the way out, so a white mask gives 126 >> 3 = 15.
inline uint32_t maskWeightHalf(uint16_t m) { return ((m >> 4) & 0x7Eu) >> 3; }

// Mixes source into destination by the mask pixel's weight. The three runs must not overlap, and a
// weight of 0 still stores the destination pixel.
template <Blend B>
void maskRun(uint16_t* __restrict d, const uint16_t* __restrict s, const uint16_t* __restrict m, int32_t n,
             uint32_t opacity) {
    for (int32_t i = 0; i < n; ++i) {
        uint16_t mp = m[i];
        uint32_t w;
        if constexpr (B == Blend::Opaque) {
            w = maskWeightOpaque(mp);
        } else if constexpr (B == Blend::Alpha) {
            w = maskWeightAlpha(mp, opacity);
        } else {
            w = maskWeightHalf(mp);
        }
        d[i] = unspread565(blendSpread(spread565(d[i]), spread565(s[i]), w));
    }
}

// --- effects -----------------------------------------------------------------------------------

int32_t clamp255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Values that rasterBltEffects works out once per call, so that applyEffect needs no division or
// trigonometry for a pixel. Only the fields of the chosen effect are read.
struct EffectSetup {
    uint32_t effect = 0;
    // Sine and cosine are scaled by 256, which the shifts by 8 in the rotation take out again.
    int32_t sinA = 0, cosA = 0;  // hue rotation
    int32_t kr = 0, kg = 0, kb = 0;
    // dark is the tint's own luminance; k1 and k2 are 65536 divided by the lengths of the ranges
    // below and above it.
    int32_t dark = 1, k1 = 0, k2 = 0;  // luminance tint
};

// Expands the pixel to 8-bit channels, applies the one chosen effect and packs the result again.
// Hue is the only case that clamps; the formulas of the others stay within 0 to 255.
uint16_t applyEffect(const EffectSetup& e, uint16_t s) {
    int32_t r = static_cast<int32_t>(red8(s)), g = static_cast<int32_t>(green8(s)), b = static_cast<int32_t>(blue8(s));
    int32_t R, G, B;
    switch (e.effect) {
    case Surface::BltHue: {
        int32_t y = (76 * r + 150 * g + 29 * b) >> 8;
        // u and v are red and blue minus luminance. The factors in each row add up to zero, so a
        // grey pixel has u = v = 0 and a rotation leaves it grey.
        int32_t u = (179 * r - 151 * g - 28 * b) >> 8;
        int32_t v = (228 * b - 77 * r - 151 * g) >> 8;
        int32_t u2 = (e.cosA * u + e.sinA * v) >> 8;
        int32_t v2 = (e.cosA * v - e.sinA * u) >> 8;
        R = clamp255(y + u2);
        B = clamp255(y + v2);
        // Green is rebuilt from the rotated differences so that the luminance stays about the
        // same.
        G = clamp255(y + ((-49 * v2 - 131 * u2) >> 8));
        break;
    }
    case Surface::BltLuminanceTint: {
        int32_t y = (76 * r + 150 * g + 29 * b) >> 8;
        // Maps luminance onto a ramp from black through the tint to white, with the tint reached
        // exactly at y = dark. For k = 200 and dark = 100, k1 is 655 and y = 50 gives 200 * 32750
        // >> 16 = 99.
        auto channel = [&](int32_t k) {
            if (y < e.dark) {
                return (k * (e.k1 * y)) >> 16;
            }
            return k + (((255 - k) * ((y - e.dark) * e.k2)) >> 16);
        };
        R = channel(e.kr);
        G = channel(e.kg);
        B = channel(e.kb);
        break;
    }
    case Surface::BltMultiply:
        // Shifting by 8 instead of dividing by 255 turns 255 * 255 into 254, which still packs to
        // a full field.
        R = (r * e.kr) >> 8;
        G = (g * e.kg) >> 8;
        B = (b * e.kb) >> 8;
        break;
    case Surface::BltScreen:
        R = 255 - (((255 - r) * (255 - e.kr)) >> 8);
        G = 255 - (((255 - g) * (255 - e.kg)) >> 8);
        B = 255 - (((255 - b) * (255 - e.kb)) >> 8);
        break;
    default: {
        // The image channel picks the half: dark values multiply, bright ones screen. With k =
        // 200, x = 64 gives 100 and x = 192 gives 255 - 27 = 228.
        auto overlay = [](int32_t x, int32_t k) { return x < 128 ? (k * x) >> 7 : 255 - (((255 - x) * (255 - k)) >> 7); };
        R = overlay(r, e.kr);
        G = overlay(g, e.kg);
        B = overlay(b, e.kb);
        break;
    }
    }
    return static_cast<uint16_t>(((R & 0xF8) << 8) | ((G & 0xFC) << 3) | ((B & 0xFF) >> 3));
}

}  // namespace

// Wider stores where the processor has them: the loop below is the same for each. The resolver
// runs while the program is still being loaded, before ThreadSanitizer's runtime is ready, so
// that build keeps the one default version.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void fillSpan16(uint16_t* at, size_t count, uint16_t pixel) {
    using Block = uint16_t __attribute__((vector_size(32), may_alias));
    if (count >= 16) {
        // Every pixel takes the same value, so the first and last blocks may overlap the
        // aligned ones between them.
        Block block;
        for (int i = 0; i < 16; ++i) {
            block[i] = pixel;
        }
        uint16_t* end = at + count;
        std::memcpy(at, &block, sizeof block);  // the ends need not be aligned
        // The next 32-byte boundary strictly after the start, at most 16 pixels on, so the first
        // block covers the gap. For 40 pixels starting 6 bytes past a boundary, the blocks cover
        // pixels 0-15, 13-28 and 24-39.
        uint16_t* p = reinterpret_cast<uint16_t*>((reinterpret_cast<uintptr_t>(at) + 32) & ~uintptr_t{31});
        for (; p + 16 <= end; p += 16) {
            *reinterpret_cast<Block*>(p) = block;
        }
        // Ends exactly at the last pixel, covering a remainder shorter than a block; it needs the
        // 16 pixels tested for above.
        std::memcpy(end - 16, &block, sizeof block);
        return;
    }
    if (count == 0) {
        return;
    }
    // Short runs are written as pixel pairs, after one single pixel if the start is off a
    // four-byte boundary.
    if ((reinterpret_cast<uintptr_t>(at) & 2) != 0) {
        *at++ = pixel;
        --count;
    }
    Word pair = pixel | (uint32_t{pixel} << 16);
    Word* words = reinterpret_cast<Word*>(at);
    size_t pairs = count / 2;
    for (size_t i = 0; i < pairs; ++i) {
        words[i] = pair;
    }
    if (count & 1) {
        at[count - 1] = pixel;
    }
}

// Shortens a line to the clip by moving outside end points onto its edges. The arguments change
// only when a visible part is found, so SURFACE_E_OUTSIDE leaves them as they were. An empty clip
// returns success with the line unchanged.
GraphicsResult clipLine(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, const SurfaceRect& clip) {
    if (clip.isEmpty()) {
        return 0;
    }
    // Right and bottom are exclusive, so the last usable coordinate is one less.
    const int64_t xmin = clip.left, xmax = int64_t{clip.right} - 1, ymin = clip.top, ymax = int64_t{clip.bottom} - 1;
    int64_t ax = x1, ay = y1, bx = x2, by = y2;
    auto code = [&](int64_t x, int64_t y) {
        // One bit per edge: 1 past the bottom, 2 above the top, 4 past the right, 8 before the
        // left. A bit set in both codes means the whole line lies beyond that edge, which ends the
        // loop.
        int c = y > ymax ? 1 : y < ymin ? 2 : 0;
        c |= x > xmax ? 4 : x < xmin ? 8 : 0;
        return c;
    };
    int ca = code(ax, ay), cb = code(bx, by);
    while ((ca & cb) == 0) {
        if (ca == 0 && cb == 0) {
            x1 = static_cast<int32_t>(ax);
            y1 = static_cast<int32_t>(ay);
            x2 = static_cast<int32_t>(bx);
            y2 = static_cast<int32_t>(by);
            return 0;
        }
        int c = ca != 0 ? ca : cb;
        // Both factors reach 2^32 for far end points against a far clip edge: the product needs
        // more than 64 bits, the quotient lies between the end points again.
        auto along = [](int64_t from, int64_t span, int64_t part, int64_t whole) {
            return from + static_cast<int64_t>(static_cast<__int128>(span) * part / whole);
        };
        int64_t x, y;
        // The divisor cannot be zero: only one end point has this bit, so the two differ on that
        // axis. From (0,0) to (10,20) with ymax = 10, x becomes 0 + 10 * 10 / 20 = 5.
        if (c & 1) {
            x = along(ax, bx - ax, ymax - ay, by - ay);
            y = ymax;
        } else if (c & 2) {
            x = along(ax, bx - ax, ymin - ay, by - ay);
            y = ymin;
        } else if (c & 4) {
            y = along(ay, by - ay, xmax - ax, bx - ax);
            x = xmax;
        } else {
            y = along(ay, by - ay, xmin - ax, bx - ax);
            x = xmin;
        }
        // The codes differ whenever the loop runs with an end outside, so this comparison
        // identifies the moved end. Its code is computed again because it may still lie beyond an
        // edge of the other axis.
        if (c == ca) {
            ax = x;
            ay = y;
            ca = code(ax, ay);
        } else {
            bx = x;
            by = y;
            cb = code(bx, by);
        }
    }
    return SURFACE_E_OUTSIDE;
}

GraphicsResult rasterAxisLine(const RasterOps&, uint16_t* first, int32_t firstCoord, int32_t lastCoord,
                              ptrdiff_t step, ColorRef color, uint32_t flags, const DrawFx* fx) {
    Blend blend;
    uint32_t opacity;
    GraphicsResult result = chooseBlend(flags & Surface::DrawOpacity, fx, &DrawFx::opacityOrTint, blend, opacity);
    if (result != 0) {
        // An invisible line counts as success: the 1 from chooseBlend becomes 0.
        return result < 0 ? result : 0;
    }
    // Both ends are drawn, so coordinates 3 to 7 make five pixels.
    int64_t n = std::llabs(int64_t{lastCoord} - firstCoord) + 1;
    ptrdiff_t s = lastCoord >= firstCoord ? step : -step;
    uint16_t c = toRgb565(color);
    withRule(blend, opacity, [&](auto rule) {
        axisRun(first, static_cast<int32_t>(n), s, c, rule);
        return 0;
    });
    return 0;
}

GraphicsResult rasterLine(const RasterOps&, uint16_t* at, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          ptrdiff_t xStep, ptrdiff_t yStep, ColorRef color, uint32_t flags, const DrawFx* fx) {
    Blend blend;
    uint32_t opacity;
    GraphicsResult result = chooseBlend(flags & Surface::DrawOpacity, fx, &DrawFx::opacityOrTint, blend, opacity);
    if (result != 0) {
        return result < 0 ? result : 0;
    }
    uint16_t c = toRgb565(color);
    // The anti-aliased line works out its own weights from blend and opacity, so it does not go
    // through withRule.
    if (flags & Surface::DrawAntiAliased) {
        antiAliasedLine(at, x1, y1, x2, y2, xStep, yStep, c, blend, opacity);
        return 0;
    }
    withRule(blend, opacity, [&](auto rule) {
        bresenham(at, x1, y1, x2, y2, xStep, yStep, c, rule);
        return 0;
    });
    return 0;
}

// Fills runCount runs whose starts lie runStep pixels apart. A run length must not be negative,
// because the opaque case casts it to an unsigned size.
GraphicsResult rasterFillRect(const RasterOps&, uint16_t* first, int32_t runLength, int32_t runCount,
                              ptrdiff_t runStep, uint32_t flags, const DrawFx* fx, ColorRef color) {
    Blend blend;
    uint32_t opacity;
    GraphicsResult result = chooseBlend(flags & Surface::DrawOpacity, fx, &DrawFx::opacityOrTint, blend, opacity);
    if (result != 0) {
        return result < 0 ? result : 0;
    }
    uint16_t c = toRgb565(color);
    uint16_t* run = first;
    for (int32_t i = 0; i < runCount; ++i, run += runStep) {
        switch (blend) {
        case Blend::Opaque:
            fillSpan16(run, static_cast<size_t>(runLength), c);
            break;
        case Blend::Half:
            fillRunHalf(run, runLength, c);
            break;
        default:
            fillRunAlpha(run, runLength, c, opacity >> 3);
            break;
        }
    }
    return 0;
}

GraphicsResult rasterBlt(const RasterOps&, uint16_t* dst, const uint16_t* src, int32_t runLength, int32_t runCount,
                         ptrdiff_t dstStep, ptrdiff_t srcStep, uint32_t flags, const DrawFx* fx, ColorRef colorKey) {
    // Checked before the opacity is looked at, so a tint request without parameters fails too.
    if ((flags & (Surface::BltTint | Surface::BltOpacity)) && fx == nullptr) {
        return E_INVALIDARG;
    }
    Blend blend;
    uint32_t opacity;
    GraphicsResult result = chooseBlend(flags & Surface::BltOpacity, fx, &DrawFx::bltOpacity, blend, opacity);
    if (result != 0) {
        return result < 0 ? result : 0;
    }
    bool keyed = (flags & Surface::BltColorKey) != 0;
    // Without a key the value lies above the 16-bit range, so no pixel can match it.
    uint32_t key = keyed ? toRgb565(colorKey) : 0x10000u;
    // Here opacityOrTint is a colour and the opacity comes from bltOpacity, unlike in lines, fills
    // and mask blits, where the same field is the opacity.
    uint16_t tint = fx != nullptr ? toRgb565(fx->opacityOrTint) : 0;
    withRule(blend, opacity, [&](auto rule) {
        // The tint takes effect only together with a colour key; without one the source is copied
        // in its own colours.
        if (keyed && (flags & Surface::BltTint)) {
            bltRuns<Mode::KeyTint>(dst, src, runLength, runCount, dstStep, srcStep, key, tint, rule);
        } else if (keyed) {
            bltRuns<Mode::Key>(dst, src, runLength, runCount, dstStep, srcStep, key, tint, rule);
        } else {
            bltRuns<Mode::Copy>(dst, src, runLength, runCount, dstStep, srcStep, key, tint, rule);
        }
        return 0;
    });
    return 0;
}

// Applies one colour effect to each source pixel, mixes the result with the original by strength,
// then with the destination by opacity. Parameters are checked first, so an invalid request fails
// even at opacity 0.
GraphicsResult rasterBltEffects(const RasterOps&, uint16_t* dst, const uint16_t* src, int32_t runLength,
                                int32_t runCount, ptrdiff_t dstStep, ptrdiff_t srcStep, uint32_t flags,
                                const DrawFx* fx, ColorRef colorKey) {
    if (fx == nullptr) {
        return E_INVALIDARG;
    }
    uint32_t opacity = 255, strength = 255;
    if (flags & Surface::BltOpacity) {
        if (fx->bltOpacity > 255) {
            return E_INVALIDARG;
        }
        opacity = fx->bltOpacity;
    }
    if (flags & Surface::BltStrength) {
        if (fx->strength > 255) {
            return E_INVALIDARG;
        }
        strength = fx->strength;
    }
    EffectSetup e;
    // If several effect bits are set, the first in this order is used and the others are ignored.
    for (uint32_t bit : {Surface::BltHue, Surface::BltLuminanceTint, Surface::BltMultiply, Surface::BltScreen,
                         Surface::BltOverlay}) {
        if (flags & bit) {
            e.effect = bit;
            break;
        }
    }
    if (e.effect == 0) {
        return E_INVALIDARG;
    }
    if (opacity == 0) {
        return 0;
    }
    e.kr = static_cast<int32_t>(fx->effectColor & 0xFF);
    e.kg = static_cast<int32_t>((fx->effectColor >> 8) & 0xFF);
    e.kb = static_cast<int32_t>((fx->effectColor >> 16) & 0xFF);
    // An angle outside the range leaves sine and cosine at zero, which removes the colour
    // differences and gives a grey image. At 90 degrees they are 256 and 0.
    if (e.effect == Surface::BltHue && fx->hueAngle >= -180 && fx->hueAngle <= 180) {
        double radians = fx->hueAngle * std::numbers::pi / 180.0;
        e.sinA = static_cast<int32_t>(std::sin(radians) * 256.0);
        e.cosA = static_cast<int32_t>(std::cos(radians) * 256.0);
    }
    if (e.effect == Surface::BltLuminanceTint) {
        int32_t l = 76 * e.kr + 150 * e.kg + 29 * e.kb;
        // dark lies between 1 and 254, since white gives 65025 >> 8 = 254, so neither division
        // below is by zero. Tint (200, 100, 50) gives 31650 >> 8 = 123, k1 = 532 and k2 = 496.
        e.dark = l > 255 ? l >> 8 : 1;
        e.k1 = 65536 / e.dark;
        e.k2 = 65536 / (255 - e.dark);
    }
    uint32_t key = (flags & Surface::BltColorKey) ? toRgb565(colorKey) : 0x10000u;
    for (int32_t r = 0; r < runCount; ++r, dst += dstStep, src += srcStep) {
        for (int32_t i = 0; i < runLength; ++i) {
            uint16_t s = src[i];
            // The key is compared with the source before the effect changes it, and a match leaves
            // the destination alone.
            if (s == key) {
                continue;
            }
            uint16_t v = applyEffect(e, s);
            if (strength != 255) {
                v = strength == 128 ? half565(s, v) : blend565(s, v, strength >> 3);
            }
            if (opacity != 255) {
                v = opacity == 128 ? half565(dst[i], v) : blend565(dst[i], v, opacity >> 3);
            }
            dst[i] = v;
        }
    }
    return 0;
}

GraphicsResult rasterMaskBlt(const RasterOps&, uint16_t* dst, const uint16_t* src, const uint16_t* mask,
                             int32_t runLength, int32_t runCount, ptrdiff_t dstStep, ptrdiff_t srcStep,
                             ptrdiff_t maskStep, uint32_t flags, const DrawFx* fx) {
    Blend blend;
    uint32_t opacity;
    GraphicsResult result = chooseBlend(flags & Surface::DrawOpacity, fx, &DrawFx::opacityOrTint, blend, opacity);
    if (result != 0) {
        return result < 0 ? result : 0;
    }
    // The mask advances by its own step, so its layout may differ from those of source and
    // destination.
    for (int32_t r = 0; r < runCount; ++r, dst += dstStep, src += srcStep, mask += maskStep) {
        switch (blend) {
        case Blend::Opaque:
            maskRun<Blend::Opaque>(dst, src, mask, runLength, opacity);
            break;
        case Blend::Half:
            maskRun<Blend::Half>(dst, src, mask, runLength, opacity);
            break;
        default:
            maskRun<Blend::Alpha>(dst, src, mask, runLength, opacity);
            break;
        }
    }
    return 0;
}
