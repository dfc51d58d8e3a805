/*
 * Keeps a row of tab buttons, the current one among them, and the offset at which the row starts
 * inside the strip. Selecting and scrolling only change the current button and the offset; the
 * next layout turns them into button positions, arrows and cuts. Both are judged by the bounds of
 * the last layout, and zero or a negative offset is the settled state.
 */
#include "ui/toolkit/TabBar.h"

#include <algorithm>

#include "platform/core/MemberCallback.h"
#include "platform/graphics/Graphics.h"
#include "platform/os/SystemMetrics.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/Controller.h"
#include "ui/toolkit/ImageButton.h"
#include "ui/toolkit/ScreenWidthImages.h"
#include "ui/toolkit/Tab.h"
#include "ui/toolkit/TabBarListener.h"
#include "ui/toolkit/TabButton.h"
#include "ui/toolkit/TabStrip.h"
#include "ui/toolkit/TabStripScroller.h"

namespace {

bool s_locked = false;

// Laying out again after the strip scrolls back settles at once; the bound only guards against
// a layout that never settles.
constexpr int32_t MaxRelayouts = 4;

}  // namespace

void setTabBarLocked(bool locked) { s_locked = locked; }

bool isTabBarLocked() { return s_locked; }

TabBar::TabBar(TabBarListener* listener, Controller* owner) : m_listener(listener) {
    setOwner(owner);
    m_leftArrow = new ImageButton(menuStripFrame2(), MemberCallback::create(this, &TabBar::selectPreviousFromArrow));
    m_strip = new TabStrip();
    m_rightArrow = new ImageButton(menuStripFrame1(), MemberCallback::create(this, &TabBar::selectNextFromArrow));
    m_leftArrow->setOwner(owner);
    m_strip->setOwner(owner);
    m_rightArrow->setOwner(owner);
    addChild(m_leftArrow);
    addChild(m_strip);
    addChild(m_rightArrow);
    // Comes last because the scroller is given this bar, whose strip and arrows should exist by
    // then.
    m_scroller = std::make_unique<TabStripScroller>(*this);
}

TabBar::~TabBar() = default;

void TabBar::selectPreviousFromArrow() { selectPrevious(); }

void TabBar::selectNextFromArrow() { selectNext(); }

void TabBar::tellListener() {
    if (m_listener == nullptr) {
        return;
    }
    Tab* page = m_current != nullptr ? m_current->page() : nullptr;
    m_listener->onTabSelected(page != nullptr ? page->controller() : nullptr);
}

void TabBar::setTabs(const PointerVector& buttons) {
    // The index must be read before the strip's buttons are replaced. If the current tab is gone,
    // its old index is used when still in range, otherwise 0.
    int remembered = m_current != nullptr ? m_strip->indexOfChild(m_current) : -1;
    m_strip->replaceButtons(buttons);
    if (m_current != nullptr && m_strip->indexOfChild(m_current) >= 0) {
        return;
    }
    if (m_strip->buttonCount() == 0) {
        m_current = nullptr;
    } else {
        m_current = m_strip->buttonAt(remembered >= 0 && remembered < m_strip->buttonCount() ? remembered : 0);
    }
    tellListener();
}

void TabBar::selectTab(TabButton* button) {
    if (s_locked || button == nullptr) {
        return;
    }
    if (button == m_current) {
        if (Controller* page = button->owner()) {
            page->handleCommand(Controller::CommandOpen);
        }
        return;
    }
    // Focus is read before the old tab is deactivated and then passed on, so it follows the
    // selection only if the old tab had it.
    bool focused = m_current != nullptr && m_current->isFocused();
    if (m_current != nullptr) {
        m_current->deactivate();
    }
    m_current = button;
    button->setFocused(focused);
    // The listener is given the page of m_current, so this must follow the assignment.
    tellListener();
}

bool TabBar::selectNext() {
    if (s_locked) {
        return true;
    }
    if (m_current == nullptr) {
        return false;
    }
    // A current tab cut off at the right is first scrolled into view, and that uses up the key.
    // Only the next call moves on to the following tab.
    if (ensureVisible(m_current)) {
        return true;
    }
    int index = m_strip->indexOfChild(m_current);
    if (index < 0 || index + 1 >= m_strip->buttonCount()) {
        return false;
    }
    TabButton* next = m_strip->buttonAt(index + 1);
    selectTab(next);
    ensureVisible(next);
    return true;
}

bool TabBar::selectPrevious() {
    if (s_locked) {
        return true;
    }
    if (m_current == nullptr) {
        return false;
    }
    // A negative x is the width hidden at the left: with x -30 and offset -50, the offset becomes
    // -20 and the tab starts at the strip's edge.
    if (m_current->bounds().x < 0) {
        m_stripOffset -= m_current->bounds().x;
        return true;
    }
    int index = m_strip->indexOfChild(m_current);
    if (index <= 0) {
        return false;
    }
    TabButton* previous = m_strip->buttonAt(index - 1);
    selectTab(previous);
    if (previous->bounds().x < 0) {
        m_stripOffset -= previous->bounds().x;
    }
    return true;
}

