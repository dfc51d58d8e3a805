#pragma once
// One row of a pop-up menu: a one-line rich-text label and the command that a tap on it sends
// to its owner controller. The list it sits in switches it between the plain and the focused
// list-row style.
#include <cstdint>

#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/StyledElement.h"

class ButtonWidget : public StyledElement {
public:
    ButtonWidget(int32_t labelId, int32_t command);
    ~ButtonWidget() override = default;

    // The label takes the button's font and text colour and the string's markup (borrowed).
    void setLabel(int32_t labelId);

    void layout(Graphics& g) override;
    void paint(Graphics& g) override;
    void onPointerDown(int32_t x, int32_t y) override;

    int32_t command() const { return m_command; }
    const RichTextView& label() const { return m_label; }

private:
    RichTextView m_label;
    int32_t m_command;
};
