#pragma once
// The toolkit's scrolling container: one owned child seen through a viewport, scrolled by moving
// the child's y (the offset is minus that y), with a scroll bar on the right edge while the child
// is taller than the viewport. Scrolls by the owner's keys (the scroll-into-view operations), a
// tap on the track, a drag of the thumb and a kinetic drag of the content (DragScroller).
#include <cstdint>
#include <memory>

#include "ui/toolkit/DragScroller.h"
#include "ui/toolkit/ScrollThumb.h"
#include "ui/toolkit/StyledElement.h"

class ScrollPane : public StyledElement {
public:
    // The smallest thumb length.
    static constexpr int32_t MinThumbLength = 16;

    // The owner sets the child and the owner controller before the first layout. With fitWidth
    // the child takes the viewport's width while the scroll bar shows.
    explicit ScrollPane(bool fitWidth);
    ScrollPane(Element* child, bool fitWidth);
    // Deletes the drag scroller and the child.
    ~ScrollPane() override;

    // Steps the kinetic motion, then sizes the child, the track and the thumb.
    void layout(Graphics& g) override;
    // The child clipped to the viewport, then the track and the thumb.
    void paint(Graphics& g) override;
    // Thumb: drag it (the owner captures for itself and calls scrollToThumbPos from its
    // pointerMove); track: step towards the tap; content: a drag (captured for the scroller).
    void onPointerDown(int32_t x, int32_t y) override;
    bool focusPrevious() override { return false; }
    bool focusNext() override { return false; }

    // The local bounds less the track's current width.
    Rect viewportRect() const;
    // In the pane's coordinates; empty when nothing is hidden.
    Rect thumbRect() const;
    // The rectangle is in the child's coordinates; true when the child was moved.
    bool scrollRectIntoViewUp(const Rect& rect);
    bool scrollRectIntoViewDown(const Rect& rect);
    // Steps the owner's scrolling until the held point of the thumb reaches y; x is ignored.
    void scrollToThumbPos(int32_t x, int32_t y);

    Element* child() const { return m_child; }
    // Takes the child, deleting the one before.
    void setChild(Element* child);
    DragScroller& dragScroller() { return *m_scroller; }
    const StyledElement& track() const { return m_track; }
    const ScrollThumb& thumb() const { return m_thumb; }
    int32_t scrollOffset() const { return m_child ? -m_child->bounds().y : 0; }
    bool fitsWidth() const { return m_fitWidth; }

private:
    void placeChild(Graphics& g, const Rect& viewport);
    void keepChildInView();

    bool m_fitWidth;
    StyledElement m_track;
    ScrollThumb m_thumb;
    int32_t m_thumbAnchor = 0;
    int32_t m_thumbPointerY = 0;
    Element* m_child = nullptr;
    std::unique_ptr<DragScroller> m_scroller;
};
