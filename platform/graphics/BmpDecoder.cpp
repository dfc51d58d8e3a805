// Windows bitmaps, bottom-up, 1, 4, 8 or 24 bits per pixel, uncompressed or run-length encoded.
// Every offset, row, run and palette index is checked against the data and the surface.
#include <cstring>

#include "platform/graphics/Color.h"
#include "platform/graphics/ImageDecoders.h"
#include "platform/graphics/Surface.h"

namespace {

constexpr size_t FileHeaderSize = 14;
constexpr uint32_t MinInfoHeaderSize = 40;

// Only the top byte needs the cast: shifted by 24 as an int, a value of 0x80 or more would reach
// the sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Maps the file's bottom-up lines onto the locked surface and clips. Coordinates are 64-bit
// because run data can push x and line far past the image before put() discards them.
class PixelWriter {
public:
    PixelWriter(const SurfaceLockInfo& lock, int32_t height)
        : m_bits(lock.bits), m_xStep(lock.xPitch / 2), m_yStep(lock.yPitch / 2), m_width(lock.width),
          m_height(height) {}

    // (x, line) with line 0 the bottom line of the file; outside the image nothing is written.
    void put(int64_t x, int64_t line, uint16_t pixel) const {
        if (x < 0 || x >= m_width || line < 0 || line >= m_height) {
            return;
        }
        m_bits[x * m_xStep + (m_height - 1 - line) * m_yStep] = pixel;
    }

private:
    uint16_t* m_bits;
    ptrdiff_t m_xStep;
    ptrdiff_t m_yStep;
    int64_t m_width;
    int64_t m_height;
};

void decodeRows(const PixelWriter& out, const uint8_t* pixels, uint64_t stride, int32_t width, int32_t height,
                uint32_t bits, const uint16_t* palette) {
    for (int32_t line = 0; line < height; ++line) {
        const uint8_t* row = pixels + static_cast<uint64_t>(line) * stride;
        for (int32_t x = 0; x < width; ++x) {
            uint16_t pixel;
            switch (bits) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 7 -
                // 2 = 5.
                pixel = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                pixel = palette[(x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4)];
                break;
            case 8:
                pixel = palette[row[x]];
                break;
            case 24: {
                const uint8_t* p = row + static_cast<size_t>(x) * 3;
                // The file stores blue, green, red, so the bytes are passed in reverse.
                pixel = rgb565(p[2], p[1], p[0]);
                break;
            }
            default:
                // decodeBmp checks the length of the row data only for the depths handled above,
                // so a case added here needs its depth added to that check as well.
                return;  // other depths stay black
            }
            out.put(x, line, pixel);
        }
    }
}

// Runs of 8-bit (one index a byte) or 4-bit (two indices a byte, high nibble first) pixels.
GraphicsResult decodeRuns(const PixelWriter& out, const uint8_t* data, size_t size, size_t at, uint32_t bits,
                          const uint16_t* palette) {
    // x is not wrapped at the right edge. Pixels beyond the width are dropped until an end-of-line
    // code moves to the next line.
    int64_t x = 0, line = 0;
    while (at + 2 <= size) {
        // A count above 0 repeats v. A count of 0 makes v a code: 0 ends the line, 1 ends the
        // bitmap, 2 moves the position by two byte offsets, and 3 or more announces that many
        // literal pixels.
        uint32_t n = data[at], v = data[at + 1];
        at += 2;
        if (n > 0) {
            for (uint32_t i = 0; i < n; ++i, ++x) {
                // At 4 bits the two nibbles alternate: n = 3 with v = 0x12 writes indices 1, 2, 1.
                uint32_t index = bits == 8 ? v : (i & 1) ? (v & 0x0F) : (v >> 4);
                out.put(x, line, palette[index]);
            }
        } else if (v == 0) {
            ++line;
            x = 0;
        } else if (v == 1) {
            return 0;
        } else if (v == 2) {
            if (at + 2 > size) {
                return SURFACE_E_BAD_IMAGE;
            }
            x += data[at];
            line += data[at + 1];
            at += 2;
        } else {
            size_t bytes = bits == 8 ? v : (v + 1) / 2;
            // Literal data is padded to an even length: 5 pixels at 4 bits take 3 bytes and
            // advance by 4. Only the 3 are checked; a missing pad byte puts at past size, which
            // ends the loop with the error below.
            size_t padded = bytes + (bytes & 1);
            if (at + bytes > size) {
                return SURFACE_E_BAD_IMAGE;
            }
            for (uint32_t i = 0; i < v; ++i, ++x) {
                uint32_t index = bits == 8 ? data[at + i] : (i & 1) ? (data[at + i / 2] & 0x0F) : (data[at + i / 2] >> 4);
                out.put(x, line, palette[index]);
            }
            at += padded;
        }
    }
    return SURFACE_E_BAD_IMAGE;  // the data ended before the end-of-bitmap mark
}

}  // namespace

