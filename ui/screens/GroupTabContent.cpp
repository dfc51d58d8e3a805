/*
 * Places a bar at the top and the current page in the height left under it, for example a bar 24
 * high in an area of 300 leaves 276. The page is not a child, so painting and presses handle it
 * separately from the base class.
 */
#include "ui/screens/GroupTabContent.h"

void GroupTabContent::setBar(Element* bar) {
    m_bar = bar;
    addChild(bar);
}

void GroupTabContent::layout(Graphics& g) {
    const int32_t width = bounds().width;
    const int32_t height = bounds().height;
    int32_t barBottom = 0;
    int32_t barHeight = 0;
    if (m_bar) {
        // Height zero is only a start value; the bar's own layout sets the real one.
        m_bar->setBounds(Rect(0, 0, width, 0));
        m_bar->layout(g);
        barHeight = m_bar->bounds().height;
        barBottom = m_bar->bounds().y + barHeight;
    }
    if (m_shown) {
        m_shown->setBounds(Rect(0, barBottom, width, height - barHeight));
        m_shown->layout(g);
    }
}

void GroupTabContent::paint(Graphics& g) {
    ContainerElement::paint(g);
    if (m_shown) m_shown->paintClipped(g);
}

void GroupTabContent::onPointerDown(int32_t x, int32_t y) {
    // The base class gets the untranslated point, so the conversion works on copies.
    int32_t lx = x;
    int32_t ly = y;
    toLocal(lx, ly);
    if (m_shown && m_shown->hitTest(lx, ly)) {
        m_shown->onPointerDown(lx, ly);
        return;
    }
    ContainerElement::onPointerDown(x, y);
}
