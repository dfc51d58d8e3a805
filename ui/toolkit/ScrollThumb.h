#pragma once
// The thumb of a scroll pane's scroll bar: a styled box that keeps the size its pane gives it
// and draws three ridges as a grip in shades of its background colour.
#include "ui/toolkit/StyledElement.h"

class ScrollThumb : public StyledElement {
public:
    ScrollThumb() = default;
    ~ScrollThumb() override = default;

    void layout(Graphics& g) override;
    void paint(Graphics& g) override;
};
