#pragma once
// The realised font a FontRecord selects into a surface's device context: a face of the Linux
// font layer at one pixel size. Measures whole-pixel advances and draws anti-aliased text into
// the context's RGB565 bits at exactly those advances.
#include <cstdint>
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/graphics/Surface.h"

class FontFace;
class String;
struct DeviceContext;

class PlatformFont {
public:
    // Null when not even the fallback face can be loaded.
    static std::unique_ptr<PlatformFont> create(const String& face, int32_t pixelHeight, bool bold,
                                                bool italic, bool underline);
    ~PlatformFont();
    PlatformFont(const PlatformFont&) = delete;
    PlatformFont& operator=(const PlatformFont&) = delete;

    int32_t height() const;
    int32_t internalLeading() const;
    int32_t advance(char16_t ch) const;

    // Draws in the context's text colour with the top-left of the text cell at (x, y); nothing
    // lands outside the clip (context pixels, right and bottom exclusive) or the bitmap.
    void drawText(const DeviceContext& dc, const SurfaceRect& clip, int32_t x, int32_t y,
                  const char16_t* text, int32_t count) const;

private:
    explicit PlatformFont(std::unique_ptr<FontFace> face);
    std::unique_ptr<FontFace> m_face;
};
