#pragma once
// Turns a finger drag on a scroll pane's content into scrolling that goes on after the release
// and slows to a stop. It receives the captured pointer in the pane's coordinates; everything
// else goes to the pane's owner controller. A drag of less than 20 pixels in total is a tap,
// which the release hands to the content.
#include <cstdint>

#include "ui/toolkit/DelegatingController.h"

class ScrollPane;

class DragScroller : public DelegatingController {
public:
    // A drag starts once the finger has moved this far in total.
    static constexpr int32_t DragThreshold = 20;
    // Deceleration, in 1/10000 pixel per square millisecond, taken twice over per step.
    static constexpr int32_t Deceleration = 4;

    explicit DragScroller(ScrollPane& pane) : m_pane(pane) {}
    ~DragScroller() override = default;

    // The pane's owner.
    Controller* getDelegate() override;
    Element* getElement() override { return nullptr; }

    void pointerDown(int32_t x, int32_t y) override;
    void pointerUp(int32_t x, int32_t y) override;
    void pointerMove(int32_t x, int32_t y) override;
    bool scrollUp() override { return true; }
    bool scrollDown() override { return true; }

    // Advances the kinetic motion; the pane calls it at the start of every layout.
    void step();
    // Positive d scrolls towards the content's end; stops at either end.
    void scrollBy(int32_t d);

    // 1/10000 pixel per millisecond; positive scrolls towards the end, 0 at rest.
    int32_t velocity() const { return m_velocity; }
    bool isDragging() const { return m_dragging; }

private:
    ScrollPane& m_pane;
    int32_t m_lastX = 0;
    int32_t m_lastY = 0;
    bool m_dragging = false;
    int32_t m_moved = 0;
    uint32_t m_lastTick = 0;
    int32_t m_velocity = 0;
};
