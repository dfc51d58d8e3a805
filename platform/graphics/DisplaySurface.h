#pragma once
// The screen: a surface of its own kind that holds no pixels and owns the back buffer, an
// ordinary surface whose pixels are the display's RGB565 memory bitmap. The frame opens it with
// the window's size, draws every frame into backBuffer() and copies the changed part to the
// window through the back buffer's device context.
#include <cstdint>
#include <memory>

#include "platform/graphics/Surface.h"

struct SurfacePoint {
    int32_t x = 0;
    int32_t y = 0;
};

class DisplaySurface : public Surface {
public:
    static constexpr uint32_t OrientationUpright = 1;
    static constexpr uint32_t OrientationQuarter = 2;
    static constexpr uint32_t OrientationQuarterBack = 4;
    static constexpr uint32_t OrientationHalf = 8;

    explicit DisplaySurface(Display& display);
    ~DisplaySurface() override;

    GraphicsResult createDib(uint32_t flags, int32_t width, int32_t height);
    void close();
    GraphicsResult setOrientation(uint32_t orientation);
    Surface* backBuffer() const;
    // Native device coordinates -> coordinates of the current drawing orientation.
    GraphicsResult convertPoint(SurfacePoint* point) const;
    GraphicsResult getDisplayCaps(uint32_t* caps) const;
    GraphicsResult checkPendingChange() const;
    GraphicsResult clearPendingChange();
    GraphicsResult endDraw();

private:
    bool isDisplayOpen() const;

    std::unique_ptr<Surface> m_backBuffer;
};
