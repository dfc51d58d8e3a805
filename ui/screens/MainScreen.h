#pragma once
// The reader's home screen: the brand header, the tab bar with one tab per shown category plus
// Saved, "+" and (once announced) "New version!", the current tab's page below them and the
// activity indicator in the top right corner. Rows open articles through its ArticleOpener
// part, the article screen asks it to share through its ShareActions part, the bar reports tab
// switches to its TabBarListener part and the engine tells it about work and new versions.
// Every command it does not handle goes to the root controller.
#include <cstdint>
#include <memory>
#include <vector>

#include "data/engine/EngineListener.h"
#include "platform/core/SortedMap.h"
#include "ui/toolkit/ArticleOpener.h"
#include "ui/screens/EngineActivity.h"
#include "ui/screens/ShareActions.h"
#include "ui/toolkit/DelegatingController.h"
#include "ui/toolkit/TabBarListener.h"

class ActivityIndicator;
class ArticleScreen;
class CardPanel;
class DeliciousSendScreen;
class EmailFormScreen;
class Engine;
class FolderEntry;
class MainController;
class PageContainer;
class PhotoGalleryScreen;
class RichTextView;
class ShortcutKeysScreen;
class Tab;
class TabBar;
class TabButton;
class TabPageMaker;
class TwitterSendScreen;

class MainScreen : public DelegatingController,
                   public ArticleOpener,
                   public ShareActions,
                   public TabBarListener,
                   public EngineListener {
public:
    static constexpr int32_t MenuBarHeadlines = 2018;
    static constexpr int32_t CommandHelp = 2025;
    static constexpr int32_t CommandTellAFriend = 2026;
    static constexpr int32_t CommandFeedback = 2027;
    static constexpr int32_t CommandRefresh = 2014;
    // The key of the Saved list.
    static constexpr double SavedFolderId = -1.0;
    // Setting 4: the tab selection, "name:true" or "name:false" joined by ",".
    static constexpr int32_t SettingTabSelection = 4;

    // pages makes the tab pages and must outlive the screen; null makes none (no tabs).
    MainScreen(MainController& root, Engine& engine, TabPageMaker* pages);
    ~MainScreen() override;

    // The main screen of the run, for "mailto:" links; null when there is none.
    static MainScreen* instance();

    // Controller.
    Controller* getDelegate() override;
    Controller* activeController() override;
    void onShown() override;
    void onHidden() override;
    void render(Graphics& g) override;
    void setupMenu() override;
    void updateMenu() override;
    void handleCommand(int32_t command) override;
    void pointerDown(int32_t x, int32_t y) override;

    virtual void closeArticle();
    virtual void closePhotos();

    // ArticleOpener.
    bool openerQuery() override { return false; }
    void openArticle(double articleId, double folderId) override;
    void openerNotify() override {}

    // ShareActions.
    bool shareQuery() override { return false; }
    void shareNotify() override {}
    void sendByMail(double articleId) override;
    void sendToDelicious(const String& title, const String& link) override;
    void postTitleAndLink(const String&, const String&) override {}
    void sendToTwitter(const String& title, const String& link) override;
    void showPhotos(double articleId) override;

    // TabBarListener.
    void onTabSelected(Controller* page) override;

    // EngineListener.
    void onEngineEvent(const EngineEvent& event) override;
    void onEngineMessage(int32_t, const String&) override {}

    void composeMailTo(const String& address);
    // The tab pages' layout and the tab list from the categories and setting 4.
    void layout(Graphics& g);
    void rebuildTabs();
    void showNewVersionTab();
    void closeNewVersionTab();

    TabBar& tabBar() { return *m_tabBar; }
    PageContainer& content() { return *m_content; }
    RichTextView& header() { return *m_header; }
    ActivityIndicator& activityIndicator() { return *m_indicator; }
    Controller* currentTab() const { return m_currentTab; }
    TabButton* newVersionButton() const { return m_newVersionButton; }
    TabButton* savedTabButton() const { return m_savedTabButton; }
    TabButton* configureTabButton() const { return m_configureButton; }
    CardPanel& articlePanel() { return *m_articlePanel; }
    ArticleScreen& articleScreen() { return *m_articleScreen; }
    CardPanel& photoPanel() { return *m_photoPanel; }
    PhotoGalleryScreen& gallery() { return *m_gallery; }
    ShortcutKeysScreen& shortcutKeys() { return *m_shortcutKeys; }
    EmailFormScreen& emailForm() { return *m_emailForm; }
    DeliciousSendScreen& deliciousForm() { return *m_deliciousForm; }
    TwitterSendScreen& twitterForm() { return *m_twitterForm; }

private:
    // The page's Tab with its new button, or null when no page could be made.
    Tab* createTab(const FolderEntry& entry);
    // The page's button is ours; the page gets to know it.
    TabButton* makeButton(Tab* page, const String& caption, bool withIcon, const String& iconName);
    // A category page that is no longer listed, with its button.
    void deletePage(Tab* tab);

    MainController& m_root;
    Engine& m_engine;
    TabPageMaker* m_pages;
    std::unique_ptr<PageContainer> m_content;
    RichTextView* m_header;  // the content's
    TabBar* m_tabBar;        // the content's
    Controller* m_currentTab = nullptr;
    bool m_newVersionPending = true;
    TabButton* m_newVersionButton = nullptr;
    Tab* m_configureTab = nullptr;
    TabButton* m_configureButton = nullptr;
    Tab* m_savedTab = nullptr;
    TabButton* m_savedTabButton = nullptr;
    EngineActivity m_activity;
    ActivityIndicator* m_indicator;  // the content's
    IdMap m_tabsById;
    // Every button this screen made for a page, whether or not the bar holds it now.
    std::vector<TabButton*> m_buttons;
    std::unique_ptr<CardPanel> m_articlePanel;
    std::unique_ptr<ArticleScreen> m_articleScreen;
    std::unique_ptr<CardPanel> m_photoPanel;
    std::unique_ptr<PhotoGalleryScreen> m_gallery;
    std::unique_ptr<ShortcutKeysScreen> m_shortcutKeys;
    std::unique_ptr<EmailFormScreen> m_emailForm;
    std::unique_ptr<DeliciousSendScreen> m_deliciousForm;
    std::unique_ptr<TwitterSendScreen> m_twitterForm;
};
