#pragma once
// One caption of a TabBar, bound to the Tab page it shows, with an optional icon above the text.
// Its element name is its style class ("tab", "subTab" or "configTab"); the bar places it and
// sets its height, and it cuts its caption with "..." where the strip cuts it off.
#include <cstdint>

#include "platform/core/String.h"
#include "ui/toolkit/ImageHolder.h"
#include "ui/toolkit/StyledElement.h"

class Tab;
class TabBar;

class TabButton : public StyledElement {
public:
    TabButton(const String& caption, Tab* page, TabBar* bar, const String& styleClass);
    TabButton(const ImageHolder& icon, const String& caption, Tab* page, TabBar* bar, const String& styleClass);
    ~TabButton() override = default;

    // Picks the style for the button's state and takes the wider of caption and icon, plus 10.
    void layout(Graphics& g) override;
    void paint(Graphics& g) override;
    void onPointerDown(int32_t x, int32_t y) override;

    // Loses the focus and deselects the page.
    void deactivate();

    String styleClass() const { return m_name; }
    const String& caption() const { return m_caption; }
    void setCaption(const String& caption) { m_caption = caption; }
    const ImageHolder& icon() const { return m_icon; }
    Tab* page() const { return m_page; }
    TabBar* bar() const { return m_bar; }
    bool isCurrent() const;

    // How far the button reaches left of the strip and beyond its right edge; set at layout.
    int32_t cutLeft() const { return m_cutLeft; }
    int32_t cutRight() const { return m_cutRight; }
    void setCuts(int32_t left, int32_t right) {
        m_cutLeft = left;
        m_cutRight = right;
    }

    // The caption as painted: shortened with "..." where the strip cuts the button off, and then
    // from the front until it fits. start is where it begins.
    String visibleCaption(int32_t& start) const;

private:
    int32_t m_cutLeft = 0;
    int32_t m_cutRight = 0;
    String m_caption;
    ImageHolder m_icon;
    Tab* m_page;
    TabBar* m_bar;
};
