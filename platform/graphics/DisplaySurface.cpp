/*
 * Opens, closes and turns the screen. createDib() allocates one bitmap in the shared DisplayState
 * and attaches its pixels to the back buffer. DisplayState keeps the unturned size, while the two
 * surfaces carry the size as drawn, so setOrientation() changes sizes and layout but allocates no
 * new bitmap. The point, caps, pending-change and end-of-draw calls refuse until createDib() has
 * set `open`. The Display must outlive this object, because the destructor reads its state through
 * close().
 */
#include "platform/graphics/DisplaySurface.h"

#include <cstring>
#include <new>

#include "platform/graphics/DibSection.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/DisplayState.h"

namespace {

// These two orientations swap width and height; 1 and 8 keep them.
bool isQuarterTurn(uint32_t orientation) { return orientation == 2 || orientation == 4; }

}  // namespace

DisplaySurface::DisplaySurface(Display& display) : Surface(display) {
    setKind(KindDisplaySurface);
    // A failed allocation leaves the pointer null here; createDib() reports it later as
    // E_OUTOFMEMORY.
    m_backBuffer.reset(new (std::nothrow) Surface(display));
}

DisplaySurface::~DisplaySurface() {
    close();
    m_backBuffer.reset();
}

bool DisplaySurface::isDisplayOpen() const {
    DisplayState* state = display().state();
    return state != nullptr && state->open;
}

GraphicsResult DisplaySurface::createDib(uint32_t flags, int32_t width, int32_t height) {
    if (flags != 0 || width <= 0 || height <= 0 || width > MaxDimension || height > MaxDimension) {
        return E_INVALIDARG;
    }
    DisplayState* state = display().state();
    if (state == nullptr || !m_backBuffer) {
        return E_OUTOFMEMORY;
    }
    if (state->open) {
        return SURFACE_E_ALREADY_OPEN;
    }
    // An orientation chosen while the display was closed counts here: a 240 x 320 bitmap under
    // orientation 2 gives a surface of 320 x 240.
    if (isQuarterTurn(state->requestedOrientation)) {
        setSize(height, width);
    } else {
        setSize(width, height);
    }
    int32_t padW = padded(width), padH = padded(height);
    state->width = static_cast<uint32_t>(width);
    state->height = static_cast<uint32_t>(height);
    state->xPitch = 2;
    state->yPitch = padW * 2;
    state->bitsPerPixel = 16;
    state->formatFlags = DisplayState::FormatDirect | DisplayState::FormatRgb565;
    // The padded width is the stride and the padded height the row count. With padding to even
    // numbers, 239 x 319 gives 240 pixels per row and 320 rows, so yPitch is 480 and the buffer
    // 153600 bytes.
    state->dib = DibSection::create(width, padH, padW);
    if (!state->dib) {
        close();
        return E_OUTOFMEMORY;
    }
    // The bitmap's rows beyond the height are padding of the last pixel pair row.
    state->dibBits = state->dib->bits();
    m_backBuffer->attachDisplayBits(state->dibBits, this->width(), this->height(), state->dib->sizeInBytes());
    m_backBuffer->layoutForOrientation(state->orientation);
    std::memset(state->dibBits, 0, state->dib->sizeInBytes());
    layoutForOrientation(state->orientation);
    // This has to precede the colour call, since setSystemFontColor() refuses a closed display and
    // the strips would not be built.
    state->open = true;
    state->setSystemFontColor(state->systemFontColor);
    return 0;
}

void DisplaySurface::close() {
    DisplayState* state = display().state();
    if (state != nullptr) {
        // Marking the display closed first makes backBuffer() return null. The surfaces are
        // released before the bitmap is freed because the back buffer points into its pixels.
        state->open = false;
    }
    release();
    setKind(KindDisplaySurface);
    if (m_backBuffer) {
        m_backBuffer->release();
    }
    if (state != nullptr) {
        state->dib.reset();
        state->dibBits = nullptr;
        state->capabilityA = false;
        state->capabilityB = false;
    }
}

