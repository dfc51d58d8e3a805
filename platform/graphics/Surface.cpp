/*
 * Keeps a 16-bit pixel buffer whose memory order follows the display's orientation, and turns
 * rectangle, line and blit requests into addresses and signed steps for the pixel kernels. The
 * buffer comes from create or is lent through attachDisplayBits, and layoutForOrientation sets the
 * origin and steps that the address arithmetic rests on. Drawing calls clip first, then check
 * buffer, lock and display state, then test bounds, and only then form pointers. Filled and copied
 * areas pass through runsFor, which hides the orientation from the code that moves the pixels. A
 * lock or a lent device context sets the same flag, and drawing is refused until it is cleared.
 */
#include "platform/graphics/Surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/DibSection.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/DisplayState.h"
#include "platform/graphics/ImageFile.h"
#include "platform/graphics/RasterOps.h"

// One rectangle as runs along the buffer's contiguous direction: each run a forward sequence of
// words from its lowest address, the next run `step` pixels further.
struct Surface::Runs {
    // Lowest address of the run at the area's left or top edge; with a negative step the later
    // runs lie below it.
    uint16_t* first = nullptr;
    int32_t length = 0;
    int32_t count = 0;
    ptrdiff_t step = 0;
};

namespace {

// A create flag outside this mask is refused with E_INVALIDARG, so a new creation flag needs its
// bit added here.
constexpr uint32_t AllowedCreateFlags = 0xF0F;

SurfaceRect normalized(SurfaceRect r) {
    if (r.right < r.left) {
        std::swap(r.left, r.right);
    }
    if (r.bottom < r.top) {
        std::swap(r.top, r.bottom);
    }
    return r;
}

// Disjoint inputs give a rectangle whose right lies below its left, or bottom below top, so the
// caller has to test the result for emptiness.
SurfaceRect intersected(const SurfaceRect& a, const SurfaceRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Right and bottom are exclusive, so an edge equal to the width or height still passes.
bool inside(const SurfaceRect& r, int32_t width, int32_t height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}

int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The destination area of a blit at (x, y) of size w x h, clipped; moves the given source
// rectangles by the clipping offset and gives them the clipped size. False when nothing is left.
bool clipBlit(int32_t& x, int32_t& y, int64_t w, int64_t h, const SurfaceRect& clip, SurfaceRect& first,
              SurfaceRect* second) {
    // The edges are held in 64 bits because x + w can leave the 32-bit range. A negative size
    // gives reversed edges, which the swaps below put in order.
    int64_t l = x, t = y, r = int64_t{x} + w, b = int64_t{y} + h;
    if (r < l) {
        std::swap(l, r);
    }
    if (b < t) {
        std::swap(t, b);
    }
    int64_t cl = std::max<int64_t>(l, clip.left), ct = std::max<int64_t>(t, clip.top);
    int64_t cr = std::min<int64_t>(r, clip.right), cb = std::min<int64_t>(b, clip.bottom);
    if (cr <= cl || cb <= ct) {
        return false;
    }
    // How far the clip moved the left and top edges. With x = -5, w = 20 and a clip from 0 to 10,
    // dx is 5, so a source rectangle starting at 0 becomes 5 to 15.
    int64_t dx = cl - l, dy = ct - t;
    for (SurfaceRect* rect : {&first, second}) {
        if (rect == nullptr) {
            continue;
        }
        rect->left = clampToInt32(rect->left + dx);
        rect->top = clampToInt32(rect->top + dy);
        // The size comes from the clipped destination, so both rectangles end up equally large
        // even if they differed before.
        rect->right = clampToInt32(int64_t{rect->left} + (cr - cl));
        rect->bottom = clampToInt32(int64_t{rect->top} + (cb - ct));
    }
    x = static_cast<int32_t>(cl);
    y = static_cast<int32_t>(ct);
    return true;
}

// Copies a w x h block between two strided 16-bit layouts.
void copyStrided16(uint16_t* dst, ptrdiff_t dstX, ptrdiff_t dstY, const uint16_t* src, ptrdiff_t srcX,
                   ptrdiff_t srcY, int32_t w, int32_t h) {
    // The steps are signed and in pixels, not bytes. That lets getDC turn any orientation into
    // plain rows with a step of 1, and releaseDC do the reverse by exchanging the two sides.
    for (int32_t y = 0; y < h; ++y) {
        uint16_t* d = dst + y * dstY;
        const uint16_t* s = src + y * srcY;
        for (int32_t x = 0; x < w; ++x) {
            d[x * dstX] = s[x * srcX];
        }
    }
}

}  // namespace

Surface::Surface(Display& display) : m_display(&display) {}

Surface::~Surface() { release(); }

DisplayState* Surface::openState() const {
    DisplayState* state = m_display->state();
    return state != nullptr && state->open ? state : nullptr;
}

// The steps are only valid for the orientation they were computed for. Once the display turns,
// this stays false, and drawing fails with SURFACE_E_DISPLAY_STATE, until layoutForOrientation
// runs again for the new orientation.
bool Surface::displayUsable() const {
    DisplayState* state = openState();
    return state != nullptr && state->isRgb565() && m_layoutOrientation == state->orientation;
}

// Reuses the present buffer if the size is the same or has its sides exchanged, and otherwise
// releases it and allocates another. A size of 0 x 0 just releases and succeeds. Arguments are
// checked before anything changes, but a failure after release() leaves the surface without a
// buffer.
GraphicsResult Surface::create(uint32_t flags, int32_t width, int32_t height) {
    if (openState() == nullptr) {
        return SURFACE_E_DISPLAY_STATE;
    }
    if (isLocked()) {
        return SURFACE_E_LOCKED;
    }
    if (m_kind == KindDisplaySurface) {
        return SURFACE_E_DISPLAY_SURFACE;
    }
    // Refuses unknown bits and contradictions: system with lockable memory, both lockable subkinds
    // at once, a subkind without lockable memory, and read-only with lockable memory.
    if ((flags & ~AllowedCreateFlags) != 0 || ((flags & FlagSystemMemory) && (flags & FlagLockableMemory)) ||
        ((flags & FlagLockableSubA) && (flags & FlagLockableSubB)) ||
        ((flags & (FlagLockableSubA | FlagLockableSubB)) && !(flags & FlagLockableMemory)) ||
        ((flags & FlagReadOnly) && (flags & FlagLockableMemory))) {
        return E_INVALIDARG;
    }
    // The buffer is padded with 16-bit arithmetic; larger or negative sizes would wrap it.
    if (width < 0 || height < 0 || width > MaxDimension || height > MaxDimension) {
        return E_INVALIDARG;
    }
    // A request that names no memory kind gets system memory; this has to be settled before the
    // kinds are compared below.
    if ((flags & MemoryKindMask) == 0) {
        flags |= FlagSystemMemory;
    }
    bool systemMemory = (flags & FlagSystemMemory) != 0;
    bool sameKind = (flags & MemoryKindMask) == (m_flags & MemoryKindMask);
    if (systemMemory && sameKind && m_pixels != nullptr && width != 0 && height != 0 && width == m_width &&
        height == m_height) {
        // Same size: buffer and clip stay, and only the flags are replaced.
        m_flags = flags;
    } else if (systemMemory && sameKind && m_pixels != nullptr && width != 0 && height != 0 && width == m_height &&
               height == m_width) {
        // Sides exchanged, for instance 240 x 320 after 320 x 240: the product of the padded sides
        // is the same, so the buffer still fits. The clip is dropped because it was set for the
        // old sides.
        m_flags = flags;
        m_width = width;
        m_height = height;
        m_clip = {};
    } else {
        release();
        if (width == 0 && height == 0) {
            return 0;
        }
        if (!systemMemory) {
            return SURFACE_E_UNSUPPORTED;
        }
        // Counted in pixels and including the padding. Both sides are padded because, depending on
        // the orientation, either one can become the length of a contiguous line.
        size_t count = static_cast<size_t>(padded(width)) * static_cast<size_t>(padded(height));
        // Allocates at least one element, so that a zero count still yields a buffer that can be
        // told from a failed allocation.
        m_ownedPixels.reset(new (std::nothrow) uint16_t[count > 0 ? count : 1]);
        if (!m_ownedPixels) {
            return E_OUTOFMEMORY;
        }
        m_pixels = m_ownedPixels.get();
        m_bufferSize = count * 2;
        m_flags = flags;
        m_width = width;
        m_height = height;
    }
    // Needed on the reuse paths too, since the sides or the display's orientation may have changed
    // since the last layout.
    layoutForOrientation(m_display->state()->orientation);
    if (flags & FlagClear) {
        // The size is in bytes and covers the padding, so the clear does not depend on the layout.
        std::memset(m_pixels, 0, m_bufferSize);
    }
    return 0;
}

// Returns the surface to its empty state, including the lock flag and the clip; the colour key is
// kept. Only memory held by m_ownedPixels is freed, so bits lent through attachDisplayBits are
// merely forgotten.
GraphicsResult Surface::release() {
    // The context may point into the DIB's bits, so it goes before the DIB.
    m_dc.reset();
    m_dib.reset();
    m_ownedPixels.reset();
    m_kind = KindOrdinary;
    m_flags = 0;
    m_width = 0;
    m_height = 0;
    m_xStep = 0;
    m_yStep = 0;
    m_origin = 0;
    m_bufferSize = 0;
    m_layoutOrientation = 1;
    m_clip = {};
    m_pixels = nullptr;
    m_dibBits = nullptr;
    return 0;
}

// Borrows the bits without taking ownership; they must outlive their use here. The steps and
// origin stay at the zeros release() left, so layoutForOrientation has to follow before
// coordinates map to pixels.
void Surface::attachDisplayBits(uint16_t* bits, int32_t width, int32_t height, size_t bufferSize) {
    release();
    m_kind = KindBackBuffer;
    m_flags = FlagOnDisplay | FlagSystemMemory;
    m_pixels = bits;
    m_width = width;
    m_height = height;
    m_bufferSize = bufferSize;
}

// Sets the mapping index = origin + x * xStep + y * yStep, in pixels from the start of the buffer.
// The origin is chosen so that the lowest pixel in use falls on index 0 whatever the signs of the
// steps.
void Surface::layoutForOrientation(uint32_t orientation) {
    int32_t padW = padded(m_width), padH = padded(m_height);
    switch (orientation) {
    case 2:
        // Columns are contiguous and later columns lie lower. With width 3 and a padded height of
        // 4 the origin is 8: pixel (0,0) is word 8, (0,1) word 9 and (2,0) word 0.
        m_xStep = -padH;
        m_yStep = 1;
        m_origin = (m_width - 1) * padH;
        break;
    case 4:
        // Columns are contiguous but run upwards. With height 3 the origin is 2, so (0,2) is word
        // 0 and (0,0) word 2.
        m_xStep = padH;
        m_yStep = -1;
        m_origin = m_height - 1;
        break;
    case 8:
        // Rows are contiguous with both directions reversed, so the bottom right pixel is word 0.
        m_xStep = -1;
        m_yStep = -padW;
        m_origin = (m_width - 1) + (m_height - 1) * padW;
        break;
    default:
        m_xStep = 1;
        m_yStep = padW;
        m_origin = 0;
        break;
    }
    m_layoutOrientation = orientation;
}

// The key takes effect when this surface is the source of a blt; the destination's own key is not
// consulted.
GraphicsResult Surface::setColorKey(ColorRef key) {
    m_colorKey = key;
    return 0;
}

GraphicsResult Surface::getColorKey(ColorRef* key) const {
    if (key == nullptr) {
        return E_INVALIDARG;
    }
    *key = m_colorKey;
    return 0;
}

// The lock and surface kind are checked before the decoder is handed this surface, so a refused
// load leaves its pixels and size alone.
GraphicsResult Surface::loadFromMemory(uint32_t loadFlags, const void* data, size_t size) {
    if (data == nullptr || size == 0) {
        return E_INVALIDARG;
    }
    DisplayState* state = openState();
    if (state == nullptr) {
        return SURFACE_E_DISPLAY_STATE;
    }
    if (isLocked()) {
        return SURFACE_E_LOCKED;
    }
    if (m_kind == KindDisplaySurface) {
        return SURFACE_E_DISPLAY_SURFACE;
    }
    return state->decodeImage(*this, static_cast<const uint8_t*>(data), size, loadFlags);
}

GraphicsResult Surface::loadFromFile(uint32_t loadFlags, const char16_t* path) {
    if (path == nullptr) {
        return E_INVALIDARG;
    }
    DisplayState* state = openState();
    if (state == nullptr) {
        return SURFACE_E_DISPLAY_STATE;
    }
    if (isLocked()) {
        return SURFACE_E_LOCKED;
    }
    if (m_kind == KindDisplaySurface) {
        return SURFACE_E_DISPLAY_SURFACE;
    }
    // Only the resolved path is opened. A negative result from resolving or opening is returned
    // before the surface is touched.
    char16_t resolved[ImageFile::PathCapacity];
    GraphicsResult result = resolveModulePath(resolved, path, ImageFile::PathCapacity);
    if (result < 0) {
        return result;
    }
    ImageFile file;
    result = file.open(resolved);
    if (result < 0) {
        return result;
    }
    // The decoder reads straight from the file's data, so the file must stay open until it
    // returns.
    result = state->decodeImage(*this, file.data(), file.size(), loadFlags);
    file.close();
    return result;
}

// Null selects the whole surface. Otherwise the edges are put in order and cut to the surface.
GraphicsResult Surface::setClipRect(const SurfaceRect* rect) {
    if (m_pixels == nullptr) {
        return SURFACE_E_NO_BUFFER;
    }
    if (isLocked()) {
        return SURFACE_E_LOCKED;
    }
    if (!displayUsable()) {
        return SURFACE_E_DISPLAY_STATE;
    }
    if (rect == nullptr) {
        m_clip = {0, 0, m_width, m_height};
        return 0;
    }
    // With a width of 100, edges 120 and 80 become left 80 and right 100.
    m_clip.left = std::max(std::min(rect->left, rect->right), std::min(m_width, 0));
    m_clip.right = std::min(std::max(m_width, 0), std::max(rect->left, rect->right));
    m_clip.top = std::max(std::min(rect->top, rect->bottom), std::min(m_height, 0));
    m_clip.bottom = std::min(std::max(m_height, 0), std::max(rect->top, rect->bottom));
    return 0;
}

GraphicsResult Surface::getClipRect(SurfaceRect* rect) const {
    if (rect == nullptr) {
        return E_INVALIDARG;
    }
    if (m_pixels == nullptr) {
        return SURFACE_E_NO_BUFFER;
    }
    if (isLocked()) {
        return SURFACE_E_LOCKED;
    }
    if (!displayUsable()) {
        return SURFACE_E_DISPLAY_STATE;
    }
    *rect = m_clip;
    return 0;
}

// Hands out direct pixel access and blocks drawing, loading and further locks until unlock.
GraphicsResult Surface::lock(SurfaceLockInfo* info) {
    if (m_pixels == nullptr) {
        return SURFACE_E_NO_BUFFER;
    }
    if (info == nullptr) {
        return E_INVALIDARG;
    }
    if (isLocked()) {
        return SURFACE_E_LOCKED;
    }
    if (!displayUsable()) {
        return SURFACE_E_DISPLAY_STATE;
    }
    info->width = m_width;
    info->height = m_height;
    // Pitches are in bytes, hence the factor 2, and can be negative. The bits pointer is the
    // address of pixel (0,0), which in a reversed layout is not the start of the buffer.
    info->xPitch = m_xStep * 2;
    info->yPitch = m_yStep * 2;
    info->bits = m_pixels + m_origin;
    info->format = SurfaceLockInfo::FormatRgb565;
    m_flags |= FlagLocked;
    return 0;
}

GraphicsResult Surface::unlock() {
    if (m_pixels == nullptr) {
        return SURFACE_E_NO_BUFFER;
    }
    if (!isLocked()) {
        return SURFACE_E_NOT_LOCKED;
    }
    // A lent context holds the same lock flag. Only releaseDC may end that lock, because it also
    // copies the drawn pixels back.
    if (m_dc) {
        return SURFACE_E_DC_OUT;
    }
    m_flags &= ~FlagLocked;
    return 0;
}

// Unlike canLock, this does not ask whether the display is open or the layout current.
GraphicsResult Surface::canLockBuffer() const {
    if (m_pixels == nullptr) {
        return SURFACE_E_NO_BUFFER;
    }
    if (isLocked()) {
        return SURFACE_E_LOCKED;
    }
    return (m_flags & MemoryKindMask & FlagLockableMemory) ? 0 : SURFACE_E_NOT_LOCKABLE;
}

GraphicsResult Surface::canLock() const {
    if (m_pixels == nullptr) {
        return SURFACE_E_NO_BUFFER;
    }
    if (isLocked()) {
        return SURFACE_E_LOCKED;
    }
    if (!displayUsable()) {
        return SURFACE_E_DISPLAY_STATE;
    }
    return (m_flags & FlagLockableMemory) ? 0 : SURFACE_E_NOT_LOCKABLE;
}

// Lends a context over the display's own bitmap, or else over a top-down copy that releaseDC
// writes back. Members are changed only after the last possible failure, so an error leaves the
// surface unlocked and unaltered.
GraphicsResult Surface::getDC(DeviceContext** dc) {
    if (dc == nullptr) {
        return E_INVALIDARG;
    }
    if (m_pixels == nullptr) {
        return SURFACE_E_NO_BUFFER;
    }
    if (isLocked()) {
        return SURFACE_E_LOCKED;
    }
    if (!displayUsable()) {
        return SURFACE_E_DISPLAY_STATE;
    }
    std::unique_ptr<DeviceContext> context(new (std::nothrow) DeviceContext);
    if (m_flags & FlagOnDisplay) {
        // The back buffer's pixels are the display's bitmap: lend it as it is.
        DisplayState* state = m_display->state();
        if (!context || state->dib == nullptr) {
            return SURFACE_E_DC_FAILED;
        }
        context->bits = state->dib->bits();
        context->width = static_cast<int32_t>(state->width);
        context->height = static_cast<int32_t>(state->height);
        context->stride = state->dib->stride();
    } else {
        std::unique_ptr<DibSection> dib = DibSection::create(m_width, m_height, padded(m_width));
        if (!dib) {
            return E_OUTOFMEMORY;
        }
        if (!context) {
            return SURFACE_E_DC_FAILED;
        }
        // Starts at pixel (0,0) and follows the surface's steps, so the DIB holds upright rows
        // whatever the orientation.
        copyStrided16(dib->bits(), 1, dib->stride(), m_pixels + m_origin, m_xStep, m_yStep, m_width, m_height);
        context->bits = dib->bits();
        context->width = m_width;
        context->height = m_height;
        context->stride = dib->stride();
        // Has to be read before the DIB is moved into its member on the next line.
        m_dibBits = dib->bits();
        m_dib = std::move(dib);
    }
    m_dc = std::move(context);
    // Keeps other drawing out while the context is lent; for a copied DIB it would be overwritten
    // when releaseDC copies the whole area back.
    m_flags |= FlagLocked;
    *dc = m_dc.get();
    return 0;
}

// Does not check the display, so a context can be given back even after the display has turned;
// the copy uses the surface's own steps.
GraphicsResult Surface::releaseDC(DeviceContext* dc) {
    if (dc == nullptr) {
        return E_INVALIDARG;
    }
    if (m_pixels == nullptr) {
        return SURFACE_E_NO_BUFFER;
    }
    if (!isLocked()) {
        return SURFACE_E_NOT_LOCKED;
    }
    bool onDisplay = (m_flags & FlagOnDisplay) != 0;
    // The flag alone does not tell lock from getDC. Without DIB bits the lock came from lock(),
    // and there is no context to return.
    if (!onDisplay && m_dibBits == nullptr) {
        return SURFACE_E_NOT_LOCKED;
    }
    if (!onDisplay && !m_dib) {
        return SURFACE_E_NO_DIB;
    }
    // Only the context this surface lent out can be given back to it.
    if (dc != m_dc.get()) {
        return E_INVALIDARG;
    }
    m_dc.reset();
    if (!onDisplay) {
        // The reverse of the copy in getDC: width x height pixels go back, and the buffer's
        // padding is left alone.
        copyStrided16(m_pixels + m_origin, m_xStep, m_yStep, m_dibBits, 1, m_dib->stride(), m_width, m_height);
        m_dib.reset();
        m_dibBits = nullptr;
    }
    m_flags &= ~FlagLocked;
    return 0;
}

// Does no clipping itself. Success guarantees a buffer, no lock, write permission and an open
// display with a matching layout, which is why callers may then use m_display->state() without a
// null check.
GraphicsResult Surface::clipAndDrawableChecks() const {
    if (m_pixels == nullptr) {
        return SURFACE_E_NO_BUFFER;
    }
    if (isLocked()) {
        return SURFACE_E_LOCKED;
    }
    if (m_flags & FlagReadOnly) {
        return SURFACE_E_READ_ONLY;
    }
    if (!displayUsable()) {
        return SURFACE_E_DISPLAY_STATE;
    }
    return 0;
}

// Picks the axis with the smaller step as the run direction. The area must be non-empty and within
// the surface, as its edges become addresses unchecked. Surfaces laid out for the same orientation
// give runs that pair up one to one.
Surface::Runs Surface::runsFor(const SurfaceRect& area) const {
    Runs runs;
    int32_t w = area.right - area.left, h = area.bottom - area.top;
    ptrdiff_t index;
    if (std::abs(m_xStep) > std::abs(m_yStep)) {
        runs.length = h;
        runs.count = w;
        runs.step = m_xStep;
        // A run must start at its lowest address, so an upward column starts at bottom - 1. With
        // origin 2, xStep 4, yStep -1 and an area of left 1, top 0, right 3, bottom 2, the index
        // is 2 + 4 - 1 = 5: words 5 and 6 are (1,1) and (1,0), and the next run starts at 9.
        index = m_origin + ptrdiff_t{area.left} * m_xStep + ptrdiff_t{m_yStep > 0 ? area.top : area.bottom - 1} * m_yStep;
    } else {
        runs.length = w;
        runs.count = h;
        runs.step = m_yStep;
        // The same for rows: when x runs downwards in memory, the rightmost pixel has the lowest
        // address.
        index = m_origin + ptrdiff_t{area.top} * m_yStep + ptrdiff_t{m_xStep > 0 ? area.left : area.right - 1} * m_xStep;
    }
    runs.first = m_pixels + index;
    return runs;
}

// An empty clip means no clipping. With a clip set, an area cut away entirely counts as success;
// without one, an empty area fails with SURFACE_E_OUTSIDE.
GraphicsResult Surface::fillRect(const SurfaceRect* rect, ColorRef color, uint32_t flags, const DrawFx* fx) {
    SurfaceRect area = rect != nullptr ? *rect : SurfaceRect{0, 0, m_width, m_height};
    if (!m_clip.isEmpty()) {
        area = intersected(normalized(area), m_clip);
        if (area.isEmpty()) {
            return 0;
        }
    }
    if (GraphicsResult result = clipAndDrawableChecks(); result < 0) {
        return result;
    }
    if (area.isEmpty()) {
        return SURFACE_E_OUTSIDE;
    }
    // With FlagNoBoundsTest the caller has to vouch for the coordinates, because nothing after
    // this checks them.
    if (!(m_flags & FlagNoBoundsTest) && !inside(area, m_width, m_height)) {
        return SURFACE_E_OUTSIDE;
    }
    return fillArea(area, color, flags, fx);
}

GraphicsResult Surface::fillArea(const SurfaceRect& area, ColorRef color, uint32_t flags, const DrawFx* fx) {
    if (flags == 0) {
        uint16_t pixel = toRgb565(color);
        // A whole-surface fill can ignore the layout and cover the buffer in one span, padding
        // included. The byte size is halved to count pixels.
        if ((m_flags & FlagSystemMemory) && area == SurfaceRect{0, 0, m_width, m_height}) {
            fillSpan16(m_pixels, m_bufferSize / 2, pixel);
            return 0;
        }
        Runs runs = runsFor(area);
        uint16_t* run = runs.first;
        for (int32_t i = 0; i < runs.count; ++i, run += runs.step) {
            fillSpan16(run, static_cast<size_t>(runs.length), pixel);
        }
        return 0;
    }
    Runs runs = runsFor(area);
    return m_display->state()->fillRect(runs.first, runs.length, runs.count, runs.step, flags, fx, color);
}

GraphicsResult Surface::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorRef color, uint32_t flags,
                                 const DrawFx* fx) {
    // Ordering the end points by y lets the bounds test below compare only y1 with 0 and only y2
    // with the height.
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (!m_clip.isEmpty()) {
        // Unlike fillRect, a line wholly outside the clip returns clipLine's error instead of
        // success.
        if (GraphicsResult result = clipLine(x1, y1, x2, y2, m_clip); result < 0) {
            return result;
        }
    }
    if (GraphicsResult result = clipAndDrawableChecks(); result < 0) {
        return result;
    }
    if (!(m_flags & FlagNoBoundsTest) &&
        (x1 < 0 || x2 < 0 || y1 < 0 || x1 >= m_width || x2 >= m_width || y2 >= m_height)) {
        return SURFACE_E_OUTSIDE;
    }
    uint16_t* at = m_pixels + m_origin + ptrdiff_t{x1} * m_xStep + ptrdiff_t{y1} * m_yStep;
    const DisplayState* state = m_display->state();
    // Vertical and horizontal lines move by a single constant step, so they go to the simpler axis
    // routine; a single point takes this first branch.
    if (x1 == x2) {
        return state->drawAxisLine(at, y1, y2, m_yStep, color, flags, fx);
    }
    if (y1 == y2) {
        return state->drawAxisLine(at, x1, x2, m_xStep, color, flags, fx);
    }
    return state->drawLine(at, x1, y1, x2, y2, m_xStep, m_yStep, color, flags, fx);
}

