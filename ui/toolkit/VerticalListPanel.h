#pragma once
// Stacks its children top to bottom at the panel's width (less a side margin, with a gap before
// and after each) and keeps one of them selected in the focused list-row style. The pop-up
// menu's button list.
#include <cstdint>

#include "ui/toolkit/ContainerElement.h"

class VerticalListPanel : public ContainerElement {
public:
    VerticalListPanel() = default;
    ~VerticalListPanel() override = default;

    void layout(Graphics& g) override;
    // The selected child's bounds, or an empty rectangle.
    Rect getFocusRect() override;

    // i is -1 (none) or a child's index: the old selection gets the plain row style, the new
    // one the focused row style.
    void select(int i);
    // Only when a child is selected: the first child becomes the selection and takes the focus.
    void selectFirst();
    // The nearest focusable child before or after the selection; false when there is none.
    bool selectPrevious();
    bool selectNext();

    int selectedIndex() const { return m_selected; }
    void setSideMargin(int32_t margin) { m_sideMargin = margin; }
    void setGap(int32_t gap) { m_gap = gap; }

private:
    void restyle(int index, bool focused);

    int m_selected = -1;
    int32_t m_sideMargin = 0;
    int32_t m_gap = 0;
};