GraphicsResult DisplaySurface::setOrientation(uint32_t orientation) {
    if (isLocked()) {
        return SURFACE_E_LOCKED;
    }
    // Only the low four bits count: 17 acts as 1, and 16 becomes 0 and is rejected. A mixed value
    // such as 3 leaves the stored orientation unchanged.
    orientation %= 16;
    if (orientation == 0) {
        return SURFACE_E_BAD_ORIENTATION;
    }
    DisplayState* state = display().state();
    if (state == nullptr) {
        return SURFACE_E_DISPLAY_STATE;
    }
    if (orientation == 1 || orientation == 2 || orientation == 4 || orientation == 8) {
        state->requestedOrientation = orientation;
        state->orientation = orientation;
        // Starting from the unturned size keeps repeated turns from adding up: 240 x 320 becomes
        // 320 x 240 under orientation 2 and returns to 240 x 320 under 1.
        int32_t w = static_cast<int32_t>(state->width), h = static_cast<int32_t>(state->height);
        if (isQuarterTurn(orientation)) {
            setSize(h, w);
        } else {
            setSize(w, h);
        }
    }
    if (state->open) {
        layoutForOrientation(state->orientation);
        if (m_backBuffer) {
            m_backBuffer->setSize(width(), height());
            m_backBuffer->layoutForOrientation(state->orientation);
        }
        state->setSystemFontColor(state->systemFontColor);
    }
    return 0;
}

Surface* DisplaySurface::backBuffer() const { return isDisplayOpen() ? m_backBuffer.get() : nullptr; }

GraphicsResult DisplaySurface::convertPoint(SurfacePoint* point) const {
    if (point == nullptr) {
        return E_INVALIDARG;
    }
    if (!isDisplayOpen()) {
        return SURFACE_E_NO_BUFFER;
    }
    // The copies are needed because the cases overwrite point->x before using the old x. The size
    // is the turned one: on a 240 x 320 device under orientation 2, w is 320 and h is 240, so (0,
    // 0) maps to (319, 0) and (239, 319) to (0, 239).
    int32_t x = point->x, y = point->y, w = width(), h = height();
    switch (display().state()->requestedOrientation) {
    case 2:
        point->x = w - 1 - y;
        point->y = x;
        break;
    case 4:
        point->x = y;
        point->y = h - 1 - x;
        break;
    case 8:
        point->x = w - 1 - x;
        point->y = h - 1 - y;
        break;
    default:
        break;
    }
    return 0;
}

GraphicsResult DisplaySurface::getDisplayCaps(uint32_t* caps) const {
    if (caps == nullptr) {
        return E_INVALIDARG;
    }
    if (!isDisplayOpen()) {
        return SURFACE_E_NO_BUFFER;
    }
    const DisplayState* state = display().state();
    *caps = (state->capabilityA ? 1u : 0u) | (state->capabilityB ? 16u : 0u);
    return 0;
}

GraphicsResult DisplaySurface::checkPendingChange() const {
    if (!isDisplayOpen()) {
        return SURFACE_E_NO_BUFFER;
    }
    // The answer is the result code itself, so callers must compare it with
    // SURFACE_E_DISPLAY_CHANGED.
    return display().state()->pendingChange ? SURFACE_E_DISPLAY_CHANGED : SURFACE_E_UNSUPPORTED;
}

GraphicsResult DisplaySurface::clearPendingChange() {
    if (!isDisplayOpen()) {
        return SURFACE_E_NO_BUFFER;
    }
    if (m_backBuffer && (m_backBuffer->flags() & FlagOnDisplay)) {
        return SURFACE_E_DISPLAY_STATE;
    }
    display().state()->pendingChange = false;
    return SURFACE_E_UNSUPPORTED;
}

GraphicsResult DisplaySurface::endDraw() {
    if (!isDisplayOpen()) {
        return SURFACE_E_NO_BUFFER;
    }
    if (!isLocked()) {
        return SURFACE_E_NOT_LOCKED;
    }
    // Only the lock bit is cleared; until then setOrientation() refuses.
    m_flags &= ~FlagLocked;
    return 0;
}