// Both areas must have the same size, since only the destination's run length and count are used.
void Surface::copyRuns(const Surface& source, const SurfaceRect& area, const SurfaceRect& from) {
    Runs dst = runsFor(area);
    Runs src = source.runsFor(from);
    size_t bytes = static_cast<size_t>(dst.length) * 2;
    // Within one buffer the runs go in the order that reads every source run before it is
    // overwritten; memmove takes care of the overlap inside a run.
    bool backwards = &source == this && dst.first != src.first && ((dst.first > src.first) == (dst.step > 0));
    for (int32_t n = 0; n < dst.count; ++n) {
        int32_t i = backwards ? dst.count - 1 - n : n;
        std::memmove(dst.first + i * dst.step, src.first + i * src.step, bytes);
    }
}

namespace {

// A packed copy of a source area, for kernels whose source is the destination itself.
struct RunCopy {
    std::unique_ptr<uint16_t[]> pixels;
    // Packs the runs without gaps, so the copy's step equals the run length. Returns false when
    // memory runs out.
    bool make(const uint16_t* first, int32_t length, int32_t count, ptrdiff_t step) {
        size_t total = static_cast<size_t>(length) * static_cast<size_t>(count);
        pixels.reset(new (std::nothrow) uint16_t[total]);
        if (!pixels) {
            return false;
        }
        for (int32_t i = 0; i < count; ++i) {
            std::memcpy(pixels.get() + static_cast<size_t>(i) * length, first + i * step, static_cast<size_t>(length) * 2);
        }
        return true;
    }
};

}  // namespace

