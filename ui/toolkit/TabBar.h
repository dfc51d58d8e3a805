#pragma once
// The strip of tab captions at the top of the main screen and of the group tabs: a left arrow,
// the scrolling row of TabButtons and a right arrow. Arrows appear only when there is something
// to scroll to; the row also scrolls by finger drag. Selecting a tab deselects the old page and
// tells the listener, which shows the new one. While the tab-switch lock is set nothing can be
// selected and the tabs look disabled.
#include <cstdint>
#include <memory>

#include "platform/core/Vector.h"
#include "ui/toolkit/ContainerElement.h"

class Controller;
class ImageButton;
class TabBarListener;
class TabButton;
class TabStrip;
class TabStripScroller;

class TabBar : public ContainerElement {
public:
    TabBar(TabBarListener* listener, Controller* owner);
    // The strip deletes the buttons it still holds.
    ~TabBar() override;

    // Replaces the buttons (the old ones are dropped, not deleted). The current tab stays when it
    // is among them; otherwise the one at its index (or the first) becomes current and the
    // listener is told, null when there are none.
    void setTabs(const PointerVector& buttons);
    // Selecting the current tab again sends Open to its page.
    void selectTab(TabButton* button);
    // Each answers whether the key or arrow was used: true while locked, false at the end.
    bool selectNext();
    bool selectPrevious();
    // Scrolls the strip so the button's right edge shows, never moving the last tab left of the
    // bar's right end; true when it scrolled.
    bool ensureVisible(TabButton* button);
    // Takes the button out (not deleting it); when it was current, the one now at its place is
    // selected.
    void removeTab(TabButton* button);

    void layout(Graphics& g) override;
    // A press on the strip starts a drag; the arrows take their own.
    void onPointerDown(int32_t x, int32_t y) override;

    TabButton* current() const { return m_current; }
    TabStrip* strip() const { return m_strip; }
    ImageButton* leftArrow() const { return m_leftArrow; }
    ImageButton* rightArrow() const { return m_rightArrow; }
    TabStripScroller* scroller() const { return m_scroller.get(); }
    int32_t stripOffset() const { return m_stripOffset; }
    void setStripOffset(int32_t offset) { m_stripOffset = offset; }
    bool isSubTabMode() const { return m_subTabMode; }

private:
    void layoutOnce(Graphics& g, int32_t depth);
    void tellListener();
    void selectPreviousFromArrow();
    void selectNextFromArrow();

    TabBarListener* m_listener;
    TabStrip* m_strip;
    ImageButton* m_leftArrow;
    ImageButton* m_rightArrow;
    int32_t m_stripOffset = 0;
    TabButton* m_current = nullptr;
    std::unique_ptr<TabStripScroller> m_scroller;
    bool m_subTabMode = false;
};

// The tab-switch lock of the whole program: set while a tab page is being edited.
void setTabBarLocked(bool locked);
bool isTabBarLocked();