bool TabBar::ensureVisible(TabButton* button) {
    if (button == nullptr || m_strip->buttonCount() == 0) {
        return false;
    }
    int32_t stripWidth = m_strip->bounds().width;
    int32_t right = button->bounds().x + button->bounds().width;
    int32_t over = right - stripWidth;
    TabButton* last = m_strip->buttonAt(m_strip->buttonCount() - 1);
    int32_t lastRight = last->bounds().x + last->bounds().width;
    // Where the last tab would end in the bar after scrolling by the full amount. With a bar of
    // 200, a strip of 180 at 0 and the last tab ending at 210, over is 30 and lastEnd 180. The 20
    // pixels of gap are taken off, so the strip scrolls by 10.
    int32_t lastEnd = m_strip->bounds().x - over + lastRight;
    if (lastEnd < bounds().width) {
        over -= bounds().width - lastEnd;
    }
    if (over >= 1 && right > stripWidth) {
        m_stripOffset -= over;
        return true;
    }
    return false;
}

void TabBar::removeTab(TabButton* button) {
    int index = m_strip->indexOfChild(button);
    if (index < 0) {
        return;
    }
    m_strip->dropButton(button);
    if (button == m_current) {
        // Cleared first so that selectTab does not deactivate the button just taken out. After the
        // drop, the same index names the button that followed it.
        m_current = nullptr;
        if (index < m_strip->buttonCount()) {
            selectTab(m_strip->buttonAt(index));
        }
    }
}

void TabBar::layout(Graphics& g) {
    // The scroller steps before the layout so that the positions below use its new offset.
    m_scroller->step();
    layoutOnce(g, 0);
}

void TabBar::layoutOnce(Graphics& g, int32_t depth) {
    Style barStyle = styleTabBar();
    m_leftArrow->setStyle(barStyle);
    m_rightArrow->setStyle(barStyle);

    FontSpec font = styleTab(true, false, !s_locked).font;
    // One font sets the height of the whole row: a height of 16 with a leading of 3 gives 16 + 2 *
    // 5 = 26.
    int32_t h = font.heightOnCurrentSurface() + 2 * (font.internalLeadingOnCurrentSurface() + 2);
    int32_t minimumWidth = SystemMetrics::verticalScrollBarWidth();

    int32_t leftWidth = 0;
    if (m_stripOffset < 0) {
        int32_t oldWidth = m_leftArrow->bounds().width;
        leftWidth = std::max(m_leftArrow->imageWidth(), minimumWidth);
        // The strip moves right by the arrow's width; the offset moves the captions back.
        m_stripOffset += oldWidth - leftWidth;
    }
    int32_t rightWidth = std::max(m_rightArrow->imageWidth(), minimumWidth);
    // The row must not start right of the strip's edge, so a positive offset is dropped before the
    // positions are worked out from it.
    if (m_stripOffset > 0) {
        m_stripOffset = 0;
    }

    m_subTabMode = false;
    int32_t x = m_stripOffset;
    for (int i = 0; i < m_strip->buttonCount(); ++i) {
        TabButton* button = m_strip->buttonAt(i);
        String styleClass = button->styleClass();
        // Tabs that are not current start 2 pixels lower and are 2 shorter, so all bottoms line
        // up.
        if (styleClass.equals(u"tab") && button != m_current) {
            button->setBounds(Rect(x, 2, button->bounds().width, h - 2));
        } else {
            button->setBounds(Rect(x, 0, button->bounds().width, h));
        }
        button->layout(g);
        if (styleClass.equals(u"subTab")) {
            m_subTabMode = true;
        }
        // The width is read after the button's layout, so a width set there moves the buttons that
        // follow.
        x += button->bounds().width;
    }
    int32_t end = x;
    int32_t width = bounds().width;
    // The right arrow goes when the row ends within the space beside the left arrow: in a bar of
    // 200 with a left arrow of 20, an end of 180 still fits.
    if (end <= width - leftWidth) {
        rightWidth = 0;
    }

    int32_t arrowY = m_subTabMode ? 0 : 2;
    int32_t arrowHeight = m_subTabMode ? h : h - 2;
    m_leftArrow->setBounds(Rect(0, arrowY, leftWidth, arrowHeight));
    m_rightArrow->setBounds(Rect(width - rightWidth, arrowY, rightWidth, arrowHeight));
    int32_t stripWidth = std::max(width - leftWidth - rightWidth, 0);
    m_strip->setBounds(Rect(leftWidth, 0, stripWidth, h));
    setSize(width, h);

    if (end < stripWidth && m_stripOffset < 0 && depth < MaxRelayouts) {
        int32_t gap = stripWidth - end;
        // Closes the gap right of the last tab: a gap of 30 turns an offset of -50 into -20, and a
        // gap of 60 turns it into 0. The arrows may change with the offset, so everything is laid
        // out again, and that inner call sets the cuts.
        m_stripOffset = gap > -m_stripOffset ? 0 : m_stripOffset + gap;
        layoutOnce(g, depth + 1);
        return;
    }
    for (int i = 0; i < m_strip->buttonCount(); ++i) {
        TabButton* button = m_strip->buttonAt(i);
        const Rect& b = button->bounds();
        // Positive values are the pixels hidden at the left and right. In a strip of 100, a button
        // at -10 that is 30 wide gets 10 and -80.
        button->setCuts(-b.x, b.x + b.width - stripWidth);
    }
}

void TabBar::onPointerDown(int32_t x, int32_t y) {
    // toLocal changes its arguments, and the base class needs the original coordinates, so copies
    // are converted.
    int32_t localX = x;
    int32_t localY = y;
    toLocal(localX, localY);
    if (m_strip->rectContains(localX, localY)) {
        m_scroller->pointerDown(localX, localY);
        return;
    }
    ContainerElement::onPointerDown(x, y);
}
