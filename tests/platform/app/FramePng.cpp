/*
 * Turns the window's 16-bit 5-6-5 pixels into 8-bit RGB and writes them through libpng one row at
 * a time, reusing a single row buffer.
 */
#include "FramePng.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool writeFramePng(const HeadlessWindow& window, const std::string& path) {
    int32_t width = window.screenWidth();
    int32_t height = window.screenHeight();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports a later error by jumping back to this setjmp, so each failure from here on
    // ends in the same clean-up and returns false.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint16_t p = window.pixel(x, y);
            // The low bits stay zero, so white, 0xFFFF, comes out as 248, 252, 248 and not as 255
            // three times.
            row[static_cast<size_t>(x) * 3] = static_cast<png_byte>((p >> 8) & 0xF8);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>((p >> 3) & 0xFC);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>((p << 3) & 0xF8);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may only show up here.
    return std::fclose(file) == 0;
}
