/*
 * Layout hands each child its width and reads back its height, so the panel's own width must be
 * set first, while its height is a result. The selection is an index, shown by restyling the rows.
 */
#include "ui/toolkit/VerticalListPanel.h"

#include "ui/toolkit/BrandStyles.h"

void VerticalListPanel::layout(Graphics& g) {
    int32_t y = 0;
    for (int i = 0; i < childCount(); ++i) {
        Element* child = childAt(i);
        child->setBounds(Rect(0, 0, bounds().width - 2 * m_sideMargin, 0));
        child->layout(g);
        // The gap counts before and after each child, so neighbours are two gaps apart: with a gap
        // of 4 and two children 20 high, they sit at 4 and 32 and the panel becomes 56 high.
        child->setPosition(m_sideMargin, m_gap + y);
        y = child->bounds().y + child->bounds().height + m_gap;
    }
    bounds().height = y;
}

Rect VerticalListPanel::getFocusRect() {
    Element* selected = childAt(m_selected);
    return selected ? selected->bounds() : Rect();
}

void VerticalListPanel::restyle(int index, bool focused) {
    // Children that carry no style are left as they are, though they can still be selected.
    if (auto* styled = dynamic_cast<StyledElement*>(childAt(index))) {
        styled->setStyle(styleListRow(focused));
    }
}

void VerticalListPanel::select(int i) {
    if (m_selected >= 0 && m_selected < childCount()) restyle(m_selected, false);
    m_selected = i >= 0 && i < childCount() ? i : -1;
    if (m_selected >= 0) restyle(m_selected, true);
}

void VerticalListPanel::selectFirst() {
    if (m_selected < 0 || m_selected >= childCount()) return;
    m_selected = 0;
    childAt(0)->setFocused(true);
    restyle(0, true);
}

bool VerticalListPanel::selectPrevious() {
    for (int i = m_selected - 1; i >= 0; --i) {
        if (childAt(i)->isFocusable()) {
            select(i);
            return true;
        }
    }
    return false;
}

bool VerticalListPanel::selectNext() {
    // With nothing selected the index is -1, so the search starts at the first child.
    for (int i = m_selected + 1; i < childCount(); ++i) {
        if (childAt(i)->isFocusable()) {
            select(i);
            return true;
        }
    }
    return false;
}
