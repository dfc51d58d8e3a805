#pragma once
// The RGB565 pixel rules behind the surface operations: line clipping, lines, fills and blits at
// full, half and partial opacity, colour-keyed and tinted blits, blits through a grey mask and the
// colour effects. Surface checks and clips, then calls these with plain run addresses; each run
// is a forward sequence of 16-bit words and the steps between runs are signed, in pixels.
#include <cstddef>
#include <cstdint>

#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsResult.h"

struct DrawFx;
struct SurfaceRect;

// Stands for the RGB565 rules; a display of another format would carry another set. Holds no
// data the kernels read.
class RasterOps {
public:
    RasterOps() = default;
    virtual ~RasterOps() = default;
};

// Cohen-Sutherland clip of a segment to the clip rectangle (an empty one clips nothing); the end
// points are changed in place. 0, or SURFACE_E_OUTSIDE when nothing of the segment is inside.
GraphicsResult clipLine(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, const SurfaceRect& clip);

GraphicsResult rasterAxisLine(const RasterOps& ops, uint16_t* first, int32_t firstCoord, int32_t lastCoord,
                              ptrdiff_t step, ColorRef color, uint32_t flags, const DrawFx* fx);
GraphicsResult rasterLine(const RasterOps& ops, uint16_t* at, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          ptrdiff_t xStep, ptrdiff_t yStep, ColorRef color, uint32_t flags, const DrawFx* fx);
GraphicsResult rasterFillRect(const RasterOps& ops, uint16_t* first, int32_t runLength, int32_t runCount,
                              ptrdiff_t runStep, uint32_t flags, const DrawFx* fx, ColorRef color);
GraphicsResult rasterBlt(const RasterOps& ops, uint16_t* dst, const uint16_t* src, int32_t runLength,
                         int32_t runCount, ptrdiff_t dstStep, ptrdiff_t srcStep, uint32_t flags, const DrawFx* fx,
                         ColorRef colorKey);
GraphicsResult rasterBltEffects(const RasterOps& ops, uint16_t* dst, const uint16_t* src, int32_t runLength,
                                int32_t runCount, ptrdiff_t dstStep, ptrdiff_t srcStep, uint32_t flags,
                                const DrawFx* fx, ColorRef colorKey);
GraphicsResult rasterMaskBlt(const RasterOps& ops, uint16_t* dst, const uint16_t* src, const uint16_t* mask,
                             int32_t runLength, int32_t runCount, ptrdiff_t dstStep, ptrdiff_t srcStep,
                             ptrdiff_t maskStep, uint32_t flags, const DrawFx* fx);

// Fills n pixels with one 16-bit store for a start at 2 modulo 4, then pixel pairs as 32-bit
// words, then one store for an odd last pixel.
void fillSpan16(uint16_t* at, size_t count, uint16_t pixel);
