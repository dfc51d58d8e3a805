/*
 * Moves one child behind a viewport; the child's y is the scroll position, and the clamp and the
 * thumb are worked out from it. Layout decides whether the bar is needed, sizes the child, clamps
 * y and places the thumb last, since each step reads the result of the one before. A press is
 * tried on the thumb, the track and then the child; bar movement becomes scroll steps of the
 * child's owner.
 */
#include "ui/toolkit/ScrollPane.h"

#include <algorithm>

#include "platform/graphics/ClipState.h"
#include "platform/graphics/Graphics.h"
#include "platform/os/SystemMetrics.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/Controller.h"

ScrollPane::ScrollPane(bool fitWidth) : ScrollPane(nullptr, fitWidth) {}

ScrollPane::ScrollPane(Element* child, bool fitWidth)
    : m_fitWidth(fitWidth), m_child(child), m_scroller(std::make_unique<DragScroller>(*this)) {}

ScrollPane::~ScrollPane() {
    // The scroller was built with a reference to this pane, so it goes first, while the child
    // still exists.
    m_scroller.reset();
    delete m_child;
}

void ScrollPane::setChild(Element* child) {
    // Without this test, setting the same child again would delete it and keep a dangling pointer.
    if (child == m_child) return;
    delete m_child;
    m_child = child;
}

Rect ScrollPane::viewportRect() const {
    return Rect(0, 0, bounds().width - m_track.bounds().width, bounds().height);
}

void ScrollPane::placeChild(Graphics& g, const Rect& viewport) {
    m_child->bounds().x = viewport.x;
    m_child->bounds().width = viewport.width;
    m_child->layout(g);
}

void ScrollPane::layout(Graphics& g) {
    m_scroller->step();
    if (!m_child) {
        m_track.bounds().width = 0;
        m_thumb.bounds().width = 0;
        return;
    }
    const Rect viewport = viewportRect();
    // Hiding the bar widens the viewport, and laying out the child can change its height. So the
    // fit is tested again afterwards, and a child that has grown too tall falls through to the bar
    // code.
    if (m_child->bounds().height <= viewport.height) {
        m_track.bounds().width = 0;
        m_thumb.bounds().width = 0;
        placeChild(g, viewport);
        if (m_child->bounds().height <= viewportRect().height) {
            keepChildInView();
            return;
        }
    }
    const int32_t barWidth = SystemMetrics::verticalScrollBarWidth();
    m_track.setBounds(Rect(bounds().width - barWidth, 0, barWidth, bounds().height));
    m_track.setStyle(styleScrollTrack());
    m_thumb.setStyle(styleScrollThumb());
    // The track already has its width here, so the child is placed beside the bar. Its height may
    // change, hence the clamp and the thumb come later.
    if (m_fitWidth) placeChild(g, viewportRect());
    keepChildInView();
    m_thumb.setBounds(thumbRect());
}

void ScrollPane::keepChildInView() {
    // Content that got shorter (a short text after a long page) must not stay scrolled past its
    // end, which would show an empty panel without a scroll bar.
    const int32_t hidden = std::max(m_child->bounds().height - viewportRect().height, 0);
    // With a child of 300 in a viewport of 100, hidden is 200, so a y of -250 becomes -200. A
    // child that fits has hidden 0 and returns to y 0.
    if (-m_child->bounds().y > hidden) m_child->bounds().y = -hidden;
    if (m_child->bounds().y > 0) m_child->bounds().y = 0;
}

Rect ScrollPane::thumbRect() const {
    const int32_t barWidth = m_track.bounds().width;
    const int32_t trackX = bounds().width - barWidth;
    const int32_t h = bounds().height;
    if (!m_child) return Rect();
    const int32_t c = m_child->bounds().height;
    const int32_t cy = m_child->bounds().y;
    if (c <= 0) return Rect();
    // For a height of 100, a child of 400 and y -100, 200 pixels are hidden below and 100 above.
    // The length is 100 * 100 / 400 = 25 and the top 75 * 100 / 300 = 25. The products are 64-bit
    // so that large sizes do not overflow.
    const int64_t below = c + cy > h ? static_cast<int64_t>(c) + cy - h : 0;
    const int64_t above = cy < 0 ? -static_cast<int64_t>(cy) : 0;
    if (above == 0 && below == 0) return Rect();
    int32_t length = static_cast<int32_t>(static_cast<int64_t>(h) * h / (h + above + below));
    if (length < MinThumbLength) length = MinThumbLength;
    int32_t top = static_cast<int32_t>((h - length) * above / (above + below));
    if (top + length > h) top = h - length;
    return Rect(trackX, top, barWidth, length);
}

