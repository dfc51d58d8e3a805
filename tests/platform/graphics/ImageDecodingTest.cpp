/*
 * Feeds small PNG, BMP, JPEG and GIF files, built in memory, to Surface::loadFromMemory and checks
 * the pixels, result codes and lock state that come back. Spec structs and sample arrays describe
 * a picture; the builders turn them into file bytes through libpng, libjpeg and giflib, or byte by
 * byte for BMP. Expected colours are computed from the same samples and compared after reduction
 * to 565, except for JPEG, where compression loses data and libjpeg's own decode is the reference.
 * Broken inputs are mostly valid files that are then cut or patched, and a patched PNG header
 * needs its checksum redone so that the edited value itself is what gets judged.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "platform/graphics/Color.h"
#include "platform/graphics/ImageDecoders.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"
#include "tests/support/FuzzSeeds.h"

namespace {

using Bytes = std::vector<uint8_t>;

// libpng calls this many times for one file, so it has to append. The io pointer is the output
// vector that makePng registers with png_set_write_fn.
void pngWrite(png_structp png, png_bytep data, png_size_t n) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Must exist although there is nothing to flush: given a null flush callback, libpng falls back to
// its stdio one, which would treat the vector as a FILE.
void pngFlush(png_structp) {}

// Describes one PNG for makePng. Nothing checks the fields against each other: rows must hold at
// least height entries, each long enough for width pixels at the given depth and colour type,
// since libpng reads that much through the row pointers.
struct PngSpec {
    int width = 3, height = 2, colorType = PNG_COLOR_TYPE_RGB, depth = 8;
    bool interlaced = false;
    std::vector<Bytes> rows;             // packed rows as libpng expects them
    std::vector<png_color> palette;      // colour type 3
    std::vector<png_byte> paletteAlpha;  // tRNS for colour type 3
    bool transparentColor = false;       // tRNS for grey and RGB
    png_color_16 transparent{};
    int filters = 0;                     // PNG_FILTER_* to choose from; 0 leaves libpng's choice
};

// Encodes the spec with libpng into a byte vector. The order of calls matters: the header comes
// first, then palette and transparency, and all of them before png_write_info, which emits the
// chunks that precede the pixel data. The spec has to be one libpng accepts, as no error handling
// is set up around the calls.
Bytes makePng(const PngSpec& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Zero must skip the call, because libpng reads a filter value of 0 as "no filtering" rather
    // than as its default choice.
    if (spec.filters != 0) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, spec.filters);
    }
    if (!spec.palette.empty()) {
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    }
    // Palette alpha takes precedence over the single transparent colour. The palette form is a
    // list of alphas indexed like the palette, the other form is one exact sample value to be
    // treated as clear.
    if (!spec.paletteAlpha.empty()) {
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    } else if (spec.transparentColor) {
        png_set_tRNS(png, info, nullptr, 0, &spec.transparent);
    }
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    // The pointers borrow the spec's own rows, which outlive the call. The cast only satisfies
    // libpng's non-const parameter.
    for (const Bytes& row : spec.rows) {
        rows.push_back(const_cast<png_bytep>(row.data()));
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Packs samples of `depth` bits, most significant first.
Bytes packSamples(const std::vector<int>& samples, int depth) {
    Bytes row;
    // PNG stores 16-bit samples high byte first, so 0x1234 becomes 0x12, 0x34.
    if (depth == 16) {
        for (int s : samples) {
            row.push_back(static_cast<uint8_t>(s >> 8));
            row.push_back(static_cast<uint8_t>(s));
        }
        return row;
    }
    int bit = 0;
    for (int s : samples) {
        // A fresh zero byte starts whenever the previous one is full. The bits left over at the
        // end of a row therefore stay 0, and the next row begins on a byte boundary as PNG
        // requires.
        if (bit == 0) {
            row.push_back(0);
        }
        // Each sample is shifted to just below the bits already used. At depth 2 the samples 1, 2,
        // 3 give 0x40, 0x20 and 0x0C, so the byte is 0x6C. Samples must fit in the depth, or they
        // would spill into their neighbours. At depth 8 the shift is 0 and each sample gets its
        // own byte.
        row.back() |= static_cast<uint8_t>(s << (8 - depth - bit));
        bit = (bit + depth) % 8;
    }
    return row;
}

// Expected pixel in 8-bit terms, each channel 0 to 255, with alpha 255 for opaque. The tests pass
// the colours to rgb565 and the alpha to grey565 before comparing.
struct Rgba {
    int r, g, b, a;
};

// Lays out a BMP by hand: 14-byte file header, information header of headerSize bytes, colour
// table, then the pixels exactly as given. Callers supply the bottom-up rows, their padding to 4
// bytes or the run-length codes themselves. Size and content are not checked against the
// dimensions, which lets tests ask for files with missing rows or unsupported depths.
Bytes makeBmp(int width, int height, int bits, uint32_t compression, const std::vector<uint32_t>& palette,
              const Bytes& pixels, uint32_t headerSize = 40) {
    Bytes out(14 + headerSize, 0);
    // BMP fields are little-endian, so the low byte goes first. It writes only into bytes that
    // already exist, which is why the vector starts out at full header size.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out[at + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(14, headerSize);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    out[26] = 1;
    // One byte is enough for the 16-bit depth field, because the depths used are at most 32 and
    // the high byte is already 0.
    out[28] = static_cast<uint8_t>(bits);
    put32(30, compression);
    put32(46, static_cast<uint32_t>(palette.size()));
    for (uint32_t c : palette) {  // 0x00RRGGBB -> blue, green, red, 0
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c >> 16));
        out.push_back(0);
    }
    // The pixel offset can be known only once the colour table is in place: 54 with a 40-byte
    // header and no palette, 62 with two colours. The total file size likewise waits until the
    // pixels are appended.
    put32(10, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), pixels.begin(), pixels.end());
    put32(2, static_cast<uint32_t>(out.size()));
    return out;
}

// Encodes interleaved 8-bit samples, width * components bytes a row with no padding, as RGB for
// three components and greyscale otherwise. libjpeg's standard error manager ends the process on a
// fatal error, so arguments must be valid.
Bytes makeJpeg(int width, int height, int components, const Bytes& samples, int quality = 95) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // A null buffer of size 0 tells libjpeg to allocate and grow the memory itself. The final
    // pointer and size are set by jpeg_finish_compress, and the caller then owns the buffer, hence
    // the copy and free at the end.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on the input colour space, so that has to be set before this call, and
    // the quality after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // next_scanline is advanced by the library as rows are accepted, so it serves both as loop
    // counter and as the index of the row to pass.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + cinfo.next_scanline * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

// libjpeg's own decode to 8-bit RGB, for comparison.
Bytes plainJpegDecode(const Bytes& data, int& width, int& height) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), data.size());
    jpeg_read_header(&cinfo, TRUE);
    // Must sit between reading the header, which picks a default output space, and starting the
    // decompressor, which fixes it. Forcing RGB makes greyscale files come out as three equal
    // bytes, so callers can use one 3-byte stride for both kinds.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    Bytes out(static_cast<size_t>(width) * height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.data() + cinfo.output_scanline * width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// giflib's output callback; UserData is the vector given to EGifOpen. It has to return the number
// of bytes taken, since giflib treats any other count as a write error.
int gifWrite(GifFileType* gif, const GifByteType* data, int n) {
    Bytes* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

// Describes a GIF with one frame placed at (left, top) on a screen that may be larger. A negative
// transparent index means no graphics control block is written. The number of colours must be a
// power of two, or giflib refuses to make the colour map.
struct GifSpec {
    int screenWidth = 5, screenHeight = 3;
    int left = 0, top = 0, width = 5, height = 3;
    bool interlaced = false;
    int transparent = -1;
    std::vector<GifColorType> colors;
    Bytes indices;  // width x height, in display order
};

// Writes the GIF in stream order with giflib: version, screen and global colour map, optional
// graphics control block, then the frame. The version is chosen before the screen descriptor
// because that call writes the file signature.
Bytes makeGif(const GifSpec& spec) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(spec.colors.size()), spec.colors.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, spec.screenWidth, spec.screenHeight, 8, 0, map);
    // The graphics control block applies to the image that follows it, so it has to be written
    // before the image descriptor.
    if (spec.transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = spec.transparent;
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
    }
    EGifPutImageDesc(gif, spec.left, spec.top, spec.width, spec.height, spec.interlaced, nullptr);
    auto rowAt = [&](int y) { return const_cast<GifPixelType*>(spec.indices.data() + y * spec.width); };
    // giflib records the interlace flag but does not reorder rows, so they are sent in pass order
    // here. For a height of 10 that is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    if (spec.interlaced) {
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = start[pass]; y < spec.height; y += step[pass]) {
                EGifPutLine(gif, rowAt(y), spec.width);
            }
        }
    } else {
        for (int y = 0; y < spec.height; ++y) {
            EGifPutLine(gif, rowAt(y), spec.width);
        }
    }
    // Closing writes the trailer and frees the giflib handle. The colour map is released
    // separately because giflib made its own copy of it.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// Recomputes the checksum of the PNG chunk whose length field is at chunkStart. The CRC covers the
// four type bytes and the data but not the length. For the header chunk at 8 the length is 13, so
// 17 bytes from offset 12 are summed and the result goes to offset 29, high byte first. Without
// this, an edited header would be rejected for its checksum instead of its content.
void fixChunkCrc(Bytes& png, size_t chunkStart) {
    uint32_t length = (png[chunkStart] << 24) | (png[chunkStart + 1] << 16) | (png[chunkStart + 2] << 8) | png[chunkStart + 3];
    uLong crc = crc32(0, png.data() + chunkStart + 4, length + 4);
    size_t at = chunkStart + 8 + length;
    for (int i = 0; i < 4; ++i) {
        png[at + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    }
}

}  // namespace

// Adds the decoding entry point to the open display. A load with flags 0x102 asks for the alpha as
// a grey image, while the default of 0x100 gives the colours.
class ImageDecoding : public OpenDisplay {
protected:
    GraphicsResult load(Surface& s, const Bytes& data, uint32_t flags = 0x100) {
        // Done before decoding, so the bytes have been handed over whatever the decoder then makes
        // of them, valid or broken.
        testsupport::saveFuzzSeed("image", data.data(), data.size());
        return s.loadFromMemory(flags, data.data(), data.size());
    }
};

// Walks the colour types and depths PNG allows, with and without tRNS where permitted, on a 3 x 2
// image. Each file is loaded twice, once for colour and once for its mask, and both are compared
// with values derived from the samples.
TEST_F(ImageDecoding, PngOfEveryColourTypeDepthAndTransparency) {
    struct Type {
        int colorType;
        std::vector<int> depths;
    };
    const Type types[] = {{PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}},
                          {PNG_COLOR_TYPE_RGB, {8, 16}},
                          {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
                          {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
                          {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}}};
    for (const Type& type : types) {
        for (int depth : type.depths) {
            // The two types with an alpha channel may not carry a tRNS chunk, so they run just
            // once.
            bool canHaveTrns = type.colorType == PNG_COLOR_TYPE_GRAY || type.colorType == PNG_COLOR_TYPE_RGB ||
                               type.colorType == PNG_COLOR_TYPE_PALETTE;
            for (int trns = 0; trns < (canHaveTrns ? 2 : 1); ++trns) {
                PngSpec spec;
                spec.colorType = type.colorType;
                spec.depth = depth;
                int maxSample = (1 << depth) - 1;
                std::vector<Rgba> expected;
                int channels = type.colorType == PNG_COLOR_TYPE_GRAY         ? 1
                               : type.colorType == PNG_COLOR_TYPE_RGB        ? 3
                               : type.colorType == PNG_COLOR_TYPE_PALETTE    ? 1
                               : type.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                             : 4;
                if (type.colorType == PNG_COLOR_TYPE_PALETTE) {
                    // Fills all 2^depth entries so that any index is valid. The colour and alpha
                    // formulas wrap at a byte for larger i, which is harmless because the expected
                    // values are read back from the stored entries.
                    for (int i = 0; i <= maxSample; ++i) {
                        spec.palette.push_back(png_color{static_cast<png_byte>(40 * i + 10), static_cast<png_byte>(200 - 30 * i),
                                                         static_cast<png_byte>(i * 7)});
                        if (trns) {
                            spec.paletteAlpha.push_back(static_cast<png_byte>(i == 0 ? 0 : 255 - 50 * i));
                        }
                    }
                }
                int n = 0;
                for (int y = 0; y < spec.height; ++y) {
                    std::vector<int> samples;
                    for (int x = 0; x < spec.width; ++x, ++n) {
                        std::vector<int> px;
                        for (int c = 0; c < channels; ++c) {
                            // Spreads values over the range of the depth and varies them by pixel
                            // and channel. At depth 4, pixel 1 of a grey image gets (37 + 5) % 16
                            // = 10.
                            px.push_back((n * 37 + c * 101 + 5) % (maxSample + 1));
                        }
                        // Guarantees at least one pixel that hits the transparent colour, or
                        // palette entry 0 with its alpha of 0, at every depth.
                        if (n == 0) {
                            px.assign(channels, 0);  // the transparent colour, below
                        }
                        samples.insert(samples.end(), px.begin(), px.end());
                        // 16-bit samples keep their high byte; smaller ones are stretched to 0 to
                        // 255. The division is exact since 255 is a multiple of 1, 3, 15 and 255:
                        // at depth 2 the samples give 0, 85, 170, 255.
                        auto to8 = [&](int v) { return depth == 16 ? v >> 8 : v * 255 / maxSample; };
                        Rgba e{};
                        switch (type.colorType) {
                        case PNG_COLOR_TYPE_GRAY:
                            // Clearness is decided by the raw sample and not by the pixel number,
                            // because other pixels can be 0 too: at depth 1, pixel 1 is 42 % 2 = 0
                            // and must also be clear.
                            e = {to8(px[0]), to8(px[0]), to8(px[0]), trns && px[0] == 0 ? 0 : 255};
                            break;
                        case PNG_COLOR_TYPE_RGB:
                            e = {to8(px[0]), to8(px[1]), to8(px[2]), trns && px[0] == 0 && px[1] == 0 && px[2] == 0 ? 0 : 255};
                            break;
                        case PNG_COLOR_TYPE_PALETTE: {
                            const png_color& p = spec.palette[px[0]];
                            e = {p.red, p.green, p.blue, trns ? spec.paletteAlpha[px[0]] : 255};
                            break;
                        }
                        case PNG_COLOR_TYPE_GRAY_ALPHA:
                            e = {to8(px[0]), to8(px[0]), to8(px[0]), to8(px[1])};
                            break;
                        default:
                            e = {to8(px[0]), to8(px[1]), to8(px[2]), to8(px[3])};
                            break;
                        }
                        expected.push_back(e);
                    }
                    spec.rows.push_back(packSamples(samples, depth));
                }
                // The spec's transparent colour is zero-initialised, so switching it on is enough
                // to match pixel 0.
                if (trns && type.colorType != PNG_COLOR_TYPE_PALETTE) {
                    spec.transparentColor = true;  // all samples 0
                }
                Bytes png = makePng(spec);
                Surface colour(display), mask(display);
                ASSERT_EQ(load(colour, png), 0) << type.colorType << "/" << depth << "/" << trns;
                ASSERT_EQ(load(mask, png, 0x102), 0);
                ASSERT_EQ(colour.width(), 3);
                ASSERT_EQ(colour.height(), 2);
                for (int i = 0; i < 6; ++i) {
                    const Rgba& e = expected[i];
                    EXPECT_EQ(colour.pixel(i % 3, i / 3), rgb565(e.r, e.g, e.b))
                        << "type " << type.colorType << " depth " << depth << " tRNS " << trns << " pixel " << i;
                    EXPECT_EQ(mask.pixel(i % 3, i / 3), grey565(e.a))
                        << "type " << type.colorType << " depth " << depth << " tRNS " << trns << " pixel " << i;
                }
            }
        }
    }
}

// Rows of every width class (shorter than, equal to and past a multiple of a vector) through each
// filter, in each screen layout: every pixel and its mask against the samples written.
TEST_F(ImageDecoding, PngRowsOfEachFilterWidthAndLayoutConvertPixelForPixel) {
    struct Format {
        const char* name;
        int colorType, depth;
        bool transparentColor;
    };
    const Format formats[] = {{"RGB", PNG_COLOR_TYPE_RGB, 8, false},      {"RGB16", PNG_COLOR_TYPE_RGB, 16, false},
                              {"RGB+tRNS", PNG_COLOR_TYPE_RGB, 8, true},  {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
                              {"RGBA16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false}, {"grey", PNG_COLOR_TYPE_GRAY, 8, false},
                              {"palette", PNG_COLOR_TYPE_PALETTE, 8, false}};
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH,
                           PNG_ALL_FILTERS};
    const uint32_t layouts[] = {1, 2, 4, 8};
    const int height = 3;
    for (uint32_t layout : layouts) {
        // A display of its own for each layout leaves the fixture's alone, and the surfaces below
        // are built on it so that they take that layout. pixel(x, y) is expected to give the same
        // picture in all four.
        Display layoutDisplay;
        DisplaySurface layoutScreen(layoutDisplay);
        ASSERT_EQ(layoutScreen.setOrientation(layout), 0);
        ASSERT_EQ(layoutScreen.createDib(0, 16, 16), 0);
        for (const Format& format : formats) {
            for (int width : {1, 2, 5, 7, 8, 15, 16, 17, 31, 33, 67}) {
                for (int filter : filters) {
                    int channels = format.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                                   : format.colorType == PNG_COLOR_TYPE_RGB     ? 3
                                                                                : 1;
                    int bytesPerSample = format.depth / 8;
                    PngSpec spec;
                    spec.width = width;
                    spec.height = height;
                    spec.colorType = format.colorType;
                    spec.depth = format.depth;
                    spec.filters = filter;
                    for (int i = 0; i < 256; ++i) {
                        spec.palette.push_back(png_color{static_cast<png_byte>(i * 3), static_cast<png_byte>(255 - i),
                                                         static_cast<png_byte>(i * 11)});
                    }
                    // makePng writes a palette whenever one is present, and a greyscale PNG must
                    // not contain one.
                    if (format.colorType != PNG_COLOR_TYPE_PALETTE) {
                        spec.palette.clear();
                    }
                    // The colour 7, 8, 9 is set for all formats but reaches the file only when
                    // transparentColor is true.
                    spec.transparentColor = format.transparentColor;
                    spec.transparent.red = 7;
                    spec.transparent.green = 8;
                    spec.transparent.blue = 9;
                    std::vector<Rgba> expected;
                    for (int y = 0; y < height; ++y) {
                        Bytes row;
                        for (int x = 0; x < width; ++x) {
                            uint8_t px[4];
                            for (int c = 0; c < channels; ++c) {
                                // The x * y term keeps rows from being shifted copies of one
                                // another, so the filters that use the left and upper neighbours
                                // get uneven differences. For x = 1, y = 1, c = 0 the value is (29
                                // + 71) ^ 1 = 101.
                                px[c] = static_cast<uint8_t>((x * 29 + y * 71 + c * 53) ^ (x * y));
                            }
                            // Plants the transparent colour on a diagonal of every third pixel, so
                            // that clear and opaque pixels are mixed within a group of neighbours.
                            if (format.transparentColor && (x + y) % 3 == 0) {
                                px[0] = 7, px[1] = 8, px[2] = 9;
                            }
                            for (int c = 0; c < channels; ++c) {
                                row.push_back(px[c]);
                                if (bytesPerSample == 2) {
                                    row.push_back(static_cast<uint8_t>(px[c] * 5 + x));  // dropped low byte
                                }
                            }
                            Rgba e{};
                            if (format.colorType == PNG_COLOR_TYPE_PALETTE) {
                                const png_color& p = spec.palette[px[0]];
                                e = {p.red, p.green, p.blue, 255};
                            } else if (channels == 1) {
                                e = {px[0], px[0], px[0], 255};
                            } else {
                                // Tests the colour again rather than the position, so a pixel that
                                // happens to equal 7, 8, 9 is expected to be clear as well.
                                bool clear = format.transparentColor && px[0] == 7 && px[1] == 8 && px[2] == 9;
                                e = {px[0], px[1], px[2], channels == 4 ? px[3] : clear ? 0 : 255};
                            }
                            expected.push_back(e);
                        }
                        spec.rows.push_back(row);
                    }
                    Bytes png = makePng(spec);
                    Surface colour(layoutDisplay), mask(layoutDisplay);
                    ASSERT_EQ(load(colour, png), 0) << format.name << " width " << width;
                    ASSERT_EQ(load(mask, png, 0x102), 0);
                    ASSERT_EQ(colour.width(), width);
                    ASSERT_EQ(colour.height(), height);
                    for (int i = 0; i < width * height; ++i) {
                        const Rgba& e = expected[i];
                        int x = i % width, y = i / width;
                        // Stops at the first mismatch, unlike the smaller test above, since one
                        // wrong conversion could otherwise report thousands of pixels.
                        ASSERT_EQ(colour.pixel(x, y), rgb565(e.r, e.g, e.b))
                            << format.name << " width " << width << " filter " << filter << " layout " << layout
                            << " at " << x << "," << y;
                        ASSERT_EQ(mask.pixel(x, y), grey565(e.a))
                            << format.name << " width " << width << " filter " << filter << " layout " << layout
                            << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST_F(ImageDecoding, HalfTransparentRedGivesItsColourAndItsMask) {
    PngSpec spec;
    spec.width = 1;
    spec.height = 1;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    spec.rows = {{255, 0, 0, 128}};
    Bytes png = makePng(spec);
    Surface colour(display), mask(display);
    ASSERT_EQ(load(colour, png), 0);
    ASSERT_EQ(load(mask, png, 0x102), 0);
    // Full red, not darkened by the alpha of 128: colour and mask are delivered independently.
    EXPECT_EQ(colour.pixel(0, 0), 0xF800);
    // Alpha 128 as a 565 grey is 16, 32, 16 in the three fields: 0x8000 + 0x0400 + 0x0010.
    EXPECT_EQ(mask.pixel(0, 0), 0x8410);
    EXPECT_TRUE(mask.flags() & Surface::FlagAlphaMask);
}

// Checks that a PNG the decoder turns down, at whatever stage, yields SURFACE_E_BAD_IMAGE and
// never leaves the surface locked, both on a fresh surface and on one that already held an image.
TEST_F(ImageDecoding, InterlacedTruncatedAndZeroWidthPngsFailAndLeaveTheSurfaceUnlocked) {
    PngSpec spec;
    spec.width = 16;
    spec.height = 16;
    for (int y = 0; y < 16; ++y) {
        Bytes row;
        for (int x = 0; x < 48; ++x) {
            row.push_back(static_cast<uint8_t>(x * 5 + y * 17));
        }
        spec.rows.push_back(row);
    }
    Bytes whole = makePng(spec);
    Surface s(display);
    ASSERT_EQ(load(s, whole), 0);

    PngSpec interlaced = spec;
    interlaced.interlaced = true;
    EXPECT_EQ(load(s, makePng(interlaced)), SURFACE_E_BAD_IMAGE);
    EXPECT_FALSE(s.isLocked());

    // The cuts fall in different parts of the file. Dropping 20 bytes removes the 12-byte end
    // chunk and the tail of the pixel data; 40 stops inside the first data chunk's 8-byte prefix,
    // which starts at 33; 20 stops inside the header chunk; 9 is one byte past the signature.
    for (size_t cut : {whole.size() - 20, whole.size() / 2, size_t{40}, size_t{20}, size_t{9}}) {
        Bytes truncated(whole.begin(), whole.begin() + cut);
        Surface t(display);
        EXPECT_EQ(load(t, truncated), SURFACE_E_BAD_IMAGE) << cut;
        EXPECT_FALSE(t.isLocked());
        SurfaceLockInfo info;
        // Depending on how far decoding got, the surface may or may not have been created. If it
        // was, it must still be possible to lock it.
        if (t.hasBuffer()) {
            EXPECT_EQ(t.lock(&info), 0);  // created, cleared and usable
            EXPECT_EQ(t.unlock(), 0);
        }
    }

    Bytes zeroWidth = whole;
    // Offset 16 follows the 8-byte signature and the header chunk's length and type, 4 bytes each.
    std::memset(zeroWidth.data() + 16, 0, 4);  // IHDR width
    fixChunkCrc(zeroWidth, 8);
    EXPECT_EQ(load(s, zeroWidth), SURFACE_E_BAD_IMAGE);
    EXPECT_FALSE(s.isLocked());

    Bytes corrupt = whole;
    // Damage starts at the end of the first data chunk's type and stops short of the 12-byte end
    // chunk, so the signature and image header still read correctly and the failure comes after
    // them.
    for (size_t i = 40; i < corrupt.size() - 12; i += 3) {
        corrupt[i] ^= 0x5A;
    }
    EXPECT_EQ(load(s, corrupt), SURFACE_E_BAD_IMAGE);
    EXPECT_FALSE(s.isLocked());
}

TEST_F(ImageDecoding, OversizedHeadersAreRefusedBeforeAnyAllocation) {
    // The product is 3,600,000,000, too large for a signed 32-bit int, hence the ull suffixes. All
    // four headers below claim this size, so the cap must lie under it for the test to mean
    // anything.
    ASSERT_LT(imagePixelCap(), 60000ull * 60000ull);
    PngSpec spec;
    spec.width = 1;
    spec.height = 1;
    spec.rows = {{1, 2, 3}};
    Bytes png = makePng(spec);
    // Writes 0xEA60, which is 60000, big-endian into the width at 16 and then the height at 20.
    for (int i = 0; i < 2; ++i) {  // 60000 x 60000
        png[16 + 4 * i] = 0;
        png[17 + 4 * i] = 0;
        png[18 + 4 * i] = 0xEA;
        png[19 + 4 * i] = 0x60;
    }
    fixChunkCrc(png, 8);
    Surface s(display);
    EXPECT_EQ(load(s, png), SURFACE_E_BAD_IMAGE);
    // The missing buffer is the point of the test: the result code alone would not tell a refusal
    // from an allocation followed by a failure.
    EXPECT_FALSE(s.hasBuffer());

    Bytes bmp = makeBmp(60000, 60000, 24, 0, {}, Bytes(16, 0));
    EXPECT_EQ(load(s, bmp), SURFACE_E_BAD_IMAGE);
    EXPECT_FALSE(s.hasBuffer());

    Bytes jpeg = makeJpeg(8, 8, 1, Bytes(64, 100));
    // Looks for the baseline frame header after the two-byte start marker. The bound of i + 8
    // keeps the last patched byte inside the data. 60000 is still within libjpeg's own limit of
    // 65500, so the library does not reject the size by itself.
    for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
            jpeg[i + 5] = 0xEA;
            jpeg[i + 6] = 0x60;
            jpeg[i + 7] = 0xEA;
            jpeg[i + 8] = 0x60;
            break;
        }
    }
    EXPECT_EQ(load(s, jpeg), SURFACE_E_BAD_IMAGE);
    EXPECT_FALSE(s.hasBuffer());

    GifSpec gif;
    gif.colors = {{0, 0, 0}, {255, 255, 255}};
    gif.indices = Bytes(15, 1);
    // Just the screen is enlarged. The frame stays 5 x 3 with its 15 indices, so the refusal has
    // to come from the screen size.
    gif.screenWidth = 60000;
    gif.screenHeight = 60000;
    EXPECT_EQ(load(s, makeGif(gif)), SURFACE_E_BAD_IMAGE);
    EXPECT_FALSE(s.hasBuffer());
}

TEST_F(ImageDecoding, BitmapsOfEachDepthReadBottomUp) {
    Surface s(display);
    // 2 x 2, 24 bits: rows of 6 data bytes and 2 pad bytes; the file's last row is the top.
    Bytes rows = {0, 0, 255, 0, 255, 0, 0, 0,  // bottom: red, green
                  255, 0, 0, 255, 255, 255, 0, 0};  // top: blue, white
    ASSERT_EQ(load(s, makeBmp(2, 2, 24, 0, {}, rows)), 0);
    // pixelsOf lists the top row first, so blue and white, stored last, come out ahead of red and
    // green. File bytes are in blue, green, red order.
    EXPECT_EQ(pixelsOf(s), (std::vector<uint16_t>{0x001F, 0xFFFF, 0xF800, 0x07E0}));

    // 9 pixels of 1 bit use 2 bytes of data and a stride of 4.
    Bytes one = {0xAA, 0x80, 0, 0};
    ASSERT_EQ(load(s, makeBmp(9, 1, 1, 0, {0x000000, 0xFFFFFF}, one)), 0);
    // 0xAA is 10101010 and the top bit of 0x80 is the ninth pixel, so white and black alternate,
    // starting and ending with white.
    EXPECT_EQ(pixelsOf(s), (std::vector<uint16_t>{0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF}));
    // Two rows need 8 bytes at a stride of 4, and only 4 are present.
    EXPECT_EQ(load(s, makeBmp(9, 2, 1, 0, {0x000000, 0xFFFFFF}, one)), SURFACE_E_BAD_IMAGE);  // second row missing

    Bytes four = {0x12, 0x30, 0, 0};
    ASSERT_EQ(load(s, makeBmp(3, 1, 4, 0, {0, 0xFF0000, 0x00FF00, 0x0000FF}, four)), 0);
    // The nibbles 1, 2, 3 pick red, green and blue; the fourth nibble is padding beyond the width
    // of 3.
    EXPECT_EQ(pixelsOf(s), (std::vector<uint16_t>{0xF800, 0x07E0, 0x001F}));

    // Indices beyond the colour table stay black.
    Bytes eight = {1, 200, 0, 0};
    ASSERT_EQ(load(s, makeBmp(2, 1, 8, 0, {0, 0xFFFFFF}, eight)), 0);
    EXPECT_EQ(pixelsOf(s), (std::vector<uint16_t>{0xFFFF, 0}));

    // These depths are refused even though the four pixel bytes would be enough for the single
    // pixel.
    for (int bits : {16, 32}) {
        Surface t(display);
        EXPECT_EQ(load(t, makeBmp(1, 1, bits, 0, {}, Bytes(4, 0xFF))), SURFACE_E_BAD_IMAGE);
        EXPECT_FALSE(t.isLocked());
    }
}

// Moves the colour table to 54, 122 and 138 with the header size. A reader that assumed 40 bytes
// would find zeros from the longer headers there and return black instead of green.
TEST_F(ImageDecoding, BitmapHeadersOfLaterVersionsHaveTheirTableAfterThem) {
    for (uint32_t headerSize : {40u, 108u, 124u}) {
        Surface s(display);
        Bytes pixels = {1, 0, 0, 0};
        ASSERT_EQ(load(s, makeBmp(1, 1, 8, 0, {0x000000, 0x00FF00}, pixels, headerSize)), 0) << headerSize;
        EXPECT_EQ(s.pixel(0, 0), 0x07E0) << headerSize;
    }
}

// Compression 1 holds 8-bit and 2 holds 4-bit run-length codes. A pair is a count and a value; a
// count of 0 introduces an escape, where 0 ends the line, 1 ends the image, 2 is a move and larger
// numbers start a literal run.
TEST_F(ImageDecoding, RunLengthBitmaps) {
    std::vector<uint32_t> palette(6, 0);
    palette[5] = 0xFFFFFF;
    palette[1] = 0xFF0000;
    Surface s(display);
    ASSERT_EQ(load(s, makeBmp(4, 2, 8, 1, palette, {0x03, 0x05, 0x00, 0x00, 0x00, 0x01})), 0);
    // A run of three whites, end of line, end of image. Lines are stored bottom-up, so the run
    // shows in the lower row, and pixels no code touches stay black.
    EXPECT_EQ(pixelsOf(s), (std::vector<uint16_t>{0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0}));
    // Literal run of 3 with its pad byte, a delta, then a run past the right edge.
    ASSERT_EQ(load(s, makeBmp(4, 2, 8, 1, palette, {0x00, 0x03, 5, 1, 5, 0, 0x00, 0x02, 1, 1, 0x09, 0x01, 0x00, 0x01})),
              0);
    // The literals fill x = 0 to 2 of the bottom row with white, red, white. The move by (1, 1)
    // leads to x = 4 on the upper row, already past the edge, so none of the nine reds is drawn.
    EXPECT_EQ(pixelsOf(s), (std::vector<uint16_t>{0, 0, 0, 0, 0xFFFF, 0xF800, 0xFFFF, 0}));
    // Four bits: two indices a byte, high nibble first.
    ASSERT_EQ(load(s, makeBmp(4, 1, 4, 2, palette, {0x04, 0x51, 0x00, 0x01})), 0);
    // The count of 4 is in pixels, not bytes, and the two nibbles of 0x51 alternate until it is
    // used up: 5, 1, 5, 1.
    EXPECT_EQ(pixelsOf(s), (std::vector<uint16_t>{0xFFFF, 0xF800, 0xFFFF, 0xF800}));
    // Deltas and lines leaving the image write nothing outside it.
    ASSERT_EQ(load(s, makeBmp(4, 2, 8, 1, palette, {0x00, 0x02, 200, 200, 0xFF, 0x05, 0x00, 0x00, 0x00, 0x00,
                                                   0x00, 0x00, 0xFF, 0x05, 0x00, 0x01})),
              0);
    // The move goes 200 right and 200 up. Line ends bring x back to 0 but only raise the line
    // further, so the second run of 255 is outside the image as well.
    EXPECT_EQ(pixelsOf(s), std::vector<uint16_t>(8, 0));
    // Data ending before the end mark, or a literal run reaching past the data.
    EXPECT_EQ(load(s, makeBmp(4, 2, 8, 1, palette, {0x03, 0x05})), SURFACE_E_BAD_IMAGE);
    EXPECT_FALSE(s.isLocked());
    // The code announces nine literal indices and two follow.
    EXPECT_EQ(load(s, makeBmp(4, 2, 8, 1, palette, {0x00, 0x09, 1, 1})), SURFACE_E_BAD_IMAGE);
    // Run-length coding is defined for indexed pixels, so pairing it with 24 bits is refused.
    EXPECT_EQ(load(s, makeBmp(4, 2, 24, 1, {}, {0x00, 0x01})), SURFACE_E_BAD_IMAGE);
}

TEST_F(ImageDecoding, MalformedBitmapsAreRefused) {
    Surface s(display);
    Bytes good = makeBmp(2, 2, 24, 0, {}, Bytes(16, 0x40));
    ASSERT_EQ(load(s, good), 0);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Each case overwrites one 32-bit header field of an otherwise valid 70-byte file. Read as
    // signed numbers, 0xFFFFFFFE is -2, the mark of a top-down image, and 0x80000000 is the lowest
    // value, which has no positive counterpart.
    const Case cases[] = {
        {"pixel offset 0", 10, 0},        {"pixel offset past the end", 10, 5000},
        {"header size below 40", 14, 12}, {"header size past the end", 14, 0xFFFFFFF0},
        {"height 0", 22, 0},              {"top-down height", 22, 0xFFFFFFFE},
        {"width 0", 18, 0},               {"negative width", 18, 0x80000000},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        for (int i = 0; i < 4; ++i) {
            bad[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
        }
        Surface t(display);
        EXPECT_EQ(load(t, bad), SURFACE_E_BAD_IMAGE) << c.what;
        // These faults can all be seen in the headers, so the refusal must come before a buffer is
        // created.
        EXPECT_FALSE(t.hasBuffer()) << c.what;
    }
    Bytes tableBeyond = makeBmp(1, 1, 8, 0, {0, 0, 0}, {0, 0, 0, 0});
    // Offset 46 is the low byte of the colour count. 200 entries would take 800 bytes, while the
    // whole file is 70 bytes long.
    tableBeyond[46] = 200;  // 200 colours claimed
    EXPECT_EQ(load(s, tableBeyond), SURFACE_E_BAD_IMAGE);
    // Too short for the information header, and the short buffers that go to other decoders.
    Bytes shortBmp(good.begin(), good.begin() + 30);
    EXPECT_EQ(load(s, shortBmp), SURFACE_E_BAD_IMAGE);
    Bytes thirteen(good.begin(), good.begin() + 13);
    EXPECT_EQ(load(s, thirteen), SURFACE_E_BAD_IMAGE);
    // One byte short of the 8-byte PNG signature, so it must not be taken for a PNG.
    const uint8_t signature[7] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A};
    EXPECT_EQ(s.loadFromMemory(0x100, signature, 7), SURFACE_E_BAD_IMAGE);
    // A null pointer or a length of 0 is a caller's error and has its own result code, apart from
    // data that cannot be decoded.
    EXPECT_EQ(s.loadFromMemory(0x100, nullptr, 7), E_INVALIDARG);
    EXPECT_EQ(s.loadFromMemory(0x100, signature, 0), E_INVALIDARG);
    // Uses a bitmap known to load, so the refusal is due to the target being the display surface.
    EXPECT_EQ(screen.loadFromMemory(0x100, good.data(), good.size()), SURFACE_E_DISPLAY_SURFACE);
}

// The samples cannot serve as the expected values because JPEG is lossy. 19 x 13 is no multiple of
// the 8-pixel block in either direction, so partly filled blocks at the right and bottom edges are
// covered.
TEST_F(ImageDecoding, JpegRoundTripsMatchTheLibrarysOwnDecode) {
    for (int components : {3, 1}) {
        int w = 19, h = 13;
        Bytes samples;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < components; ++c) {
                    samples.push_back(static_cast<uint8_t>(x * 13 + y * 7 + c * 80));
                }
            }
        }
        Bytes jpeg = makeJpeg(w, h, components, samples);
        int pw = 0, ph = 0;
        Bytes plain = plainJpegDecode(jpeg, pw, ph);
        Surface s(display), maskAsked(display);
        ASSERT_EQ(load(s, jpeg), 0);
        ASSERT_EQ(load(maskAsked, jpeg, 0x102), 0);
        ASSERT_EQ(s.width(), w);
        ASSERT_EQ(s.height(), h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = plain.data() + (y * w + x) * 3;
                ASSERT_EQ(s.pixel(x, y), rgb565(p[0], p[1], p[2])) << components << " at " << x << "," << y;
                ASSERT_EQ(maskAsked.pixel(x, y), s.pixel(x, y));  // no mask for JPEG: the colour image
            }
        }
    }
}

// Loads one JPEG on displays with orientations 1 and 2. The comparison goes through pixel(x, y),
// so it requires the same picture however the layouts arrange it in memory.
TEST_F(ImageDecoding, JpegInARotatedLayoutAndCorruptJpeg) {
    Display turned;
    DisplaySurface screen2(turned);
    ASSERT_EQ(screen2.setOrientation(2), 0);
    ASSERT_EQ(screen2.createDib(0, 16, 16), 0);
    Bytes samples(8 * 4 * 3);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<uint8_t>(i * 9);
    }
    Bytes jpeg = makeJpeg(8, 4, 3, samples);
    Surface upright(display), rotated(turned);
    ASSERT_EQ(load(upright, jpeg), 0);
    ASSERT_EQ(load(rotated, jpeg), 0);
    EXPECT_EQ(pixelsOf(rotated), pixelsOf(upright));

    // A start marker followed by a frame header whose length of 3 leaves no room for the
    // dimensions.
    Bytes corrupt = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 0x00, 0x00};
    Surface s(display);
    EXPECT_EQ(load(s, corrupt), SURFACE_E_BAD_IMAGE);
    EXPECT_FALSE(s.isLocked());
    // 30 bytes end before the frame header, so the image size is never reached.
    Bytes header(jpeg.begin(), jpeg.begin() + 30);
    EXPECT_EQ(load(s, header), SURFACE_E_BAD_IMAGE);
    EXPECT_FALSE(s.isLocked());
}

// The same picture is stored in plain and interlaced order and must decode identically. The frame
// is 4 wide at x = 1 on a screen 6 wide, so columns 0 and 5 stay clear.
TEST_F(ImageDecoding, GifFirstFrameRoundTrips) {
    for (bool interlaced : {false, true}) {
        GifSpec spec;
        spec.screenWidth = 6;
        spec.screenHeight = 10;
        spec.left = 1;
        spec.top = 0;
        spec.width = 4;
        spec.height = 10;
        spec.interlaced = interlaced;
        spec.transparent = 3;
        spec.colors = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        for (int i = 0; i < 40; ++i) {
            // Since i / 4 is the row, every row starts one index later than the one above: 0, 3,
            // 2, 1, then 1, 0, 3, 2. Rows put back in the wrong order would therefore show up.
            spec.indices.push_back(static_cast<uint8_t>((i * 7 + i / 4) % 4));
        }
        Surface s(display);
        ASSERT_EQ(load(s, makeGif(spec)), 0);
        ASSERT_EQ(s.width(), 6);
        ASSERT_EQ(s.height(), 10);
        const uint16_t colours[4] = {0x0000, 0xF800, 0x07E0, 0x0000};  // 3 is transparent: stays clear
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 6; ++x) {
                // Undoes the frame's left offset of 1: screen pixel (1, 1) is index 4, whose value
                // 1 stands for red.
                uint16_t expected = (x >= 1 && x < 5) ? colours[spec.indices[y * 4 + x - 1]] : 0;
                ASSERT_EQ(s.pixel(x, y), expected) << interlaced << " " << x << "," << y;
            }
        }
    }
}

TEST_F(ImageDecoding, CorruptGifsAreRefused) {
    GifSpec spec;
    spec.colors = {{0, 0, 0}, {255, 255, 255}};
    spec.indices = Bytes(15, 1);
    Bytes gif = makeGif(spec);
    Surface s(display);
    ASSERT_EQ(load(s, gif), 0);
    // The cuts stop inside the 7-byte screen descriptor, right after it at 13, one byte into the
    // image descriptor that follows the 6-byte colour map, and near the end, where the trailer,
    // the block terminator and the last two data bytes are lost.
    for (size_t cut : {size_t{8}, size_t{13}, size_t{20}, gif.size() - 4}) {
        Bytes truncated(gif.begin(), gif.begin() + static_cast<long>(cut));
        Surface t(display);
        EXPECT_EQ(load(t, truncated), SURFACE_E_BAD_IMAGE) << cut;
        EXPECT_FALSE(t.isLocked());
    }
    // Starts like a GIF, but 88a is neither of the two defined versions, 87a and 89a.
    Bytes unknown = {'G', 'I', 'F', '8', '8', 'a', 0, 0};
    EXPECT_EQ(load(s, unknown), SURFACE_E_BAD_IMAGE);
}
