#pragma once
// The row of tab buttons inside a TabBar. The screens create and own the buttons they hand to
// the bar: the strip only points at them and never deletes one, also not when it goes.
#include "platform/core/Vector.h"
#include "ui/toolkit/ContainerElement.h"

class TabButton;

class TabStrip final : public ContainerElement {
public:
    TabStrip() = default;
    // Lets go of the buttons it still shows, leaving them to their owner.
    ~TabStrip() override;

    // Drops every button (not deleting them) and takes the given ones, in order.
    void replaceButtons(const PointerVector& buttons);
    // Takes the button out without deleting it.
    void dropButton(TabButton* button);

    TabButton* buttonAt(int index) const;
    int buttonCount() const { return childCount(); }
};
