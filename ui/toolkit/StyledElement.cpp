/*
 * Paints a box from its style and converts between inner and outer sizes by counting one pixel for
 * each bordered side. The sides are read at the time of the call, so the style must be set before
 * the size.
 */
#include "ui/toolkit/StyledElement.h"

#include "platform/graphics/Graphics.h"

namespace {

constexpr double GradientFactor = 0.25;

}  // namespace

void StyledElement::paintBackground(Graphics& g) {
    const Rect local = getLocalBounds();
    switch (m_style.backgroundKind) {
        case Style::BackgroundSolid:
            g.fillRect(local, m_style.backgroundColour, 255);
            break;
        case Style::BackgroundHalf:
            g.fillRect(local, m_style.backgroundColour, 128);
            break;
        case Style::BackgroundHGradient:
            g.fillHGradient(local, m_style.backgroundColour, GradientFactor);
            break;
        case Style::BackgroundVGradient:
            g.fillVGradient(local, m_style.backgroundColour, GradientFactor);
            break;
        // Any other kind gets no fill, but the border below is still drawn.
        default:
            break;
    }
    g.drawBorder(local, m_style.borderSides, m_style.borderColour, m_style.corner);
}

void StyledElement::paint(Graphics&) {}

void StyledElement::paintWithWhiteDefault(Graphics& g) {
    // White goes down before paintBackground, or it would cover the border.
    if (m_style.backgroundKind == Style::BackgroundNone) {
        g.fillRect(getLocalBounds(), 0x00FFFFFF, 255);
    }
    paintBackground(g);
}

// Reverses getContentBounds: an inner width of 50 with only a left border gives 51, and the
// content is 50 wide again.
void StyledElement::setOuterWidth(int32_t innerWidth) {
    bounds().width = innerWidth + (m_style.hasSide(Style::BorderLeft) ? 1 : 0) +
                     (m_style.hasSide(Style::BorderRight) ? 1 : 0);
}

void StyledElement::setOuterHeight(int32_t innerHeight) {
    bounds().height = innerHeight + (m_style.hasSide(Style::BorderTop) ? 1 : 0) +
                      (m_style.hasSide(Style::BorderBottom) ? 1 : 0);
}

// The result is relative to the element's own corner, so it starts at 0 or 1 whatever the position
// of the box.
Rect StyledElement::getContentBounds() const {
    const int32_t left = m_style.hasSide(Style::BorderLeft) ? 1 : 0;
    const int32_t top = m_style.hasSide(Style::BorderTop) ? 1 : 0;
    const int32_t right = m_style.hasSide(Style::BorderRight) ? 1 : 0;
    const int32_t bottom = m_style.hasSide(Style::BorderBottom) ? 1 : 0;
    return Rect(left, top, bounds().width - left - right, bounds().height - top - bottom);
}
