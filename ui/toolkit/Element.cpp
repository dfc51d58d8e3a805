/*
 * Supplies the default behaviour of an element and keeps the single focus pointer that all
 * elements share. Painting runs through paintInBounds, which narrows the clip, calls the virtual
 * paint methods and restores the context.
 */
#include "ui/toolkit/Element.h"

#include "platform/graphics/ClipState.h"
#include "platform/graphics/Graphics.h"
#include "ui/toolkit/Controller.h"

namespace {

Element* g_focused = nullptr;

}  // namespace

Element* focusedElement() { return g_focused; }

Element::~Element() {
    // Keeps focusedElement from returning a deleted element.
    if (g_focused == this) g_focused = nullptr;
}

void Element::layoutIn(Graphics& g, const Rect&) { layout(g); }

void Element::layout(Graphics&) {}

void Element::setFocused(bool focused) {
    if (focused) {
        g_focused = this;
    } else if (g_focused == this) {
        g_focused = nullptr;
    }
}

bool Element::isFocused() const { return g_focused == this; }

Rect Element::getFocusRect() { return getLocalBounds(); }

bool Element::focusPrevious() { return false; }

bool Element::focusNext() { return false; }

bool Element::hitTest(int32_t x, int32_t y) { return rectContains(x, y); }

void Element::onPointerDown(int32_t x, int32_t y) {
    if (m_owner) m_owner->pointerDown(x, y);
}

void Element::paintBackground(Graphics&) {}

void Element::paint(Graphics&) {}

// An element larger than rect sticks out evenly on both sides: width 50 in 30 gives an x offset of
// -10.
void Element::centerIn(const Rect& rect) {
    m_bounds.x = rect.x + (rect.width - m_bounds.width) / 2;
    m_bounds.y = rect.y + (rect.height - m_bounds.height) / 2;
}

void Element::paintInBounds(Graphics& g, bool withBackground) {
    ClipState clip(g, m_bounds);
    if (!g.clipRect().isEmpty()) {
        if (withBackground) paintBackground(g);
        paint(g);
    }
    clip.restore();
}

void Element::paintClipped(Graphics& g) { paintInBounds(g, true); }

void Element::paintContentClipped(Graphics& g) { paintInBounds(g, false); }
