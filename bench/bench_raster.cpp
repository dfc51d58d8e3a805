// Fills, copies and composites on a 240 x 320 RGB565 surface, against memset/memcpy (the limit)
// and pixman's fills, blits and OVER composites into r5g6b5.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/DisplaySurface.h"
#include "platform/graphics/Surface.h"

namespace {

// Times fills, copies, a translucent fill and masked blits on small 16-bit surfaces, each beside a
// yardstick that covers the same pixels. The surfaces are made on the display of one shared
// screen(), and the pixman benchmarks reach their pixels through bitsOf. main lists pairs of
// benchmark names as BenchRatio rows; runWithRatios runs everything first and then prints a line
// per row from what the reporter collected. The names in the rows must therefore match the
// registered ones, including an argument suffix such as "/255". Every timed round ends with
// ClobberMemory, so that the compiler cannot drop the writes.
struct BenchRatio {
    const char* label;
    const char* ours;
    const char* yardstick;
    double goal;  // the ratio aimed for
};

// A ratio above 1 means ours is faster: 10 us for the yardstick against 8 us for ours gives 1.25.
// The goal is only printed beside it; missing one does not change the exit code.
int runWithRatios(int argc, char** argv, const std::vector<BenchRatio>& ratios) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratio (yardstick time / our time; goal)\n");
    for (const BenchRatio& r : ratios) {
        std::printf("goal %.2f  ", r.goal);
        reporter.printRatio(r.label, r.ours, r.yardstick);
    }
    benchmark::Shutdown();
    return 0;
}

// W must stay a multiple of 4: pixman strides are given as W / 2 32-bit words, and the 8-bit mask
// below uses rows of W bytes, which pixman needs as whole words.
constexpr int W = 240, H = 320;

struct Screen {
    Display display;
    DisplaySurface surface{display};
    Screen() { surface.createDib(0, W, H); }
};

// Made on first use and never freed, so the display outlives every surface built on it.
Screen& screen() {
    static Screen* s = new Screen;
    return *s;
}

// Fills the surface with a pattern that varies by pixel; different seeds give source and
// destination different contents.
std::unique_ptr<Surface> makeSurface(uint16_t seed) {
    auto s = std::make_unique<Surface>(screen().display);
    s->create(0x100, W, H);
    SurfaceLockInfo info;
    s->lock(&info);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // yPitch is in bytes and bits points to 16-bit pixels, hence the halving: a pitch of
            // 480 steps 240 pixels per row. The sum is cut to 16 bits and simply wraps.
            info.bits[x + y * (info.yPitch / 2)] = static_cast<uint16_t>(seed + x * 31 + y * 977);
        }
    }
    s->unlock();
    return s;
}

// A grey mask with every coverage level, a third of it clear and a third full.
std::unique_ptr<Surface> makeMask() {
    auto s = std::make_unique<Surface>(screen().display);
    s->create(0x100, W, H);
    SurfaceLockInfo info;
    s->lock(&info);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Columns 0 to 79 are clear, 80 to 159 vary and 160 to 239 are full. At x = 100, y = 5
            // the value is 705 & 0xFF = 193.
            int a = x < W / 3 ? 0 : x < 2 * W / 3 ? (x * 7 + y) & 0xFF : 255;
            info.bits[x + y * (info.yPitch / 2)] = grey565(static_cast<uint32_t>(a));
        }
    }
    s->unlock();
    return s;
}

// The formula of makeMask as one byte per pixel, so that pixman blends with the same coverage.
// Change the two together.
uint8_t maskA8(int x, int y) { return static_cast<uint8_t>(x < W / 3 ? 0 : x < 2 * W / 3 ? (x * 7 + y) & 0xFF : 255); }

// Returns the pixels as 32-bit words, the unit pixman works in. The pointer is used after the
// unlock, so the surface must stay alive and keep its pixels in place. Callers take the stride
// from W and not from yPitch, which requires rows of exactly W * 2 bytes.
uint32_t* bitsOf(Surface& s) {
    SurfaceLockInfo info;
    s.lock(&info);
    s.unlock();
    return reinterpret_cast<uint32_t*>(info.bits);
}

