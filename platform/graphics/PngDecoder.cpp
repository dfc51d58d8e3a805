// libpng reports errors by a long jump back to the set jump point. Everything between the two is
// plain C-style code: no object on those frames has a destructor the jump could skip.
#include <png.h>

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

// One row of R, G, B, A bytes into 565 pixels, or the grey of A for the mask. Read as a
// little-endian word a pixel is 0xAABBGGRR, a colour value with alpha on top.
void convertRgbaRow(const uint8_t* in, uint16_t* out, uint32_t width, ptrdiff_t xStep, bool mask) {
    for (uint32_t x = 0; x < width; ++x) {
        uint32_t px;
        std::memcpy(&px, in + 4 * size_t{x}, 4);
        out[x * xStep] = mask ? grey565(px >> 24) : toRgb565(px);
    }
}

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
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 4) {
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
    ctx->row = static_cast<uint8_t*>(std::malloc(size_t{width} * 4));
    if (ctx->row == nullptr) {
        surface->unlock();
        return E_OUTOFMEMORY;
    }
    bool mask = (loadFlags & Surface::FlagAlphaMask) != 0;
    ptrdiff_t xStep = lock.xPitch / 2, yStep = lock.yPitch / 2;
    uint16_t* rowStart = lock.bits;
    for (png_uint_32 y = 0; y < height; ++y, rowStart += yStep) {
        png_read_row(png, ctx->row, nullptr);
        convertRgbaRow(ctx->row, rowStart, width, xStep, mask);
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
