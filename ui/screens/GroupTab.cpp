/*
 * Runs a tab page that holds a second row of tabs, one per child folder. The bar reports a choice
 * through onTabSelected(), which swaps the shown page, while select() and deselect() show and hide
 * that page and switch engine events on and off. Up and Down walk three levels: the group's own
 * button, the sub-tab button and the page below. Feed tabs and buttons, once made, live until the
 * group is destroyed.
 */
#include "ui/screens/GroupTab.h"

#include "data/engine/Engine.h"
#include "data/engine/EngineEvent.h"
#include "data/store/FolderEntryList.h"
#include "ui/screens/FeedTab.h"
#include "ui/toolkit/TabBar.h"
#include "ui/toolkit/TabButton.h"

namespace {

Style blackContent() {
    Style style;
    style.backgroundKind = Style::BackgroundSolid;
    style.backgroundColour = 0;
    return style;
}

// Left and right.
constexpr int32_t SubTabBorderSides = 5;

}  // namespace

GroupTab::GroupTab(Controller* owner, ArticleOpener* opener, const FolderEntry& entry)
    : m_owner(owner), m_opener(opener), m_entry(entry), m_content(blackContent()) {
    m_bar = new TabBar(this, this);
    m_content.setBar(m_bar);
}

GroupTab::~GroupTab() {
    // Events are stopped first, so that none arrives while the group is being taken apart.
    listen(false);
    m_content.setShown(nullptr);
    // The buttons are this tab's alone; the bar only points at them.
    for (TabButton* button : m_buttons) delete button;
}

void GroupTab::listen(bool on) {
    if (on == m_listening) return;
    Engine* engine = Engine::instance();
    // Without an engine m_listening stays unchanged, so the next select() tries to register again.
    if (!engine) return;
    if (on) {
        engine->addListener(this);
    } else {
        engine->removeListener(this);
    }
    m_listening = on;
}

bool GroupTab::ownButtonFocused() const { return m_button && m_button->isFocused(); }

TabButton* GroupTab::currentSubTabButton() const { return m_bar->current(); }

void GroupTab::select() {
    listen(true);
    if (m_current) {
        m_current->onShown();
        m_content.setShown(m_current->getElement());
    }
    rebuildSubTabs();
}

void GroupTab::deselect() {
    listen(false);
    if (m_current) {
        m_content.setShown(nullptr);
        m_current->onHidden();
    }
}

TabButton* GroupTab::createSubTab(const FolderEntry& child) {
    auto tab = std::make_unique<FeedTab>(this, m_opener, child);
    // The raw tab pointer stays valid after the move into m_subTabs below, since only the
    // ownership moves.
    auto* button = new TabButton(child.name(), tab.get(), m_bar, String(u"subTab"));
    Style style = button->getStyle();
    style.borderSides = SubTabBorderSides;
    button->setStyle(style);
    tab->setTabButton(button);
    m_subTabsById.put(child.id(), button);
    m_subTabs.push_back(std::move(tab));
    m_buttons.push_back(button);
    return button;
}

void GroupTab::rebuildSubTabs() {
    FolderEntryList children(m_entry.id());
    PointerVector buttons(4);
    while (children.next()) {
        FolderEntry child;
        children.current(child);
        // The lookup by folder id keeps a sub-tab and its page across directory updates. A folder
        // that left the bar and comes back gets its earlier button again.
        auto* button = static_cast<TabButton*>(m_subTabsById.get(child.id()));
        if (!button) button = createSubTab(child);
        buttons.add(button);
    }
    m_bar->setTabs(buttons);
}

void GroupTab::onTabSelected(Controller* page) {
    // A repeated report of the current page must not hide and show it again. A null page gets past
    // this check and leaves nothing shown.
    if (page == m_current) return;
    if (m_current) {
        m_content.setShown(nullptr);
        m_current->onHidden();
    }
    m_current = page;
    if (!page) return;
    page->onShown();
    m_content.setShown(page->getElement());
}

void GroupTab::onEngineEvent(const EngineEvent& event) {
    if (event.code == CodeDirectoryLoaded) {
        rebuildSubTabs();
        repaint();
    }
}

Controller* GroupTab::activeController() {
    if (ownButtonFocused()) return this;
    if (m_current) return m_current->activeController();
    return this;
}

bool GroupTab::moveUp() {
    TabButton* sub = currentSubTabButton();
    // False makes handleCommand() pass the key to the base class: above either button there is no
    // further level inside this group.
    if (ownButtonFocused() || !sub || sub->isFocused()) return false;
    sub->setFocused(true);
    return true;
}

bool GroupTab::moveDown() {
    TabButton* sub = currentSubTabButton();
    // Taking the focus off the sub-tab button is enough to enter the page, because
    // activeController() then answers with the page's controller.
    if (sub && sub->isFocused()) {
        sub->setFocused(false);
        return true;
    }
    // ownButtonFocused() is false while m_button is null, so the pointer can be used inside this
    // branch.
    if (ownButtonFocused() && sub) {
        m_button->setFocused(false);
        sub->setFocused(true);
        return true;
    }
    return false;
}

void GroupTab::handleCommand(int32_t command) {
    bool handled = false;
    switch (command) {
    case CommandUp:
        handled = moveUp();
        break;
    case CommandDown:
        handled = moveDown();
        break;
    case CommandLeft:
        if (!ownButtonFocused()) {
            m_bar->selectPrevious();
            handled = true;
        }
        break;
    case CommandRight:
        if (!ownButtonFocused()) {
            m_bar->selectNext();
            handled = true;
        }
        break;
    default:
        break;
    }
    if (handled) {
        repaint();
    } else {
        DelegatingController::handleCommand(command);
    }
}
