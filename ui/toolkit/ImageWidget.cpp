/*
 * Sizes the element to its picture on request and paints the picture centred.
 */
#include "ui/toolkit/ImageWidget.h"

#include "platform/graphics/Graphics.h"
#include "ui/toolkit/Image.h"

void ImageWidget::fitImage() {
    setOuterWidth(m_image.width());
    setOuterHeight(m_image.height());
}

void ImageWidget::layout(Graphics&) {}

void ImageWidget::paint(Graphics& g) {
    if (m_image.isEmpty()) return;
    const Rect content = getContentBounds();
    // A picture 40 wide in content 100 wide starts 30 in; a larger one overhangs both sides.
    g.drawImage(m_image.image(), content.x + (content.width - m_image.width()) / 2,
                content.y + (content.height - m_image.height()) / 2);
}
