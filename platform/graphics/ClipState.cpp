/*
 * Saves a context's clip and origin, narrows both, and puts them back only when restore() is
 * called.
 */
#include "platform/graphics/ClipState.h"

#include "platform/graphics/Graphics.h"

ClipState::ClipState(Graphics& graphics, const Rect& rect)
    : m_graphics(graphics),
      m_savedClip(graphics.m_clip),
      m_savedX(graphics.m_originX),
      m_savedY(graphics.m_originY) {
    graphics.m_clip.intersect(rect);
    // The intersection comes first because rect is in the old coordinates; afterwards a clip edge
    // at rect.x becomes 0.
    graphics.m_clip.translate(-rect.x, -rect.y);
    graphics.m_originX += rect.x;
    graphics.m_originY += rect.y;
    graphics.applyClip();
}

GraphicsResult ClipState::restore() {
    m_graphics.m_clip = m_savedClip;
    m_graphics.m_originX = m_savedX;
    m_graphics.m_originY = m_savedY;
    return m_graphics.applyClip();
}
