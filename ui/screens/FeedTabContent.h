#pragma once
// The area of a feed tab: the open management screen's element on top, the headline page below
// it in whatever height is left. Neither element is owned: the tab places them while it is
// selected and takes them out again.
#include "ui/toolkit/ContainerElement.h"

class FeedTabContent : public ContainerElement {
public:
    FeedTabContent();
    ~FeedTabContent() override = default;

    void setHeader(Element* header) { m_header = header; }
    void setPageElement(Element* page) { m_page = page; }
    void setHeaderShown(bool shown) { m_headerShown = shown; }
    Element* header() const { return m_header; }
    Element* pageElement() const { return m_page; }
    bool headerShown() const { return m_headerShown; }

    void layout(Graphics& g) override;
    void paint(Graphics& g) override;
    void onPointerDown(int32_t x, int32_t y) override;

private:
    Element* m_header = nullptr;
    Element* m_page = nullptr;
    bool m_headerShown = false;
};
