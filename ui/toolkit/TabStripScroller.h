#pragma once
// Turns a finger drag across a TabBar's captions into horizontal scrolling that goes on after the
// release and slows to a stop, with the scroll pane's constants. It gets the captured pointer in
// the bar's coordinates; a drag of less than 20 pixels in total is a tap on the strip.
#include <cstdint>

#include "ui/toolkit/DelegatingController.h"

class TabBar;

class TabStripScroller final : public DelegatingController {
public:
    explicit TabStripScroller(TabBar& bar) : m_bar(bar) {}
    ~TabStripScroller() override = default;

    // The bar's owner.
    Controller* getDelegate() override;
    Element* getElement() override { return nullptr; }

    void pointerDown(int32_t x, int32_t y) override;
    void pointerMove(int32_t x, int32_t y) override;
    void pointerUp(int32_t x, int32_t y) override;

    // Advances the kinetic motion; the bar calls it at the start of every layout.
    void step();

    // 1/10000 pixel per millisecond; positive moves the captions left.
    int32_t velocity() const { return m_velocity; }
    bool isDragging() const { return m_dragging; }

private:
    TabBar& m_bar;
    int32_t m_lastX = 0;
    int32_t m_lastY = 0;
    bool m_dragging = false;
    int32_t m_moved = 0;
    uint32_t m_lastTick = 0;
    int32_t m_velocity = 0;
};
