// Decoding a 240 x 320 PNG (RGB and RGBA) and JPEG into a surface, against the plain library
// decode of the same bytes, its rows packed into a 565 frame as ours are.
#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "bench/RatioReporter.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/DisplaySurface.h"
#include "platform/graphics/Surface.h"

namespace {

// One line of the closing table. ours and yardstick must equal the registered benchmark names,
// because the reporter looks the times up by exact text.
struct BenchRatio {
    const char* label;
    const char* ours;
    const char* yardstick;
    double goal;  // the ratio aimed for
};

// Runs the benchmarks through a RatioReporter and then asks the same object for the ratios. They
// can't be printed earlier, as its times are filled in while the runs report.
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

constexpr int W = 240, H = 320;
using Bytes = std::vector<uint8_t>;

// display is declared before surface because members are built in that order and surface is given
// a reference to it.
struct Screen {
    Display display;
    DisplaySurface surface{display};
    Screen() { surface.createDib(0, W, H); }
};

Screen& screen() {
    // Allocated once on first use and not deleted, so no destructor for it runs while the program
    // exits.
    static Screen* s = new Screen;
    return *s;
}

// A photo-like picture: smooth gradients with some noise.
uint8_t sample(int x, int y, int c) {
    // Unsigned arithmetic wraps by definition, and the shift leaves the top four bits, 0 to 15.
    // For x = 1, y = 2, c = 0 the noise is 9, so the sample is 1 + 6 + 27 = 34.
    unsigned noise = (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >> 28;
    return static_cast<uint8_t>((x * (c + 1) + y * (3 - c) + noise * 3) & 0xFF);
}

void pngWrite(png_structp png, png_bytep data, png_size_t n) {
    // The io pointer is the vector given to png_set_write_fn; libpng calls this many times for one
    // image, so each block is appended.
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Memory needs no flushing, but a null function would make libpng use its default, which treats
// the io pointer as a FILE.
void pngFlush(png_structp) {}

Bytes makePng(bool alpha) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    int channels = alpha ? 4 : 3;
    png_set_IHDR(png, info, W, H, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row is reused for the whole picture: 240 * 4 = 960 bytes with alpha, 720 without.
    Bytes row(W * channels);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            for (int c = 0; c < channels; ++c) {
                row[x * channels + c] = sample(x, y, c);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes makeJpeg() {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // A null buffer and a zero size tell jpeg_mem_dest to allocate the output and enlarge it as
    // needed.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = W;
    cinfo.image_height = H;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set before, and they would
    // overwrite the quality, so that is set after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(W * 3);
    // jpeg_write_scanlines advances next_scanline, which serves as both the loop's counter and the
    // row's y.
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < W; ++x) {
            for (int c = 0; c < 3; ++c) {
                row[x * 3 + c] = sample(x, static_cast<int>(cinfo.next_scanline), c);
            }
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // buffer and size are final after jpeg_finish_compress. The library leaves the memory to the
    // caller, so it is copied and then freed.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Read position within bytes owned by someone else; data has to outlive the decode.
struct Reader {
    const Bytes* data;
    size_t at;
};
void pngRead(png_structp png, png_bytep out, png_size_t n) {
    Reader* r = static_cast<Reader*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding n to at, so a huge n can't overflow. png_error
    // doesn't return, so the copy runs only when enough bytes remain.
    if (n > r->data->size() - r->at) {
        png_error(png, "Read Error");
    }
    std::memcpy(out, r->data->data() + r->at, n);
    r->at += n;
}

enum class Into { Colour, Mask, RowsOnly };

// Channel count and target are template arguments, so the test for Mask is settled at compile time
// and the loop does not choose per pixel.
template <size_t Channels, Into ToWhat>
void packRow(const uint8_t* in, uint16_t* out, png_uint_32 width) {
    for (png_uint_32 x = 0; x < width; ++x, in += Channels) {
        uint32_t r = in[0], g = in[1], b = in[2];
        if (ToWhat == Into::Mask) {
            // The mask is the alpha repeated as grey: alpha 200 packs to 0xCE59. Three-channel
            // rows have no alpha and count as opaque, giving 0xFFFF.
            r = g = b = Channels == 4 ? in[3] : 255;
        }
        // Keeps the top 5, 6 and 5 bits: (255, 128, 64) gives 0xF800 | 0x0400 | 0x0008 = 0xFC08.
        out[x] = static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
    }
}

// The library on its own with the conversion any caller needs for a 565 screen: rows as stored
// (with the library's CRC and checksum checks), each packed into 565 pixels of a frame by a plain
// loop chosen once per image, colour or the grey of alpha. RowsOnly leaves the packing out, to
// show how much of a decode is the library's.
void plainPngDecode(const Bytes& data, Bytes& row, std::vector<uint16_t>& frame, Into into) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader reader{&data, 0};
    png_set_read_fn(png, &reader, pngRead);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    bool four = png_get_channels(png, info) == 4;
    auto pack = into == Into::RowsOnly ? nullptr
                : four                 ? (into == Into::Mask ? packRow<4, Into::Mask> : packRow<4, Into::Colour>)
                                       : (into == Into::Mask ? packRow<3, Into::Mask> : packRow<3, Into::Colour>);
    // row and frame belong to the caller. After the first decode of an image these calls find the
    // size already right, so later iterations don't allocate here.
    row.resize(png_get_rowbytes(png, info));
    frame.resize(size_t{width} * height);
    uint16_t* out = frame.data();
    for (png_uint_32 y = 0; y < height; ++y, out += width) {
        png_read_row(png, row.data(), nullptr);
        if (pack != nullptr) {
            pack(row.data(), out, width);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
}

// The library on its own with the same 565 packing as the PNG yardstick: rows as decoded into
// three-byte RGB, each packed into a frame by a plain loop.
void plainJpegDecode(const Bytes& data, Bytes& row, std::vector<uint16_t>& frame) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), data.size());
    jpeg_read_header(&cinfo, TRUE);
    // Must stand between reading the header, which sets a default output colour space, and
    // starting the decompression, which uses it.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // output_width and output_height are certain to be filled in after jpeg_start_decompress, so
    // the buffers are sized here and not earlier.
    row.resize(cinfo.output_width * 3);
    frame.resize(size_t{cinfo.output_width} * cinfo.output_height);
    uint16_t* out = frame.data();
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&cinfo, &p, 1);
        packRow<3, Into::Colour>(row.data(), out, cinfo.output_width);
        out += cinfo.output_width;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

const Bytes& pngRgb() {
    // Encoded on first use and kept. The PNG benchmarks ask for their picture before the timing
    // loop starts, so encoding it is not part of their time.
    static const Bytes* b = new Bytes(makePng(false));
    return *b;
}
const Bytes& pngRgba() {
    static const Bytes* b = new Bytes(makePng(true));
    return *b;
}
const Bytes& jpeg() {
    static const Bytes* b = new Bytes(makeJpeg());
    return *b;
}

void oursDecode(benchmark::State& state, const Bytes& image, uint32_t loadFlags) {
    // One surface takes the image again on each iteration, so making the surface is not timed.
    Surface s(screen().display);
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.loadFromMemory(loadFlags, image.data(), image.size()));
    }
}
void plainPng(benchmark::State& state, const Bytes& image, Into into) {
    Bytes row;
    std::vector<uint16_t> frame;
    for (auto _ : state) {
        plainPngDecode(image, row, frame, into);
        benchmark::DoNotOptimize(frame.data());
        // RowsOnly writes nothing to frame, so the row is marked as used too; it is the only
        // result that variant has.
        benchmark::DoNotOptimize(row.data());
    }
}

void OursPngRgb(benchmark::State& state) { oursDecode(state, pngRgb(), 0x100); }
void PlainPngRgb(benchmark::State& state) { plainPng(state, pngRgb(), Into::Colour); }
void OursPngRgba(benchmark::State& state) { oursDecode(state, pngRgba(), 0x100); }
void PlainPngRgba(benchmark::State& state) { plainPng(state, pngRgba(), Into::Colour); }
// Uses the RGBA picture with 0x102 where the colour decodes pass 0x100. Its yardstick packs with
// Into::Mask.
void OursPngMask(benchmark::State& state) { oursDecode(state, pngRgba(), 0x102); }
void PlainPngMask(benchmark::State& state) { plainPng(state, pngRgba(), Into::Mask); }
// The two RowsOnly runs show the library's share of a decode and have no entry in the ratio table.
void LibpngRowsOnlyRgb(benchmark::State& state) { plainPng(state, pngRgb(), Into::RowsOnly); }
void LibpngRowsOnlyRgba(benchmark::State& state) { plainPng(state, pngRgba(), Into::RowsOnly); }
void OursJpeg(benchmark::State& state) { oursDecode(state, jpeg(), 0x100); }
void PlainJpeg(benchmark::State& state) {
    Bytes row;
    std::vector<uint16_t> frame;
    for (auto _ : state) {
        plainJpegDecode(jpeg(), row, frame);
        benchmark::DoNotOptimize(frame.data());
    }
}

}  // namespace

// The registered name is the function's own name, so renaming one means changing its entry in main
// too.
BENCHMARK(OursPngRgb);
BENCHMARK(PlainPngRgb);
BENCHMARK(OursPngRgba);
BENCHMARK(OursPngMask);
BENCHMARK(PlainPngRgba);
BENCHMARK(PlainPngMask);
BENCHMARK(LibpngRowsOnlyRgb);
BENCHMARK(LibpngRowsOnlyRgba);
BENCHMARK(OursJpeg);
BENCHMARK(PlainJpeg);

// A goal of 0.85 lets our decode take up to 1 / 0.85, about 1.18 times, the yardstick's time. The
// goals are printed beside the ratios and don't affect the exit code.
int main(int argc, char** argv) {
    return runWithRatios(argc, argv,
                         {
                             {"PNG RGB decode vs plain libpng", "OursPngRgb", "PlainPngRgb", 0.85},
                             {"PNG RGBA decode vs plain libpng", "OursPngRgba", "PlainPngRgba", 0.85},
                             {"PNG alpha mask decode vs plain libpng", "OursPngMask", "PlainPngMask", 0.85},
                             {"JPEG decode vs plain libjpeg-turbo", "OursJpeg", "PlainJpeg", 0.85},
                         });
}
