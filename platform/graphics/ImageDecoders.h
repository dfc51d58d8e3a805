#pragma once
// The decoders behind DisplayState::decodeImage: PNG through libpng, Windows bitmaps through our
// own reader, JPEG through libjpeg-turbo and GIF (first frame) through giflib. Each fills the
// surface with RGB565 pixels (created cleared) and never reads outside the data it is given.
#include <cstddef>
#include <cstdint>

#include "platform/graphics/GraphicsResult.h"

class Surface;

// Largest number of pixels an image may have before anything is allocated for it: the build
// setting TOLVANE_MAX_IMAGE_PIXELS (default 4096 x 4096), or the environment variable of the
// same name when it holds a positive number.
uint64_t imagePixelCap();

GraphicsResult decodePng(Surface& surface, const uint8_t* data, size_t size, uint32_t loadFlags);
GraphicsResult decodeBmp(Surface& surface, const uint8_t* data, size_t size, uint32_t loadFlags);
GraphicsResult decodeJpeg(Surface& surface, const uint8_t* data, size_t size, uint32_t loadFlags);
GraphicsResult decodeGif(Surface& surface, const uint8_t* data, size_t size, uint32_t loadFlags);
// Images that are neither PNG nor a bitmap: JPEG or GIF by signature, anything else refused.
GraphicsResult decodeJpegOrGif(Surface& surface, const uint8_t* data, size_t size, uint32_t loadFlags);
