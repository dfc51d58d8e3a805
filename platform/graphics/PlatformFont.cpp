/*
 * Adapts one owned FontFace to the drawing types used by surfaces. Creation asks the font engine
 * for a face and wraps it only if one came back, so the measuring and drawing methods use the face
 * without a null check. Drawing turns the device context and clip into a TextTarget.
 */
#include "platform/graphics/PlatformFont.h"

#include "platform/core/String.h"
#include "platform/core/Utf8.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/os/FontEngine.h"
#include "platform/os/FontFace.h"

#include <algorithm>
#include <new>

PlatformFont::PlatformFont(std::unique_ptr<FontFace> face) : m_face(std::move(face)) {}

// Defined here because destroying the unique_ptr needs the complete FontFace, which the header
// only declares.
PlatformFont::~PlatformFont() = default;

std::unique_ptr<PlatformFont> PlatformFont::create(const String& face, int32_t pixelHeight,
                                                   bool bold, bool italic, bool underline) {
    try {
        std::unique_ptr<FontFace> opened =
            FontEngine::instance().open(toUtf8(face), pixelHeight, bold, italic, underline);
        if (!opened) return nullptr;
        return std::unique_ptr<PlatformFont>(new PlatformFont(std::move(opened)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int32_t PlatformFont::height() const { return m_face->metrics().height; }
int32_t PlatformFont::internalLeading() const { return m_face->metrics().internalLeading; }
int32_t PlatformFont::advance(char16_t ch) const { return m_face->advance(ch); }

void PlatformFont::drawText(const DeviceContext& dc, const SurfaceRect& clip, int32_t x, int32_t y,
                            const char16_t* text, int32_t count) const {
    TextTarget target;
    target.bits = dc.bits;
    target.width = dc.width;
    target.height = dc.height;
    target.stride = dc.stride;
    // The clip is cut down to the bitmap; one lying wholly outside ends up with left >= right or
    // top >= bottom.
    target.clipLeft = std::max(0, clip.left);
    target.clipTop = std::max(0, clip.top);
    target.clipRight = std::min(dc.width, clip.right);
    target.clipBottom = std::min(dc.height, clip.bottom);
    m_face->drawText(target, x, y, text, count, toRgb565(dc.textColor));
}
