#pragma once
// A picture that can draw itself onto a surface. The toolkit's images implement it, so that the
// drawing context can place them without knowing how they are stored or loaded.
#include <cstdint>

#include "platform/graphics/GraphicsResult.h"

class Surface;

class Drawable {
public:
    virtual ~Drawable() = default;
    // Draws with the top-left corner at (x, y) of the target.
    virtual GraphicsResult draw(Surface& target, int32_t x, int32_t y) = 0;
};
