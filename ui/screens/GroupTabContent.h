#pragma once
// The area of a group tab: its bar of sub-tabs on top (owned) and the current sub-tab's page
// below it (not owned; the group places it while the sub-tab is shown).
#include "ui/toolkit/ContainerElement.h"

class GroupTabContent : public ContainerElement {
public:
    explicit GroupTabContent(const Style& style) : ContainerElement(style) {}
    ~GroupTabContent() override = default;

    // Takes the bar as the only child.
    void setBar(Element* bar);
    void setShown(Element* shown) { m_shown = shown; }
    Element* shown() const { return m_shown; }

    void layout(Graphics& g) override;
    void paint(Graphics& g) override;
    void onPointerDown(int32_t x, int32_t y) override;

private:
    Element* m_bar = nullptr;    // a child
    Element* m_shown = nullptr;  // not a child
};
