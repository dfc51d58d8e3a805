/*
 * Holds the bar's buttons as borrowed children, emptying the list before the base class is
 * destroyed.
 */
#include "ui/toolkit/TabStrip.h"

#include "ui/toolkit/TabButton.h"

TabStrip::~TabStrip() { m_children.clear(); }

void TabStrip::replaceButtons(const PointerVector& buttons) {
    m_children.clear();
    for (int i = 0; i < buttons.count(); ++i) {
        addChild(static_cast<TabButton*>(buttons.get(i)));
    }
}

void TabStrip::dropButton(TabButton* button) { m_children.remove(static_cast<Element*>(button)); }

// The cast is unchecked, so only tab buttons may be added as children.
TabButton* TabStrip::buttonAt(int index) const { return static_cast<TabButton*>(childAt(index)); }
