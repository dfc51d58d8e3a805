#pragma once
// Narrows a drawing context to one element's box for the time that element paints: the clip
// becomes its overlap with the box and the origin moves to the box's corner. restore() puts both
// back; held on the painter's stack, it nests with the element tree.
#include "platform/graphics/GraphicsResult.h"
#include "platform/graphics/Rect.h"

class Graphics;

class ClipState {
public:
    ClipState(Graphics& graphics, const Rect& rect);
    ClipState(const ClipState&) = delete;
    ClipState& operator=(const ClipState&) = delete;

    GraphicsResult restore();

private:
    Graphics& m_graphics;
    Rect m_savedClip;
    int32_t m_savedX;
    int32_t m_savedY;
};