// Copies a source area to (x, y). Only the destination's clip applies, and a blit it removes
// entirely succeeds without further checks. Plain copies are done here; the other modes go to the
// display state's kernels.
GraphicsResult Surface::blt(int32_t x, int32_t y, Surface* source, const SurfaceRect* sourceRect, uint32_t flags,
                            const DrawFx* fx) {
    if (source == nullptr) {
        return E_INVALIDARG;
    }
    SurfaceRect from = sourceRect != nullptr ? *sourceRect : SurfaceRect{0, 0, source->m_width, source->m_height};
    if (!m_clip.isEmpty() && !clipBlit(x, y, int64_t{from.right} - from.left, int64_t{from.bottom} - from.top, m_clip,
                                       from, nullptr)) {
        return 0;
    }
    if (m_pixels == nullptr || source->m_pixels == nullptr) {
        return SURFACE_E_NO_BUFFER;
    }
    if (isLocked() || source->isLocked()) {
        return SURFACE_E_LOCKED;
    }
    if (m_flags & FlagReadOnly) {
        return SURFACE_E_READ_ONLY;
    }
    if (!displayUsable() || !source->displayUsable()) {
        return SURFACE_E_DISPLAY_STATE;
    }
    int64_t w = int64_t{from.right} - from.left, h = int64_t{from.bottom} - from.top;
    if (flags == BltTint || flags == (BltTint | BltOpacity)) {
        // A tint without a colour key reads no source pixel: it is a fill of the area.
        if (fx == nullptr) {
            return E_INVALIDARG;
        }
        // Although no source pixel is read, the source has already had to pass the buffer, lock
        // and display checks above.
        SurfaceRect area{x, y, clampToInt32(x + w), clampToInt32(y + h)};
        if (flags == BltTint) {
            return fillRect(&area, fx->opacityOrTint, 0, nullptr);
        }
        DrawFx fill;
        // For a tinted blit opacityOrTint holds the tint, but for a fill it holds the opacity. The
        // tint is therefore passed as the colour and bltOpacity moves into the fill's field.
        fill.opacityOrTint = fx->bltOpacity;
        return fillRect(&area, fx->opacityOrTint, DrawOpacity, &fill);
    }
    if (w < 1 || h < 1) {
        return SURFACE_E_OUTSIDE;
    }
    SurfaceRect area{x, y, clampToInt32(x + w), clampToInt32(y + h)};
    if (!(m_flags & FlagNoBoundsTest) &&
        (int64_t{x} + w > m_width || int64_t{y} + h > m_height || !inside(area, m_width, m_height) ||
         !inside(from, source->m_width, source->m_height))) {
        return SURFACE_E_OUTSIDE;
    }
    if (flags == 0) {
        // Equal sizes and steps mean both buffers have the same layout, so a single move of the
        // whole buffer replaces the run-by-run copy.
        if (x == 0 && y == 0 && from.left == 0 && from.top == 0 && w == m_width && h == m_height &&
            m_width == source->m_width && m_height == source->m_height && m_xStep == source->m_xStep &&
            m_yStep == source->m_yStep && (m_flags & FlagSystemMemory)) {
            std::memmove(m_pixels, source->m_pixels, m_bufferSize);
            return 0;
        }
        copyRuns(*source, area, from);
        return 0;
    }
    Runs dst = runsFor(area);
    Runs src = source->runsFor(from);
    RunCopy copy;
    // The kernels read the source while writing the destination, so a blit within one surface
    // works from a copy to keep written pixels from being read again.
    if (source == this) {
        if (!copy.make(src.first, src.length, src.count, src.step)) {
            return E_OUTOFMEMORY;
        }
        src.first = copy.pixels.get();
        src.step = src.length;
    }
    const DisplayState* state = m_display->state();
    // Any flag beyond colour key, tint and opacity selects the effects kernel.
    if (flags & ~(BltColorKey | BltTint | BltOpacity)) {
        return state->bltEffects(dst.first, src.first, dst.length, dst.count, dst.step, src.step, flags, fx,
                                 source->m_colorKey);
    }
    return state->blt(dst.first, src.first, dst.length, dst.count, dst.step, src.step, flags, fx, source->m_colorKey);
}

