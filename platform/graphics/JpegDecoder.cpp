// JPEG through libjpeg-turbo, which reports errors by a long jump: the frames between the jump
// point and the library hold nothing with a destructor.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <bit>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "platform/graphics/Color.h"
#include "platform/graphics/ImageDecoders.h"
#include "platform/graphics/Surface.h"

namespace {

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

// libjpeg's working memory for one image; progressive images keep their coefficients in it.
constexpr long MaxDecoderMemory = 256L * 1024L * 1024L;

struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void jpegError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1); }
void jpegMessage(j_common_ptr, int) {}
void jpegOutput(j_common_ptr) {}

struct JpegReadContext {
    jpeg_decompress_struct cinfo;
    JpegErrorManager error;
    uint8_t* row;
};

GraphicsResult jpegReadImage(JpegReadContext* ctx, const uint8_t* data, size_t size, Surface* surface,
                             uint32_t loadFlags) {
    jpeg_decompress_struct* cinfo = &ctx->cinfo;
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = MaxDecoderMemory;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
        return SURFACE_E_BAD_IMAGE;
    }
    uint64_t width = cinfo->image_width, height = cinfo->image_height;
    if (width < 1 || height < 1 || width > Surface::MaxDimension || height > Surface::MaxDimension ||
        width * height > imagePixelCap()) {
        return SURFACE_E_BAD_IMAGE;
    }
    // Four bytes a pixel is the library's fastest output; 565 is packed here by dropping the low
    // bits, as every other decoder does.
    cinfo->out_color_space = JCS_EXT_RGBX;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != width || cinfo->output_height != height || cinfo->output_components != 4) {
        return SURFACE_E_BAD_IMAGE;
    }
    GraphicsResult result =
        surface->create(loadFlags | Surface::FlagClear, static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (result < 0) {
        return result;
    }
    SurfaceLockInfo lock;
    result = surface->lock(&lock);
    if (result < 0) {
        return result;
    }
    ctx->row = static_cast<uint8_t*>(std::malloc(width * 4));
    if (ctx->row == nullptr) {
        surface->unlock();
        return E_OUTOFMEMORY;
    }
    ptrdiff_t xStep = lock.xPitch / 2, yStep = lock.yPitch / 2;
    uint16_t* rowStart = lock.bits;
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW target = ctx->row;
        if (jpeg_read_scanlines(cinfo, &target, 1) != 1) {
            break;
        }
        // RGBX bytes read as a little-endian word are a colour value (red in the low byte).
        for (uint64_t x = 0; x < width; ++x) {
            uint32_t px;
            std::memcpy(&px, ctx->row + 4 * x, 4);
            rowStart[static_cast<ptrdiff_t>(x) * xStep] = toRgb565(px);
        }
        rowStart += yStep;
    }
    jpeg_finish_decompress(cinfo);
    return surface->unlock();
}

GraphicsResult jpegDecodeGuarded(JpegReadContext* ctx, const uint8_t* data, size_t size, Surface* surface,
                                 uint32_t loadFlags) {
    if (setjmp(ctx->error.jump) != 0) {
        if (surface->isLocked()) {
            surface->unlock();
        }
        return SURFACE_E_BAD_IMAGE;
    }
    return jpegReadImage(ctx, data, size, surface, loadFlags);
}

}  // namespace

GraphicsResult decodeJpeg(Surface& surface, const uint8_t* data, size_t size, uint32_t loadFlags) {
    JpegReadContext* ctx = static_cast<JpegReadContext*>(std::calloc(1, sizeof(JpegReadContext)));
    if (ctx == nullptr) {
        return E_OUTOFMEMORY;
    }
    ctx->cinfo.err = jpeg_std_error(&ctx->error.base);
    ctx->error.base.error_exit = jpegError;
    ctx->error.base.emit_message = jpegMessage;
    ctx->error.base.output_message = jpegOutput;
    GraphicsResult result = jpegDecodeGuarded(ctx, data, size, &surface, loadFlags);
    jpeg_destroy_decompress(&ctx->cinfo);
    std::free(ctx->row);
    std::free(ctx);
    return result;
}
