/*
 * A press stops any running motion and captures the pointer; moves shift the strip offset
 * directly, and the release either passes a tap to the strip or leaves a starting velocity. From
 * then on step carries the motion, asking for another update after each advance, until the
 * velocity is zero. The release speed comes from the distance and tick that the last drag move
 * recorded.
 */
#include "ui/toolkit/TabStripScroller.h"

#include <algorithm>
#include <climits>

#include "ui/toolkit/DragScroller.h"
#include "ui/toolkit/TabBar.h"
#include "ui/toolkit/TabStrip.h"
#include "ui/toolkit/ToolkitClock.h"

namespace {

int32_t movedBy(int32_t offset, int64_t distance) {
    int64_t moved = int64_t{offset} - distance / 10000;
    return static_cast<int32_t>(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX));
}

}  // namespace

Controller* TabStripScroller::getDelegate() { return m_bar.owner(); }

void TabStripScroller::pointerDown(int32_t x, int32_t y) {
    if (Controller* delegate = getDelegate()) {
        delegate->capturePointer(this, x, y);
    }
    m_dragging = false;
    m_velocity = 0;
    m_moved = 0;
    m_lastX = x;
    m_lastY = y;
    m_lastTick = ToolkitClock::tickCount();
}

void TabStripScroller::pointerMove(int32_t x, int32_t y) {
    int32_t d = m_lastX - x;
    m_moved += d;
    m_lastX = x;
    m_lastY = y;
    // Until the drag starts, m_moved adds up the whole travel; afterwards it holds only the latest
    // move, which the release needs for its speed.
    if (!m_dragging && -DragScroller::DragThreshold < m_moved && m_moved < DragScroller::DragThreshold) {
        return;
    }
    m_lastTick = ToolkitClock::tickCount();
    m_moved = d;
    m_dragging = true;
    m_bar.setStripOffset(m_bar.stripOffset() - d);
    repaint();
}

void TabStripScroller::pointerUp(int32_t, int32_t) {
    if (!m_dragging) {
        m_bar.strip()->onPointerDown(m_lastX, m_lastY);
        return;
    }
    uint32_t now = ToolkitClock::tickCount();
    // At least 1 ms, so a release in the same tick does not divide by zero; 6 pixels in 12 ms give
    // 5000.
    int64_t elapsed = std::max<int64_t>(now - m_lastTick, 1);
    m_velocity = static_cast<int32_t>(int64_t{m_moved} * 10000 / elapsed);
    m_lastTick = now;
}

void TabStripScroller::step() {
    if (m_velocity == 0) {
        return;
    }
    uint32_t now = ToolkitClock::tickCount();
    // 64 bits: after a long pause the distance term alone would not fit in 32.
    int64_t dt = static_cast<uint32_t>(now - m_lastTick);
    m_lastTick = now;
    int64_t velocity = m_velocity;
    int64_t slowing = int64_t{DragScroller::Deceleration} * dt;
    if (velocity > 0) {
        int64_t s = velocity * dt - slowing / 2 * dt;
        // After a pause of more than twice the stopping time the distance turns negative; the
        // strip then stays put instead of running backwards.
        if (s > 0) {
            m_bar.setStripOffset(movedBy(m_bar.stripOffset(), s));
        }
        velocity = std::max<int64_t>(velocity - slowing, 0);
    } else {
        int64_t s = velocity * dt + slowing / 2 * dt;
        if (s < 0) {
            m_bar.setStripOffset(movedBy(m_bar.stripOffset(), s));
        }
        velocity = std::min<int64_t>(velocity + slowing, 0);
    }
    m_velocity = static_cast<int32_t>(velocity);
    scheduleUpdate();
}
