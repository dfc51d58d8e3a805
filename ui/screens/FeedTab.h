#pragma once
// The tab page of one news category without sub-categories, and of every sub-tab of a group:
// its headline page under the tab bar. Its rows exist only while it is selected. It relays the
// rows' article openings to the opener it was given (the main screen's).
#include <cstdint>
#include <memory>

#include "data/store/FolderEntry.h"
#include "ui/screens/FeedTabContent.h"
#include "ui/toolkit/ArticleOpener.h"
#include "ui/toolkit/DelegatingController.h"
#include "ui/toolkit/Tab.h"

class CheckListScreen;
class HeadlinePage;
class TabButton;

class FeedTab : public DelegatingController, public Tab, public ArticleOpener {
public:
    static constexpr int32_t CommandConfigureTab = 2024;

    // owner: the main screen or the group tab; the delegate. opener: not owned.
    FeedTab(Controller* owner, ArticleOpener* opener, const FolderEntry& entry);
    ~FeedTab() override;

    // Tab
    Controller* controller() override { return this; }
    void select() override;
    void deselect() override;

    // Controller
    Controller* activeController() override;
    void onShown() override { select(); }
    void onHidden() override { deselect(); }
    void updateMenu() override;
    void handleCommand(int32_t command) override;
    Controller* getDelegate() override { return m_owner; }
    Element* getElement() override { return &m_content; }

    // ArticleOpener: to the opener the tab was given.
    bool openerQuery() override;
    void openArticle(double articleId, double folderId) override;
    void openerNotify() override;

    // The feed-management screen of the category, when it has one, opened over the headlines;
    // while it is open, "Open" and "Configure tab" ask it to save.
    void openManagement();
    // The management screen's done callback; the caller owns it.
    Callback* makeCloseCallback();
    void onManagementDone();
    CheckListScreen* management() const { return m_management.get(); }
    // The page's Up on its first row.
    void focusTabButton();

    void setTabButton(TabButton* button) { m_button = button; }
    TabButton* tabButton() const { return m_button; }
    HeadlinePage& page() { return *m_page; }
    const FeedTabContent& content() const { return m_content; }

protected:
    // The Saved tab's form: the Saved folder's page.
    FeedTab(Controller* owner, ArticleOpener* opener, double savedFolderId);

private:
    bool buttonFocused() const;
    void closeManagementLock();

    Controller* m_owner;
    ArticleOpener* m_opener;
    TabButton* m_button = nullptr;
    FeedTabContent m_content;
    std::unique_ptr<HeadlinePage> m_page;
    std::unique_ptr<CheckListScreen> m_management;
};

// "Select your news for <name>:", the title of a category's feed-management screen.
String subTabTitle(const FolderEntry& entry);