GraphicsResult decodeBmp(Surface& surface, const uint8_t* data, size_t size, uint32_t loadFlags) {
    if (data == nullptr || size == 0) {
        return E_INVALIDARG;
    }
    if (size < FileHeaderSize + MinInfoHeaderSize) {
        return SURFACE_E_BAD_IMAGE;
    }
    uint32_t pixelOffset = le32(data + 10);
    if (pixelOffset == 0) {
        return SURFACE_E_BAD_IMAGE;
    }
    // The colour table follows the information header, whatever its version's size.
    uint32_t headerSize = le32(data + 14);
    const uint8_t* info = data + FileHeaderSize;
    // The sum is made in 64 bits, so a huge header size cannot wrap round and pass the test.
    if (headerSize < MinInfoHeaderSize || FileHeaderSize + uint64_t{headerSize} > size) {
        return SURFACE_E_BAD_IMAGE;
    }
    int32_t width = static_cast<int32_t>(le32(info + 4));
    int32_t height = static_cast<int32_t>(le32(info + 8));
    uint32_t bits = le16(info + 14);
    uint32_t compression = le32(info + 16);
    uint32_t colorsUsed = le32(info + 32);
    // Top-down bitmaps (a negative height) and empty ones are refused before a surface is made.
    if (width < 1 || height < 1 || width > Surface::MaxDimension || height > Surface::MaxDimension ||
        uint64_t(width) * uint64_t(height) > imagePixelCap()) {
        return SURFACE_E_BAD_IMAGE;
    }
    if (bits == 16 || bits == 32) {
        return SURFACE_E_BAD_IMAGE;
    }
    bool runs = compression == 1 || compression == 2;
    if (runs && bits != 8 && bits != 4) {
        return SURFACE_E_BAD_IMAGE;
    }
    uint16_t palette[256] = {};
    if (bits <= 8) {
        // Zero means a full table, 16 entries at 4 bits, and larger counts are cut to that.
        // Entries the file does not supply stay 0, so an index of up to 255 still finds a colour.
        uint64_t count = colorsUsed != 0 ? colorsUsed : (1u << bits);
        if (count > (1u << bits)) {
            count = 1u << bits;
        }
        uint64_t tableAt = FileHeaderSize + uint64_t{headerSize};
        if (tableAt + count * 4 > size) {
            return SURFACE_E_BAD_IMAGE;
        }
        for (uint64_t i = 0; i < count; ++i) {
            const uint8_t* entry = data + tableAt + i * 4;
            palette[i] = rgb565(entry[2], entry[1], entry[0]);
        }
    }
    // Rows are padded to a multiple of four bytes: 10 pixels at 24 bits give (240 + 31) >> 3 = 33,
    // rounded down to 32 for 30 bytes of data.
    uint64_t stride = ((uint64_t{bits} * static_cast<uint64_t>(width) + 31) >> 3) & ~uint64_t{3};
    // Plain rows have a length known in advance and must fit as a whole. Run-length data does not,
    // so only its start is checked here and decodeRuns tests the rest as it reads.
    if (pixelOffset > size || (!runs && (bits == 1 || bits == 4 || bits == 8 || bits == 24) &&
                               pixelOffset + stride * static_cast<uint64_t>(height) > size)) {
        return SURFACE_E_BAD_IMAGE;
    }
    // Cleared first because run data may skip pixels by position jumps or early line ends, and
    // those are never written.
    GraphicsResult result = surface.create(loadFlags | Surface::FlagClear, width, height);
    if (result < 0) {
        return result;
    }
    SurfaceLockInfo lock;
    result = surface.lock(&lock);
    if (result < 0) {
        return result;
    }
    PixelWriter out(lock, height);
    if (runs) {
        result = decodeRuns(out, data, size, pixelOffset, bits, palette);
    } else {
        decodeRows(out, data + pixelOffset, stride, width, height, bits, palette);
    }
    // Unlocks after a failed decode too, and the decoding error takes precedence over the unlock
    // result. The surface then still exists and holds the pixels written before the failure.
    GraphicsResult unlocked = surface.unlock();
    return result < 0 ? result : unlocked;
}
