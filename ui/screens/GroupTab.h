#pragma once
// The tab page of a category with sub-categories: its own bar of sub-tabs, one feed tab per
// child folder, above the current sub-tab's headlines. While selected it follows the engine and
// makes the sub-tabs anew whenever the feed directory was stored.
#include <cstdint>
#include <memory>
#include <vector>

#include "data/engine/EngineListener.h"
#include "data/store/FolderEntry.h"
#include "platform/core/SortedMap.h"
#include "ui/screens/GroupTabContent.h"
#include "ui/toolkit/DelegatingController.h"
#include "ui/toolkit/Tab.h"
#include "ui/toolkit/TabBarListener.h"

class ArticleOpener;
class FeedTab;
class TabBar;
class TabButton;

class GroupTab : public DelegatingController, public Tab, public TabBarListener, public EngineListener {
public:
    GroupTab(Controller* owner, ArticleOpener* opener, const FolderEntry& entry);
    ~GroupTab() override;

    // Tab
    Controller* controller() override { return this; }
    void select() override;
    void deselect() override;

    // Controller
    Controller* activeController() override;
    void onShown() override { select(); }
    void onHidden() override { deselect(); }
    void handleCommand(int32_t command) override;
    Controller* getDelegate() override { return m_owner; }
    Element* getElement() override { return &m_content; }

    void onTabSelected(Controller* page) override;
    // Code 23: the directory was stored.
    void onEngineEvent(const EngineEvent& event) override;
    void onEngineMessage(int32_t, const String&) override {}

    // Sub-tabs for the stored child folders, in their order; new ones are made, gone ones drop
    // out of the bar.
    void rebuildSubTabs();
    bool moveUp();
    bool moveDown();

    void setTabButton(TabButton* button) { m_button = button; }
    TabButton* tabButton() const { return m_button; }
    TabBar& subTabBar() { return *m_bar; }
    Controller* currentSubPage() const { return m_current; }
    const FolderEntry& entry() const { return m_entry; }

private:
    TabButton* createSubTab(const FolderEntry& child);
    TabButton* currentSubTabButton() const;
    bool ownButtonFocused() const;
    void listen(bool on);

    Controller* m_owner;
    ArticleOpener* m_opener;
    FolderEntry m_entry;
    TabButton* m_button = nullptr;
    Controller* m_current = nullptr;
    GroupTabContent m_content;
    TabBar* m_bar;  // the content's
    IdMap m_subTabsById;
    // Every sub-tab made, with its button, whether or not the bar lists it now.
    std::vector<std::unique_ptr<FeedTab>> m_subTabs;
    std::vector<TabButton*> m_buttons;
    bool m_listening = false;
};
