/*
 * Scrolls the pane's child while the finger drags and lets it run on after the release. Moves are
 * summed until they reach the threshold; from then on each one goes to scrollBy, which also marks
 * the drag as begun. The release either turns the last move into a velocity or, without a drag,
 * presses the child. Each step call then uses up part of that velocity.
 */
#include "ui/toolkit/DragScroller.h"

#include <algorithm>
#include <limits>

#include "ui/toolkit/ScrollPane.h"
#include "ui/toolkit/ToolkitClock.h"

Controller* DragScroller::getDelegate() { return m_pane.owner(); }

void DragScroller::pointerDown(int32_t x, int32_t y) {
    m_dragging = false;
    m_velocity = 0;
    m_moved = 0;
    m_lastX = x;
    m_lastY = y;
    m_lastTick = ToolkitClock::tickCount();
}

void DragScroller::pointerMove(int32_t x, int32_t y) {
    const int32_t d = m_lastY - y;
    m_moved += d;
    m_lastX = x;
    m_lastY = y;
    // Moves of 8, 8 and 8 pass on the third, at 24 in total; only that last 8 is scrolled.
    if (!m_dragging && m_moved > -DragThreshold && m_moved < DragThreshold) return;
    m_lastTick = ToolkitClock::tickCount();
    m_moved = d;
    scrollBy(d);
}

void DragScroller::pointerUp(int32_t x, int32_t y) {
    if (m_dragging) {
        const uint32_t now = ToolkitClock::tickCount();
        uint32_t elapsed = now - m_lastTick;
        if (elapsed == 0) elapsed = 1;
        // The last move's distance over the time since that move: 12 pixels released 10 ms later
        // give 12000, or 1.2 pixels per millisecond. A finger that rests before the release leaves
        // little speed.
        m_velocity = static_cast<int32_t>(static_cast<int64_t>(m_moved) * 10000 / elapsed);
        m_lastTick = now;
        return;
    }
    if (Element* child = m_pane.child()) child->onPointerDown(x, y);
}

void DragScroller::scrollBy(int32_t d) {
    Element* child = m_pane.child();
    if (!child || d == 0) return;
    const int32_t offset = -child->bounds().y;
    const Rect viewport = m_pane.viewportRect();
    if (d < 0) {
        if (offset + d < 0) d = -offset;
        m_pane.scrollRectIntoViewUp(Rect(0, offset + d, viewport.width, -d));
        m_dragging = true;
        return;
    }
    m_dragging = true;
    // With content 300 high, a viewport of 100 and offset 190, a d of 20 is cut to 10. Content
    // shorter than the viewport makes d negative, which the last test drops.
    if (child->bounds().height < offset + viewport.height + d) {
        d = child->bounds().height - (offset + viewport.height);
    }
    if (d >= 1) m_pane.scrollRectIntoViewDown(Rect(0, offset + viewport.height, viewport.width, d));
}

namespace {

// A whole-pixel distance; scrollBy stops at the content's ends anyway.
int32_t pixels(int64_t s) {
    const int64_t d = s / 10000;
    return static_cast<int32_t>(std::clamp<int64_t>(d, std::numeric_limits<int32_t>::min() + 1,
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

void DragScroller::step() {
    if (m_velocity == 0) return;
    const uint32_t now = ToolkitClock::tickCount();
    // 64 bits: after a long pause dt is large enough to overflow the products in 32.
    const int64_t dt = static_cast<uint32_t>(now - m_lastTick);
    m_lastTick = now;
    int64_t velocity = m_velocity;
    if (velocity > 0) {
        // Distance under constant deceleration: velocity 12000 over 50 ms gives 595000, so 59
        // pixels, and leaves 11800. A dt beyond half the velocity would turn s negative; the test
        // below stops the content from running backwards.
        const int64_t s = velocity * dt - 2 * dt * dt;
        if (s > 0) scrollBy(pixels(s));
        velocity -= Deceleration * dt;
        if (velocity < 0) velocity = 0;
    } else {
        const int64_t s = velocity * dt + 2 * dt * dt;
        if (s < 0) scrollBy(pixels(s));
        velocity += Deceleration * dt;
        if (velocity > 0) velocity = 0;
    }
    m_velocity = static_cast<int32_t>(velocity);
    scheduleUpdate();
}
