// libpng reports errors by a long jump back to the set jump point. Everything between the two is
// plain C-style code: no object on those frames has a destructor the jump could skip.
#include <png.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/Color.h"
#include "platform/graphics/ImageDecoders.h"
#include "platform/graphics/Surface.h"

namespace {

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

// Chunks larger than this are refused before libpng allocates them.
constexpr png_alloc_size_t MaxChunkBytes = 8u * 1024u * 1024u;

struct MemoryReadStream {
    const uint8_t* data;
    size_t size;
    size_t position;
};

struct PngReadContext {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    uint8_t* row = nullptr;

    void release() {
        if (png != nullptr) {
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, endInfo != nullptr ? &endInfo : nullptr);
        }
        std::free(row);
        png = nullptr;
        info = nullptr;
        endInfo = nullptr;
        row = nullptr;
    }
};

void pngReadFromMemory(png_structp png, png_bytep buffer, png_size_t count) {
    MemoryReadStream* stream = static_cast<MemoryReadStream*>(png_get_io_ptr(png));
    if (count == 0) {
        return;
    }
    if (buffer == nullptr || count > stream->size - stream->position) {
        png_error(png, "Read Error");
    }
    std::memcpy(buffer, stream->data + stream->position, count);
    stream->position += count;
}

// libpng's own handlers print to stderr; these stay silent and jump back the same way.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// Packs one row into contiguous 565 pixels, or into the grey of alpha for the mask. Rows with an
// alpha channel hold R, G, B, A bytes, rows without one R, G, B (their mask is opaque white).
// Where the processor has byte shuffles, eight pixels go at a time; the plain loops finish the
// row and serve processors without them.
void packRowPlain(const uint8_t* in, uint16_t* out, uint32_t begin, uint32_t width, bool alpha, bool mask) {
    if (alpha && mask) {
        for (uint32_t x = begin; x < width; ++x) {
            out[x] = grey565(in[4 * size_t{x} + 3]);
        }
    } else if (alpha) {
        for (uint32_t x = begin; x < width; ++x) {
            const uint8_t* p = in + 4 * size_t{x};
            out[x] = rgb565(p[0], p[1], p[2]);
        }
    } else if (mask) {
        std::fill(out + begin, out + width, grey565(0xFF));
    } else {
        for (uint32_t x = begin; x < width; ++x) {
            const uint8_t* p = in + 3 * size_t{x};
            out[x] = rgb565(p[0], p[1], p[2]);
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define TOLVANE_SHUFFLE_TARGET __attribute__((target("ssse3")))

// Which bytes of the two loads covering eight pixels make each pixel's red (the high byte of a
// 16-bit lane), green (its low byte) and blue (the low byte of a lane of its own); -1 gives 0.
// For the mask all three are the alpha byte.
struct PixelShuffle {
    int8_t bytes[4][16];  // red and green from the first load, then from the second; blue likewise
    size_t secondLoad;    // where the second load starts, in bytes from the first
};

constexpr PixelShuffle RgbShuffle = {{{1, 0, 4, 3, 7, 6, 10, 9, 13, 12, -1, 15, -1, -1, -1, -1},
                                      {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 8, -1, 11, 10, 14, 13},
                                      {2, -1, 5, -1, 8, -1, 11, -1, 14, -1, -1, -1, -1, -1, -1, -1},
                                      {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 9, -1, 12, -1, 15, -1}},
                                     8};
constexpr PixelShuffle RgbaShuffle = {{{1, 0, 5, 4, 9, 8, 13, 12, -1, -1, -1, -1, -1, -1, -1, -1},
                                       {-1, -1, -1, -1, -1, -1, -1, -1, 1, 0, 5, 4, 9, 8, 13, 12},
                                       {2, -1, 6, -1, 10, -1, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                                       {-1, -1, -1, -1, -1, -1, -1, -1, 2, -1, 6, -1, 10, -1, 14, -1}},
                                      16};
constexpr PixelShuffle AlphaShuffle = {{{3, 3, 7, 7, 11, 11, 15, 15, -1, -1, -1, -1, -1, -1, -1, -1},
                                        {-1, -1, -1, -1, -1, -1, -1, -1, 3, 3, 7, 7, 11, 11, 15, 15},
                                        {3, -1, 7, -1, 11, -1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                                        {-1, -1, -1, -1, -1, -1, -1, -1, 3, -1, 7, -1, 11, -1, 15, -1}},
                                       16};

TOLVANE_SHUFFLE_TARGET __m128i shuffleMask(const int8_t (&bytes)[16]) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

TOLVANE_SHUFFLE_TARGET void packRowShuffled(const uint8_t* in, uint16_t* out, uint32_t width, bool alpha, bool mask) {
    if (!alpha && mask) {
        packRowPlain(in, out, 0, width, alpha, mask);
        return;
    }
    const PixelShuffle& shuffle = !alpha ? RgbShuffle : mask ? AlphaShuffle : RgbaShuffle;
    const size_t pixelBytes = alpha ? 4 : 3;
    const __m128i redGreenFirst = shuffleMask(shuffle.bytes[0]), redGreenSecond = shuffleMask(shuffle.bytes[1]);
    const __m128i blueFirst = shuffleMask(shuffle.bytes[2]), blueSecond = shuffleMask(shuffle.bytes[3]);
    const __m128i redBits = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i greenBits = _mm_set1_epi16(0x00FC);
    uint32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const uint8_t* p = in + pixelBytes * x;
        __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + shuffle.secondLoad));
        __m128i redGreen =
            _mm_or_si128(_mm_shuffle_epi8(first, redGreenFirst), _mm_shuffle_epi8(second, redGreenSecond));
        __m128i blue = _mm_or_si128(_mm_shuffle_epi8(first, blueFirst), _mm_shuffle_epi8(second, blueSecond));
        __m128i packed = _mm_or_si128(_mm_and_si128(redGreen, redBits),
                                      _mm_slli_epi16(_mm_and_si128(redGreen, greenBits), 3));
        packed = _mm_or_si128(packed, _mm_srli_epi16(blue, 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), packed);
    }
    packRowPlain(in, out, x, width, alpha, mask);
}

void packRow(const uint8_t* in, uint16_t* out, uint32_t width, bool alpha, bool mask) {
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) {
        packRowShuffled(in, out, width, alpha, mask);
    } else {
        packRowPlain(in, out, 0, width, alpha, mask);
    }
}
#else
void packRow(const uint8_t* in, uint16_t* out, uint32_t width, bool alpha, bool mask) {
    packRowPlain(in, out, 0, width, alpha, mask);
}
#endif

GraphicsResult pngReadImage(PngReadContext* ctx, MemoryReadStream* stream, Surface* surface, uint32_t loadFlags) {
    png_structp png = ctx->png;
    png_infop info = ctx->info;
    uint64_t cap = imagePixelCap();
    uint32_t maxSide = static_cast<uint32_t>(std::min<uint64_t>(cap, Surface::MaxDimension));
    png_set_user_limits(png, maxSide, maxSide);
    png_set_chunk_malloc_max(png, MaxChunkBytes);
    png_set_read_fn(png, stream, pngReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || interlace != PNG_INTERLACE_NONE || uint64_t{width} * height > cap) {
        return SURFACE_E_BAD_IMAGE;
    }
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE && depth <= 8) {
        png_set_expand(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_expand(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // Without an alpha channel the rows stay R, G, B: a filler byte would cost libpng a pass over
    // every row only for the byte to be dropped again here.
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (alpha) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * (alpha ? 4 : 3)) {
        return SURFACE_E_BAD_IMAGE;
    }
    GraphicsResult result = surface->create(loadFlags | Surface::FlagClear, static_cast<int32_t>(width),
                                            static_cast<int32_t>(height));
    if (result < 0) {
        return result;
    }
    SurfaceLockInfo lock;
    result = surface->lock(&lock);
    if (result < 0) {
        return result;
    }
    // The row as libpng gives it, then (for a layout whose pixels are not side by side) the row
    // packed before it is spread over the surface.
    ctx->row = static_cast<uint8_t*>(std::malloc(size_t{width} * 6));
    if (ctx->row == nullptr) {
        surface->unlock();
        return E_OUTOFMEMORY;
    }
    bool mask = (loadFlags & Surface::FlagAlphaMask) != 0;
    ptrdiff_t xStep = lock.xPitch / 2, yStep = lock.yPitch / 2;
    uint16_t* rowStart = lock.bits;
    uint16_t* packed = reinterpret_cast<uint16_t*>(ctx->row + size_t{width} * 4);
    for (png_uint_32 y = 0; y < height; ++y, rowStart += yStep) {
        png_read_row(png, ctx->row, nullptr);
        if (xStep == 1) {
            packRow(ctx->row, rowStart, width, alpha, mask);
        } else {
            packRow(ctx->row, packed, width, alpha, mask);
            for (png_uint_32 x = 0; x < width; ++x) {
                rowStart[x * xStep] = packed[x];
            }
        }
    }
    return surface->unlock();
}

GraphicsResult pngDecodeGuarded(PngReadContext* ctx, MemoryReadStream* stream, Surface* surface, uint32_t loadFlags) {
    if (setjmp(png_jmpbuf(ctx->png)) != 0) {
        if (surface->isLocked()) {
            surface->unlock();
        }
        return SURFACE_E_BAD_IMAGE;
    }
    return pngReadImage(ctx, stream, surface, loadFlags);
}

}  // namespace

GraphicsResult decodePng(Surface& surface, const uint8_t* data, size_t size, uint32_t loadFlags) {
    MemoryReadStream stream{data, size, 0};
    PngReadContext ctx;
    ctx.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (ctx.png != nullptr) {
        ctx.info = png_create_info_struct(ctx.png);
        ctx.endInfo = png_create_info_struct(ctx.png);
    }
    if (ctx.png == nullptr || ctx.info == nullptr || ctx.endInfo == nullptr) {
        ctx.release();
        return E_OUTOFMEMORY;
    }
    GraphicsResult result = pngDecodeGuarded(&ctx, &stream, &surface, loadFlags);
    ctx.release();
    return result;
}