void ScrollPane::paint(Graphics& g) {
    if (!m_child) return;
    ClipState clip(g, viewportRect());
    m_child->paintClipped(g);
    // The bar lies outside the viewport, so the clip must end before it is painted.
    clip.restore();
    m_track.paintClipped(g);
    m_thumb.paintClipped(g);
}

void ScrollPane::onPointerDown(int32_t x, int32_t y) {
    toLocal(x, y);
    Controller* owner = this->owner();
    if (m_thumb.hitTest(x, y)) {
        m_thumbAnchor = y - m_thumb.bounds().y;
        m_thumbPointerY = y;
        if (owner) owner->capturePointer(owner, x, y);
    } else if (m_track.hitTest(x, y)) {
        // A tap acts as if the thumb were held at its middle. With the thumb at 25 and 25 long,
        // the anchor is 12 and the pointer starts at 37, so a tap at 80 scrolls down and one at 37
        // does nothing.
        const Rect thumb = thumbRect();
        m_thumbAnchor = thumb.height / 2;
        m_thumbPointerY = thumb.y + m_thumbAnchor;
        scrollToThumbPos(x, y);
    } else if (m_child && m_child->hitTest(x, y)) {
        m_scroller->pointerDown(x, y);
        if (owner) owner->capturePointer(m_scroller.get(), x, y);
    }
}

void ScrollPane::scrollToThumbPos(int32_t, int32_t y) {
    const int32_t previous = m_thumbPointerY;
    m_thumbPointerY = y;
    if (y == previous || !m_child) return;
    Controller* scroller = m_child->owner();
    if (!scroller) return;
    // Each step must move the child: an owner whose scrolling answers true without moving
    // anything would otherwise keep this loop going for ever.
    if (y > previous) {
        while (m_thumbAnchor + thumbRect().y < y) {
            const int32_t before = m_child->bounds().y;
            if (!scroller->scrollDown() || m_child->bounds().y == before) break;
        }
    } else {
        while (m_thumbAnchor + thumbRect().y > y) {
            const int32_t before = m_child->bounds().y;
            if (!scroller->scrollUp() || m_child->bounds().y == before) break;
        }
    }
}

bool ScrollPane::scrollRectIntoViewUp(const Rect& rect) {
    if (!m_child) return false;
    const Rect viewport = viewportRect();
    Rect r = rect;
    r.y += m_child->bounds().y;
    if (r.y >= viewport.y) return false;
    // A rectangle that also reaches the viewport's bottom is cut to its part above the top, and
    // the next line limits the move to one viewport. With a viewport of 100, r.y -250 and height
    // 400, the height becomes 250, r.y becomes -100 and the child moves down by 100.
    if (r.y + r.height >= viewport.y + viewport.height) r.height = viewport.y - r.y;
    if (r.height > viewport.height) r.y = r.y + r.height - viewport.height;
    m_child->bounds().y += viewport.y - r.y;
    return true;
}

bool ScrollPane::scrollRectIntoViewDown(const Rect& rect) {
    if (!m_child) return false;
    const Rect viewport = viewportRect();
    const int32_t viewportBottom = viewport.y + viewport.height;
    Rect r = rect;
    r.y += m_child->bounds().y;
    const int32_t bottom = r.y + r.height;
    if (bottom <= viewportBottom) return false;
    // When the top is already at or above the viewport's top, only the part below the bottom
    // counts. The height limit then keeps the move to one viewport at most.
    if (r.y <= viewport.y) {
        r.y = viewportBottom;
        r.height = bottom - viewportBottom;
    }
    if (r.height > viewport.height) r.height = viewport.height;
    m_child->bounds().y -= r.y + r.height - viewportBottom;
    return true;
}
