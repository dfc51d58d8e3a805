#pragma once
// The bare box of the element tree: bounds in the parent's coordinates, an owner controller that
// receives the presses the element does not handle, and the keyboard focus, of which there is
// one for the whole user interface (focusedElement). Everything the screens draw derives from it.
#include <cstdint>

#include "platform/graphics/Rect.h"

class Controller;
class Graphics;

class Element {
public:
    Element() = default;
    // Clears the focus when it is this element.
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // A parent gives the element a place; the usual override takes x and width and then lays
    // out, computing the height for that width.
    virtual void layoutIn(Graphics& g, const Rect& rect);
    // Works from the width the element already has; keeps the size by default.
    virtual void layout(Graphics& g);
    virtual void setFocused(bool focused);
    // What a scroll pane keeps visible, in local coordinates.
    virtual Rect getFocusRect();
    // Move a focus inside the element; false when there is nothing further that way.
    virtual bool focusPrevious();
    virtual bool focusNext();
    // The point is in the parent's coordinates; right and bottom edges are outside.
    virtual bool hitTest(int32_t x, int32_t y);
    // The point is in the parent's coordinates; by default it goes to the owner.
    virtual void onPointerDown(int32_t x, int32_t y);
    virtual void paintBackground(Graphics& g);
    virtual void paint(Graphics& g);

    Rect getLocalBounds() const { return Rect(0, 0, m_bounds.width, m_bounds.height); }
    void centerIn(const Rect& rect);
    // Narrows the context to the bounds (origin at the top-left) and paints background and
    // content, unless nothing of the element is inside the clip.
    void paintClipped(Graphics& g);
    // As paintClipped, content only.
    void paintContentClipped(Graphics& g);
    void toLocal(int32_t& x, int32_t& y) const {
        x -= m_bounds.x;
        y -= m_bounds.y;
    }
    Rect parentAreaInLocal(const Rect& rect) const {
        return Rect(-m_bounds.x, -m_bounds.y, rect.width, rect.height);
    }
    bool rectContains(int32_t x, int32_t y) const {
        return x >= m_bounds.x && x < m_bounds.x + m_bounds.width && y >= m_bounds.y &&
               y < m_bounds.y + m_bounds.height;
    }
    bool isFocused() const;

    Controller* owner() const { return m_owner; }
    void setOwner(Controller* owner) { m_owner = owner; }
    bool isFocusable() const { return m_focusable; }
    void setFocusable(bool focusable) { m_focusable = focusable; }

    const Rect& bounds() const { return m_bounds; }
    Rect& bounds() { return m_bounds; }
    void setBounds(const Rect& bounds) { m_bounds = bounds; }
    void setPosition(int32_t x, int32_t y) {
        m_bounds.x = x;
        m_bounds.y = y;
    }
    void setSize(int32_t width, int32_t height) {
        m_bounds.width = width;
        m_bounds.height = height;
    }

private:
    void paintInBounds(Graphics& g, bool withBackground);

    Controller* m_owner = nullptr;
    bool m_focusable = false;
    Rect m_bounds;
};

// The element that has the keyboard focus, or null. UI thread only.
Element* focusedElement();