void OursFillWhole(benchmark::State& state) {
    auto s = makeSurface(1);
    for (auto _ : state) {
        s->fillRect(nullptr, 0x336699, 0, nullptr);
        benchmark::ClobberMemory();
    }
}
void MemsetWhole(benchmark::State& state) {
    std::vector<uint16_t> buffer(W * H);
    for (auto _ : state) {
        // The byte value does not match the colour of the other fills; what counts is the amount
        // written, 240 * 320 * 2 = 153600 bytes.
        std::memset(buffer.data(), 0x5A, buffer.size() * 2);
        benchmark::ClobberMemory();
    }
}
void PixmanFillWhole(benchmark::State& state) {
    auto s = makeSurface(1);
    uint32_t* bits = bitsOf(*s);
    for (auto _ : state) {
        // The stride of W / 2 = 120 words is one row of 240 16-bit pixels.
        pixman_fill(bits, W / 2, 16, 0, 0, W, H, 0x3366);
        benchmark::ClobberMemory();
    }
}

// A rectangle that starts on an odd pixel: the per-row path.
const SurfaceRect kInner{1, 1, W - 2, H - 1};

void OursFillRect(benchmark::State& state) {
    auto s = makeSurface(1);
    for (auto _ : state) {
        s->fillRect(&kInner, 0x336699, 0, nullptr);
        benchmark::ClobberMemory();
    }
}
// The same rectangle by memset, row by row: the limit for the per-row path.
void MemsetRect(benchmark::State& state) {
    std::vector<uint16_t> buffer(W * H);
    for (auto _ : state) {
        for (int y = kInner.top; y < kInner.bottom; ++y) {
            // The right and bottom edges are exclusive, so each row is 238 - 1 = 237 pixels, or
            // 474 bytes.
            std::memset(buffer.data() + y * W + kInner.left, 0x5A, size_t(kInner.right - kInner.left) * 2);
        }
        benchmark::ClobberMemory();
    }
}
void PixmanFillRect(benchmark::State& state) {
    auto s = makeSurface(1);
    uint32_t* bits = bitsOf(*s);
    for (auto _ : state) {
        // kInner as a position and size: 237 pixels wide and 318 rows high, starting at (1, 1).
        pixman_fill(bits, W / 2, 16, 1, 1, W - 3, H - 2, 0x3366);
        benchmark::ClobberMemory();
    }
}

void OursCopyWhole(benchmark::State& state) {
    auto dst = makeSurface(1), src = makeSurface(2);
    for (auto _ : state) {
        dst->blt(0, 0, src.get(), nullptr, 0, nullptr);
        benchmark::ClobberMemory();
    }
}
void MemcpyWhole(benchmark::State& state) {
    std::vector<uint16_t> a(W * H, 1), b(W * H, 2);
    for (auto _ : state) {
        std::memcpy(a.data(), b.data(), a.size() * 2);
        benchmark::ClobberMemory();
    }
}
void PixmanBltWhole(benchmark::State& state) {
    auto dst = makeSurface(1), src = makeSurface(2);
    uint32_t *d = bitsOf(*dst), *s = bitsOf(*src);
    for (auto _ : state) {
        // pixman_blt takes the source before the destination, the reverse of memcpy.
        pixman_blt(s, d, W / 2, W / 2, 16, 16, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
}

void OursCopyRect(benchmark::State& state) {
    auto dst = makeSurface(1), src = makeSurface(2);
    // 237 by 319 pixels, which placed at (1, 1) just reach the bottom row. The source starts on an
    // even pixel and the destination on an odd one, so their rows are aligned differently within
    // 32-bit words.
    SurfaceRect from{2, 0, W - 1, H - 1};
    for (auto _ : state) {
        dst->blt(1, 1, src.get(), &from, 0, nullptr);
        benchmark::ClobberMemory();
    }
}
// The same rows as OursCopyRect by memcpy: from x = 2 to x = 1, W - 3 pixels, H - 1 rows.
void MemcpyRect(benchmark::State& state) {
    std::vector<uint16_t> a(W * H, 1), b(W * H, 2);
    for (auto _ : state) {
        for (int y = 0; y < H - 1; ++y) {
            std::memcpy(a.data() + (y + 1) * W + 1, b.data() + y * W + 2, size_t(W - 3) * 2);
        }
        benchmark::ClobberMemory();
    }
}
void PixmanBltRect(benchmark::State& state) {
    auto dst = makeSurface(1), src = makeSurface(2);
    uint32_t *d = bitsOf(*dst), *s = bitsOf(*src);
    for (auto _ : state) {
        pixman_blt(s, d, W / 2, W / 2, 16, 16, 2, 0, 1, 1, W - 3, H - 1);
        benchmark::ClobberMemory();
    }
}

void OursTranslucentFill(benchmark::State& state) {
    auto s = makeSurface(1);
    DrawFx fx;
    fx.opacityOrTint = 100;
    for (auto _ : state) {
        s->fillRect(nullptr, 0x336699, Surface::DrawOpacity, &fx);
        benchmark::ClobberMemory();
    }
}
void PixmanTranslucentFill(benchmark::State& state) {
    auto s = makeSurface(1);
    // The image borrows the surface's pixels without owning them, so s must outlive it; the unref
    // at the end comes before s is destroyed.
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_r5g6b5, W, H, bitsOf(*s), W * 2);
    // 0x336699 at opacity 100/255, premultiplied, 16 bits a channel.
    uint16_t a = 100 * 257;
    // The lowest byte of 0x336699 is red, so red gets 0x99: 153 * 25700 / 255 = 15420. OVER
    // expects colours already multiplied by alpha.
    pixman_color_t colour{static_cast<uint16_t>(0x99 * a / 255), static_cast<uint16_t>(0x66 * a / 255),
                          static_cast<uint16_t>(0x33 * a / 255), a};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(solid);
    pixman_image_unref(dst);
}

void OursMaskBlit(benchmark::State& state) {
    auto dst = makeSurface(1), src = makeSurface(2), mask = makeMask();
    DrawFx fx;
    // The benchmark argument is the opacity applied on top of the mask: 255 for full, 100 for
    // partial.
    fx.opacityOrTint = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        dst->alphaBlt(0, 0, src.get(), nullptr, mask.get(), nullptr, Surface::DrawOpacity, &fx);
        benchmark::ClobberMemory();
    }
}
void PixmanMaskComposite(benchmark::State& state) {
    auto dstSurface = makeSurface(1), srcSurface = makeSurface(2);
    // Held as 32-bit words for the alignment pixman needs. At four mask bytes a word, 76800 pixels
    // take 19200 words.
    std::vector<uint32_t> maskBits(W * H / 4);
    uint8_t* m = reinterpret_cast<uint8_t*>(maskBits.data());
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            m[y * W + x] = maskA8(x, y);
        }
    }
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_r5g6b5, W, H, bitsOf(*dstSurface), W * 2);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_r5g6b5, W, H, bitsOf(*srcSurface), W * 2);
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, W, H, maskBits.data(), W);
    for (auto _ : state) {
        // No overall opacity is applied here, so this one result serves as the yardstick for both
        // opacities of OursMaskBlit.
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

}  // namespace

