// GIF through giflib: the first image of the file on a canvas of the logical screen's size.
#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/Color.h"
#include "platform/graphics/ImageDecoders.h"
#include "platform/graphics/Surface.h"

namespace {

// A read cursor over memory it does not own. The position never passes the size, so size -
// position cannot wrap.
struct GifStream {
    const uint8_t* data;
    size_t size;
    size_t position;
};

// Read callback for giflib. It copies what is left when less than the request remains: with size
// 10, position 8 and count 5 it returns 2, and giflib takes a short read as an error.
int gifRead(GifFileType* gif, GifByteType* buffer, int count) {
    GifStream* stream = static_cast<GifStream*>(gif->UserData);
    if (count <= 0) {
        return 0;
    }
    size_t n = std::min(static_cast<size_t>(count), stream->size - stream->position);
    std::memcpy(buffer, stream->data + stream->position, n);
    stream->position += n;
    return static_cast<int>(n);
}

// What the drawing loop needs from earlier records. The default of -1 equals no pixel index, since
// those run from 0 to 255, so nothing is transparent until an extension says so.
struct GifFrame {
    int transparent = -1;
    uint16_t palette[256] = {};
    int colors = 0;
};

// Walks the records until the first image, then draws it and returns from inside the loop.
// Extensions met on the way can set the transparent index, so they have to be handled before the
// image. The caller keeps ownership of gif and closes it.
GraphicsResult readFirstImage(GifFileType* gif, Surface& surface, uint32_t loadFlags) {
    GifFrame frame;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) {
            return SURFACE_E_BAD_IMAGE;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            return SURFACE_E_BAD_IMAGE;  // no image in the file
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
                return SURFACE_E_BAD_IMAGE;
            }
            // block[0] is the length of the sub-block and its data starts at block[1]. The low
            // flag bit says that a transparent index is present, and the length test ensures that
            // block[4] belongs to the block.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4 && (block[1] & 1)) {
                frame.transparent = block[4];
            }
            // The remaining sub-blocks must be consumed before the next record type can be read;
            // giflib sets block to null at the end.
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
                    return SURFACE_E_BAD_IMAGE;
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) {
            continue;
        }
        if (DGifGetImageDesc(gif) != GIF_OK) {
            return SURFACE_E_BAD_IMAGE;
        }
        const GifImageDesc& desc = gif->Image;
        // An image's own colour map takes precedence over the file's global one.
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        if (map == nullptr || map->Colors == nullptr || desc.Width < 1 || desc.Height < 1) {
            return SURFACE_E_BAD_IMAGE;
        }
        frame.colors = std::min(map->ColorCount, 256);
        for (int i = 0; i < frame.colors; ++i) {
            frame.palette[i] = rgb565(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
        }
        // A logical screen without a usable size falls back to the size of the image.
        int64_t width = gif->SWidth >= 1 ? gif->SWidth : desc.Width;
        int64_t height = gif->SHeight >= 1 ? gif->SHeight : desc.Height;
        // Checked before anything is allocated. The image is tested as well as the canvas because
        // it may be the larger of the two, and the products are 64-bit so that they cannot
        // overflow.
        uint64_t cap = imagePixelCap();
        if (uint64_t(width) * uint64_t(height) > cap || uint64_t(desc.Width) * uint64_t(desc.Height) > cap ||
            width > Surface::MaxDimension || height > Surface::MaxDimension) {
            return SURFACE_E_BAD_IMAGE;
        }
        // Clearing matters because pixels outside the image, and transparent ones, are never
        // written below.
        GraphicsResult result =
            surface.create(loadFlags | Surface::FlagClear, static_cast<int32_t>(width), static_cast<int32_t>(height));
        if (result < 0) {
            return result;
        }
        SurfaceLockInfo lock;
        result = surface.lock(&lock);
        if (result < 0) {
            return result;
        }
        // Sized by the image, not the canvas, since each decoded row has desc.Width pixels even
        // where they fall outside the canvas.
        GifPixelType* line = static_cast<GifPixelType*>(std::malloc(static_cast<size_t>(desc.Width)));
        if (line == nullptr) {
            surface.unlock();
            return E_OUTOFMEMORY;
        }
        // Pitches are in bytes and pixels take two, so halving gives steps in pixels.
        ptrdiff_t xStep = lock.xPitch / 2, yStep = lock.yPitch / 2;
        // Interlaced images arrive in four passes: every 8th row from 0, every 8th from 4, every
        // 4th from 2, every 2nd from 1.
        static const int passStart[4] = {0, 4, 2, 1};
        static const int passStep[4] = {8, 8, 4, 2};
        int passes = desc.Interlace ? 4 : 1;
        result = 0;
        // For an interlaced height of 10 the passes deliver rows 0 and 8, then 4, then 2 and 6,
        // then 1, 3, 5, 7 and 9.
        for (int pass = 0; pass < passes && result == 0; ++pass) {
            int start = desc.Interlace ? passStart[pass] : 0, step = desc.Interlace ? passStep[pass] : 1;
            for (int row = start; row < desc.Height; row += step) {
                if (DGifGetLine(gif, line, desc.Width) != GIF_OK) {
                    result = SURFACE_E_BAD_IMAGE;
                    break;
                }
                int64_t y = int64_t{desc.Top} + row;
                // The row is skipped only after it has been decoded, which keeps the compressed
                // stream in step.
                if (y < 0 || y >= height) {
                    continue;
                }
                for (int x = 0; x < desc.Width; ++x) {
                    int index = line[x];
                    int64_t px = int64_t{desc.Left} + x;
                    if (index == frame.transparent || index >= frame.colors || px < 0 || px >= width) {
                        continue;
                    }
                    lock.bits[px * xStep + y * yStep] = frame.palette[index];
                }
            }
        }
        std::free(line);
        GraphicsResult unlocked = surface.unlock();
        // A decoding error takes precedence over the result of unlocking. Rows drawn before it
        // remain on the surface.
        return result < 0 ? result : unlocked;
    }
}

}  // namespace

GraphicsResult decodeGif(Surface& surface, const uint8_t* data, size_t size, uint32_t loadFlags) {
    GifStream stream{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&stream, gifRead, &error);
    if (gif == nullptr) {
        return error == D_GIF_ERR_NOT_ENOUGH_MEM ? E_OUTOFMEMORY : SURFACE_E_BAD_IMAGE;
    }
    GraphicsResult result = readFirstImage(gif, surface, loadFlags);
    // Reached on success and failure alike. The stream is a local that gif points to, so gif must
    // be closed before this function returns.
    DGifCloseFile(gif, &error);
    return result;
}
