#pragma once
// The row of tab buttons inside a TabBar. The screens create and own the buttons they hand to
// the bar, so buttons leave the strip without being deleted; the strip deletes only those it
// still holds when it goes.
#include "platform/core/Vector.h"
#include "ui/toolkit/ContainerElement.h"

class TabButton;

class TabStrip final : public ContainerElement {
public:
    TabStrip() = default;
    ~TabStrip() override = default;

    // Drops every button (not deleting them) and takes the given ones, in order.
    void replaceButtons(const PointerVector& buttons);
    // Takes the button out without deleting it.
    void dropButton(TabButton* button);

    TabButton* buttonAt(int index) const;
    int buttonCount() const { return childCount(); }
};