BENCHMARK(OursFillWhole);
BENCHMARK(MemsetWhole);
BENCHMARK(PixmanFillWhole);
BENCHMARK(OursFillRect);
BENCHMARK(MemsetRect);
BENCHMARK(PixmanFillRect);
BENCHMARK(OursCopyWhole);
BENCHMARK(MemcpyWhole);
BENCHMARK(PixmanBltWhole);
BENCHMARK(OursCopyRect);
BENCHMARK(MemcpyRect);
BENCHMARK(PixmanBltRect);
BENCHMARK(OursTranslucentFill);
BENCHMARK(PixmanTranslucentFill);
// Each Arg registers a separate run, named "OursMaskBlit/255" and "OursMaskBlit/100", as the ratio
// rows spell them.
BENCHMARK(OursMaskBlit)->Arg(255)->Arg(100);
BENCHMARK(PixmanMaskComposite);

int main(int argc, char** argv) {
    return runWithRatios(argc, argv,
                         {
                             {"whole fill vs memset", "OursFillWhole", "MemsetWhole", 0.8},
                             {"whole fill vs pixman_fill", "OursFillWhole", "PixmanFillWhole", 1.0},
                             {"rect fill (odd start) vs memset of its rows", "OursFillRect", "MemsetRect", 0.8},
                             {"rect fill (odd start) vs pixman_fill", "OursFillRect", "PixmanFillRect", 1.0},
                             {"whole copy vs memcpy", "OursCopyWhole", "MemcpyWhole", 0.8},
                             {"whole copy vs pixman_blt", "OursCopyWhole", "PixmanBltWhole", 1.0},
                             {"rect copy (odd start) vs memcpy of its rows", "OursCopyRect", "MemcpyRect", 0.8},
                             {"rect copy (odd start) vs pixman_blt", "OursCopyRect", "PixmanBltRect", 1.0},
                             {"translucent fill vs pixman OVER solid", "OursTranslucentFill", "PixmanTranslucentFill", 1.0},
                             {"mask blit 255 vs pixman OVER a8 mask", "OursMaskBlit/255", "PixmanMaskComposite", 1.0},
                             {"mask blit 100 vs pixman OVER a8 mask", "OursMaskBlit/100", "PixmanMaskComposite", 1.0},
                         });
}
