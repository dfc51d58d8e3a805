/*
 * Leaves measuring to the label: layout gives it the content width, lets it find its height and
 * makes the button that high, and paint then places it over the content box. A press becomes the
 * stored command, and is dropped when there is no owner.
 */
#include "ui/toolkit/ButtonWidget.h"

#include "platform/core/String.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/Controller.h"

ButtonWidget::ButtonWidget(int32_t labelId, int32_t command)
    : StyledElement(styleListRow(false)), m_command(command) {
    setFocusable(true);
    setLabel(labelId);
}

void ButtonWidget::setLabel(int32_t labelId) {
    Style labelStyle;
    // The font is copied at this moment, so a later style with another font reaches the label at
    // the next setLabel.
    labelStyle.font = style().font;
    m_label.setStyle(labelStyle);
    m_label.setMarkup(String(labelId, true));
    m_label.setMargins(2, 0);
}

void ButtonWidget::layout(Graphics& g) {
    m_label.setBounds(Rect(3, 0, getContentBounds().width, 0));
    m_label.layout(g);
    setOuterHeight(m_label.bounds().height);
}

void ButtonWidget::paint(Graphics& g) {
    m_label.setBounds(getContentBounds());
    m_label.paintClipped(g);
}

void ButtonWidget::onPointerDown(int32_t, int32_t) {
    if (Controller* owner = this->owner()) owner->handleCommand(m_command);
}