// The mask rectangle sets the size of the blit; the source only has to be at least that large.
// Destination and mask are checked before the source, which decides the error returned when
// several fail.
GraphicsResult Surface::alphaBlt(int32_t x, int32_t y, Surface* source, const SurfaceRect* sourceRect, Surface* mask,
                                 const SurfaceRect* maskRect, uint32_t flags, const DrawFx* fx) {
    if (source == nullptr || mask == nullptr) {
        return E_INVALIDARG;
    }
    SurfaceRect from = sourceRect != nullptr ? *sourceRect : SurfaceRect{0, 0, source->m_width, source->m_height};
    SurfaceRect maskFrom = maskRect != nullptr ? *maskRect : SurfaceRect{0, 0, mask->m_width, mask->m_height};
    // The mask is measured and moved first, and the source rectangle follows by the same offset
    // and receives the same clipped size.
    if (!m_clip.isEmpty() && !clipBlit(x, y, int64_t{maskFrom.right} - maskFrom.left,
                                       int64_t{maskFrom.bottom} - maskFrom.top, m_clip, maskFrom, &from)) {
        return 0;
    }
    if (m_pixels == nullptr || mask->m_pixels == nullptr) {
        return SURFACE_E_NO_BUFFER;
    }
    if (isLocked() || mask->isLocked()) {
        return SURFACE_E_LOCKED;
    }
    if (m_flags & FlagReadOnly) {
        return SURFACE_E_READ_ONLY;
    }
    if (!displayUsable() || !mask->displayUsable()) {
        return SURFACE_E_DISPLAY_STATE;
    }
    if (source->m_pixels == nullptr) {
        return SURFACE_E_NO_BUFFER;
    }
    if (source->isLocked()) {
        return SURFACE_E_LOCKED;
    }
    if (!source->displayUsable()) {
        return SURFACE_E_DISPLAY_STATE;
    }
    int64_t w = int64_t{maskFrom.right} - maskFrom.left, h = int64_t{maskFrom.bottom} - maskFrom.top;
    if (w < 1 || h < 1 || w > int64_t{from.right} - from.left || h > int64_t{from.bottom} - from.top) {
        return SURFACE_E_OUTSIDE;
    }
    SurfaceRect area{x, y, clampToInt32(x + w), clampToInt32(y + h)};
    if (!(m_flags & FlagNoBoundsTest) &&
        (int64_t{x} + w > m_width || int64_t{y} + h > m_height || !inside(area, m_width, m_height) ||
         !inside(from, source->m_width, source->m_height) || !inside(maskFrom, mask->m_width, mask->m_height))) {
        return SURFACE_E_OUTSIDE;
    }
    // Takes the top left part of the source at the mask's size: a 10 x 10 mask over a 32 x 32
    // source uses its first 10 columns and rows. The casts cannot overflow, as w and h do not
    // exceed the source rectangle.
    SurfaceRect used{from.left, from.top, static_cast<int32_t>(from.left + w), static_cast<int32_t>(from.top + h)};
    Runs dst = runsFor(area);
    Runs src = source->runsFor(used);
    Runs msk = mask->runsFor(maskFrom);
    // Source and mask are copied independently, since either or both may be this surface. The
    // copies must live until maskBlt returns.
    RunCopy sourceCopy, maskCopy;
    if (source == this) {
        if (!sourceCopy.make(src.first, src.length, src.count, src.step)) {
            return E_OUTOFMEMORY;
        }
        src.first = sourceCopy.pixels.get();
        src.step = src.length;
    }
    if (mask == this) {
        if (!maskCopy.make(msk.first, msk.length, msk.count, msk.step)) {
            return E_OUTOFMEMORY;
        }
        msk.first = maskCopy.pixels.get();
        msk.step = msk.length;
    }
    return m_display->state()->maskBlt(dst.first, src.first, msk.first, dst.length, dst.count, dst.step, src.step,
                                       msk.step, flags, fx);
}
