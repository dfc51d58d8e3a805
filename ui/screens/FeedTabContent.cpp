/*
 * Stacks two elements it does not own, a header and a page, in one tab area. Layout settles the
 * header's height first, painting draws the header last, and a press is offered to the header
 * before the page.
 */
#include "ui/screens/FeedTabContent.h"

#include "ui/toolkit/BrandStyles.h"

FeedTabContent::FeedTabContent() : ContainerElement(styleWhitePage()) {}

void FeedTabContent::layout(Graphics& g) {
    const Rect content = getContentBounds();
    int32_t top = content.y;
    if (m_header) {
        m_header->setBounds(content);
        if (m_headerShown) {
            m_header->layout(g);
        } else {
            m_header->bounds().height = 0;
        }
        top = m_header->bounds().y + m_header->bounds().height;
    }
    if (m_page) {
        // With content y 10 and height 200 and a header 40 high, top is 50 and the page gets 200 -
        // 50 + 10 = 160.
        m_page->setBounds(Rect(content.x, top, content.width, content.height - top + content.y));
        m_page->layout(g);
    }
}

void FeedTabContent::paint(Graphics& g) {
    if (m_page) m_page->paintClipped(g);
    if (m_header && m_headerShown) m_header->paintClipped(g);
}

void FeedTabContent::onPointerDown(int32_t x, int32_t y) {
    toLocal(x, y);
    if (m_header && m_headerShown && m_header->hitTest(x, y)) {
        m_header->onPointerDown(x, y);
    } else if (m_page && m_page->hitTest(x, y)) {
        m_page->onPointerDown(x, y);
    }
}
