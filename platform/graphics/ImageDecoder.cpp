/*
 * Chooses a decoder from the leading bytes of the data, trying PNG, bitmap, JPEG and then GIF.
 * Each test checks the length first, so short data is never read past its end. It also supplies
 * the pixel limit that decoders apply.
 */
#include <png.h>

#include <cstdlib>
#include <cstring>

#include "platform/graphics/DisplayState.h"
#include "platform/graphics/ImageDecoders.h"

#ifndef TOLVANE_MAX_IMAGE_PIXELS
#define TOLVANE_MAX_IMAGE_PIXELS (4096ull * 4096ull)
#endif

uint64_t imagePixelCap() {
    // Worked out once, on the first call, so later changes to the environment have no effect.
    static const uint64_t cap = [] {
        uint64_t value = TOLVANE_MAX_IMAGE_PIXELS;
        if (const char* text = std::getenv("TOLVANE_MAX_IMAGE_PIXELS")) {
            char* end = nullptr;
            unsigned long long parsed = std::strtoull(text, &end, 10);
            // The whole text must be a number above zero; "5000x" or "0" leaves the build setting
            // in force.
            if (end != text && *end == 0 && parsed > 0) {
                value = parsed;
            }
        }
        return value;
    }();
    return cap;
}

GraphicsResult decodeJpegOrGif(Surface& surface, const uint8_t* data, size_t size, uint32_t loadFlags) {
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return decodeJpeg(surface, data, size, loadFlags);
    }
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
        return decodeGif(surface, data, size, loadFlags);
    }
    return SURFACE_E_BAD_IMAGE;
}

GraphicsResult DisplayState::decodeImage(Surface& surface, const uint8_t* data, size_t size, uint32_t loadFlags) const {
    if (data == nullptr || size == 0) {
        return E_INVALIDARG;
    }
    // png_sig_cmp returns 0 on a match.
    if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) {
        return decodePng(surface, data, size, loadFlags);
    }
    if (size >= 14 && data[0] == 'B' && data[1] == 'M') {
        return decodeBmp(surface, data, size, loadFlags);
    }
    return decodeJpegOrGif(surface, data, size, loadFlags);
}
