/*
 * Shows the front page: a header, a bar of category tabs, the page of the selected tab and an
 * activity indicator. Each layout calls rebuildTabs, which matches the tabs with the database's
 * top-level folders and the user's tab selection, so most changes need only a repaint to appear.
 * The tab bar reports its choice to onTabSelected, which swaps the page's element in and out of
 * m_content. Articles and photos open in separate panels pushed on the root's stack. Pages and
 * buttons are owned here, and a page's element must leave m_content before the page is deleted.
 */
#include "ui/screens/MainScreen.h"

#include "data/engine/Engine.h"
#include "data/engine/UsageStats.h"
#include "data/store/ArticleListCache.h"
#include "data/store/BookmarkTable.h"
#include "data/store/FolderEntryList.h"
#include "data/store/FolderQueries.h"
#include "platform/app/Application.h"
#include "platform/core/MemberCallback.h"
#include "platform/graphics/Graphics.h"
#include "platform/services/BrandProfile.h"
#include "platform/services/SettingsStore.h"
#include "ui/screens/ArticleScreen.h"
#include "ui/screens/DeliciousSendScreen.h"
#include "ui/screens/EmailFormScreen.h"
#include "ui/screens/MainController.h"
#include "ui/screens/PageContainer.h"
#include "ui/screens/PhotoGalleryScreen.h"
#include "ui/screens/ShortcutKeysScreen.h"
#include "ui/screens/TabPageMaker.h"
#include "ui/screens/TabSelectionSetting.h"
#include "ui/screens/TwitterSendScreen.h"
#include "ui/toolkit/ActivityIndicator.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/CardPanel.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/ScreenWidthImages.h"
#include "ui/toolkit/StyleClasses.h"
#include "ui/toolkit/Tab.h"
#include "ui/toolkit/TabBar.h"
#include "ui/toolkit/TabButton.h"

#include <algorithm>

namespace {

// The link hooks are plain functions with no object argument, so they find the screen through this
// pointer. It is set last in the constructor and cleared first in the destructor.
MainScreen* s_mainScreen = nullptr;

constexpr int32_t StringSaved = 2279;
constexpr int32_t StringNewVersion = 2444;
// The parent id whose entries become the category tabs. Entries with an id of zero or less are
// skipped in rebuildTabs.
constexpr double CategoriesFolder = 0.0;
// Left and right.
constexpr int32_t FeedTabBorderSides = Style::BorderLeft | Style::BorderRight;

void composeMailToMainScreen(Application*, const String& address) {
    if (s_mainScreen != nullptr) {
        s_mainScreen->composeMailTo(address);
    }
}

const char16_t TabClass[] = u"tab";

// The platform's opener, kept when the main screen puts its own hook in front of it.
bool (*s_platformOpenUrl)(const String&) = nullptr;

// A link that leaves for the browser: when no browser can be started the user is told so,
// rather than the tap doing nothing.
bool openUrlOrTell(const String& address) {
    if (s_platformOpenUrl != nullptr && s_platformOpenUrl(address)) {
        return true;
    }
    // Without a main screen there is nobody to show the message, and the caller learns of the
    // failure only from the false result.
    if (s_mainScreen != nullptr) {
        s_mainScreen->showError(String(u"This link could not be opened: no web browser could be started."));
    }
    return false;
}

}  // namespace

MainScreen::MainScreen(MainController& root, Engine& engine, TabPageMaker* pages)
    : m_root(root), m_engine(engine), m_pages(pages),
      m_content(std::make_unique<PageContainer>(styleWhitePage())), m_activity(engine) {
    m_content->setOwner(this);
    setElement(m_content.get());

    // The header, the bar and the indicator are handed to m_content as children; the destructor
    // here does not delete them itself.
    m_header = new RichTextView(headerLogoMarkup());
    m_header->setOwner(this);
    m_content->addChild(m_header);

    m_tabBar = new TabBar(this, this);
    m_content->addChild(m_tabBar);
    // A copy is changed and set back, because editing the local Style alone would leave the bar as
    // it was.
    Style barStyle = m_tabBar->getStyle();
    barStyle.backgroundKind = Style::BackgroundSolid;
    barStyle.backgroundColour = BrandColour::Brand;
    m_tabBar->setStyle(barStyle);

    m_indicator = new ActivityIndicator(&m_activity, 0, false);
    Style indicatorStyle = styleWhitePage();
    indicatorStyle.backgroundKind = Style::BackgroundNone;
    indicatorStyle.backgroundColour = BrandColour::Brand;
    m_indicator->setStyle(indicatorStyle);
    m_content->addChild(m_indicator);

    m_articlePanel = std::make_unique<CardPanel>();
    // Leaving by the back command runs closeArticle, so the article is deactivated before the
    // panel is popped. The photo panel is wired the same way to closePhotos.
    m_articlePanel->bindCommand(CommandBack, MemberCallback::create(this, &MainScreen::closeArticle));
    m_articleScreen = std::make_unique<ArticleScreen>(m_articlePanel.get(), this);
    m_articleScreen->setStyle(styleWhitePage());
    // What the panel does not handle goes straight to the root and not through the main screen,
    // whose left and right commands would switch tabs behind the article.
    m_articlePanel->setDelegate(&m_root);
    m_articlePanel->setCurrent(m_articleScreen.get());
    m_photoPanel = std::make_unique<CardPanel>();
    m_photoPanel->bindCommand(CommandBack, MemberCallback::create(this, &MainScreen::closePhotos));
    m_photoPanel->setDelegate(&m_root);
    m_gallery = std::make_unique<PhotoGalleryScreen>(m_photoPanel.get());
    m_photoPanel->setCurrent(m_gallery.get());

    m_shortcutKeys = std::make_unique<ShortcutKeysScreen>(&m_root, m_root.popScreenCallback());
    m_emailForm = std::make_unique<EmailFormScreen>(this, m_engine);
    m_deliciousForm = std::make_unique<DeliciousSendScreen>(this, m_engine);
    m_twitterForm = std::make_unique<TwitterSendScreen>(this, m_engine);

    // Without a page factory there are no fixed tabs, and createTab makes no category tabs either.
    // These two pages live as long as the screen and stay out of m_tabsById, so rebuildTabs cannot
    // drop them.
    if (m_pages != nullptr) {
        m_configureTab = m_pages->makeConfigureTab(*this);
        m_configureButton = makeButton(m_configureTab, String(u"+"), true, String(u"+"));
        m_savedTab = m_pages->makeSavedTab(*this, *this, SavedFolderId);
        m_savedTabButton = makeButton(m_savedTab, String(StringSaved, true), true, String(StringSaved, true));
    }

    m_engine.addListener(this);

    registerStyleClass(String(u"button"), String(u"background:#ffffff;border:solid"));
    registerStyleClass(String(u"button.focus"), String(u"background:#d0d0d0;border:solid"));
    registerStyleClass(String(u"checkbox.focus"), String(u"background:#adc4ec v_gradient"));

    RichTextView::LinkHooks hooks = RichTextView::linkHooks();
    hooks.composeMailTo = &composeMailToMainScreen;
    // If the hook is already in place, as when a second main screen is built, it must not be saved
    // as the platform's opener: openUrlOrTell would then call itself without end.
    if (hooks.openUrl != &openUrlOrTell) {
        s_platformOpenUrl = hooks.openUrl;
        hooks.openUrl = &openUrlOrTell;
    }
    RichTextView::setLinkHooks(hooks);
    s_mainScreen = this;
}

MainScreen::~MainScreen() {
    if (s_mainScreen == this) {
        s_mainScreen = nullptr;
    }
    if (m_currentTab != nullptr) {
        // The shown page's element is taken out first, so that m_content no longer refers to it
        // when the pages are deleted below.
        m_content->takeChild(m_currentTab->getElement());
        m_currentTab = nullptr;
    }
    for (int i = 0; i < m_tabsById.count(); ++i) {
        delete static_cast<Tab*>(m_tabsById.valueAt(i));
    }
    m_tabsById.clear();
    // Both are null when there was no page factory, and deleting null does nothing.
    delete m_savedTab;
    delete m_configureTab;
    m_engine.removeListener(this);
    for (TabButton* button : m_buttons) {
        delete button;
    }
    m_buttons.clear();
    m_shortcutKeys.reset();
    // The gallery and the article screen were built with a pointer to their panel, so each goes
    // before its panel.
    m_gallery.reset();
    m_photoPanel.reset();
    m_articleScreen.reset();
    m_articlePanel.reset();
    m_content.reset();
}

MainScreen* MainScreen::instance() { return s_mainScreen; }

TabButton* MainScreen::makeButton(Tab* page, const String& caption, bool withIcon, const String& iconName) {
    // Callers can pass a factory's result unchecked: a null page gives a null button, and nothing
    // is recorded.
    if (page == nullptr) {
        return nullptr;
    }
    TabButton* button = withIcon ? new TabButton(ImageHolder(iconName), caption, page, m_tabBar, String(TabClass))
                                 : new TabButton(caption, page, m_tabBar, String(TabClass));
    // m_buttons owns the button. The tab bar is merely given pointers to it, so a button must
    // leave the bar before it is deleted.
    m_buttons.push_back(button);
    if (m_pages != nullptr) {
        m_pages->setTabButton(page, button);
    }
    return button;
}

// ---- Controller ----

Controller* MainScreen::getDelegate() { return &m_root; }

Controller* MainScreen::activeController() {
    // Asks the page in turn, so a controller nested inside the tab can be the one that receives
    // keys and supplies the menu.
    return m_currentTab != nullptr ? m_currentTab->activeController() : this;
}

void MainScreen::onShown() {
    // Passed on to the tab, which thus hears of being covered by another screen as well as of tab
    // changes in onTabSelected.
    if (m_currentTab != nullptr) {
        m_currentTab->onShown();
    }
}

void MainScreen::onHidden() {
    if (m_currentTab != nullptr) {
        m_currentTab->onHidden();
    }
}

void MainScreen::setupMenu() { setMenuBar(MenuBarHeadlines); }

void MainScreen::updateMenu() {
    m_root.updateMenu();
    // Refresh is enabled here but has no case in handleCommand below; it reaches the root through
    // the default branch.
    for (int32_t command : {CommandHelp, CommandTellAFriend, CommandFeedback, CommandRefresh}) {
        setMenuItem(MenuPopup, command, nullptr, true, false);
    }
}

void MainScreen::handleCommand(int32_t command) {
    switch (command) {
    case CommandUp:
        // The bar has no current button while it is empty.
        if (TabButton* current = m_tabBar->current()) {
            current->setFocused(true);
        }
        break;
    case CommandDown:
        if (TabButton* current = m_tabBar->current()) {
            current->setFocused(false);
        }
        break;
    case CommandLeft:
        m_tabBar->selectPrevious();
        break;
    case CommandRight:
        m_tabBar->selectNext();
        break;
    case CommandHelp:
        if (Application* app = getApp()) {
            app->setBackKeyMode(0);
        }
        m_root.pushScreen(m_shortcutKeys.get());
        break;
    case CommandTellAFriend:
        if (Application* app = getApp()) {
            app->setBackKeyMode(0);
        }
        m_emailForm->startTellAFriend();
        break;
    case CommandFeedback:
        m_emailForm->startFeedback();
        break;
    default:
        m_root.handleCommand(command);
        break;
    }
}

void MainScreen::pointerDown(int32_t x, int32_t y) { m_content->onPointerDown(x, y); }

// ---- layout and paint ----

void MainScreen::layout(Graphics& g) {
    Application* app = getApp();
    if (app != nullptr) {
        // Set at each layout because the commands that open other screens set it to 0; laying out
        // this screen again restores it.
        app->setBackKeyMode(1);
        setScreenSizeClass(g.width(), app->isPortrait(), app->isLandscape(), app->isSquare());
    }
    const int32_t w = g.width();
    const int32_t h = g.height();
    m_content->setBounds(Rect(0, 0, w, h));

    // The height given is zero and layout works out the real one, so the bounds are read again
    // afterwards to place the bar below.
    m_header->setBounds(Rect(0, 0, w, 0));
    m_header->layout(g);
    const Rect& header = m_header->bounds();
    m_tabBar->setBounds(Rect(0, header.y + header.height, w, 0));

    // Has to run before the bar's layout, which measures the new buttons, and before m_currentTab
    // is read below, since it can replace or delete the current page.
    rebuildTabs();
    m_tabBar->layout(g);

    m_indicator->setBounds(Rect(0, 1, 0, 0));
    m_indicator->layout(g);
    // The width is known only after layout. On a surface 240 wide, an indicator of 16 is placed at
    // 223, one pixel from the right edge.
    m_indicator->setPosition(w - m_indicator->bounds().width - 1, m_indicator->bounds().y);

    if (m_currentTab != nullptr) {
        if (Element* page = m_currentTab->getElement()) {
            const Rect& bar = m_tabBar->bounds();
            int32_t top = bar.y + bar.height;
            // The page gets what is left. With h at 320 and the bar ending at 65 that is 255; with
            // h at 60 the difference is -5 and the height becomes 0.
            page->setBounds(Rect(0, top, w, std::max(h - top, 0)));
            page->layout(g);
        }
    }
}

void MainScreen::render(Graphics& g) {
    bool busyBefore = m_engine.isBusy();
    layout(g);
    m_content->paintClipped(g);
    // While the engine works the indicator moves, and one more frame follows its last task.
    if (busyBefore || m_engine.isBusy()) {
        scheduleUpdate();
    }
}

// ---- the tab list ----

void MainScreen::rebuildTabs() {
    // Names from the stored selection, in its order. A category in neither list still gets a tab,
    // placed after those listed as shown.
    StringVector shown;
    StringVector hidden;
    for (const TabSelectionSetting::Item& item : TabSelectionSetting::parse(settings().getString(SettingTabSelection))) {
        if (item.shown) {
            shown.add(item.name);
        } else {
            hidden.add(item.name);
        }
    }

    PointerVector buttons;
    // Starts at the front of the list; the categories named as shown are moved ahead of it further
    // down.
    if (m_newVersionButton != nullptr) {
        buttons.add(m_newVersionButton);
    }
    // Tabs still wanted move from m_tabsById into this map one by one, so what remains in
    // m_tabsById at the end is what has to go.
    IdMap listed;
    StringMap byName;
    bool metCategory = false;
    FolderEntryList categories(CategoriesFolder);
    while (categories.next()) {
        FolderEntry entry;
        categories.current(entry);
        // Noted before any entry is skipped, so the configure button remains even when every
        // category is hidden and the user can bring one back.
        metCategory = true;
        // A category hidden since the last layout is skipped here too, which leaves its existing
        // tab in m_tabsById to be dropped.
        if (entry.name().isEmpty() || entry.id() <= 0.0 || hidden.contains(entry.name())) {
            continue;
        }
        // Existing tabs are reused, because this runs at each layout and new pages would lose
        // their state every time.
        Tab* tab = static_cast<Tab*>(m_tabsById.get(entry.id()));
        if (tab == nullptr) {
            tab = createTab(entry);
            if (tab == nullptr) {
                continue;
            }
        }
        m_tabsById.remove(entry.id());
        listed.put(entry.id(), tab);
        TabButton* button = nullptr;
        for (TabButton* candidate : m_buttons) {
            if (candidate->page() == tab) {
                button = candidate;
                break;
            }
        }
        // The tab is already in listed, so it stays owned and is not dropped; it just has no place
        // in the bar.
        if (button == nullptr) {
            continue;
        }
        buttons.add(button);
        byName.put(entry.name(), button);
    }
    // Whatever is left was not listed this time; it goes once the bar no longer shows it.
    std::vector<Tab*> dropped;
    // Collected before m_tabsById is overwritten, since no other list of the unwanted tabs exists.
    for (int i = 0; i < m_tabsById.count(); ++i) {
        dropped.push_back(static_cast<Tab*>(m_tabsById.valueAt(i)));
    }
    m_tabsById = listed;

    int p = 0;
    // Moves the chosen tabs to the front, p being the next free place. With buttons [A, B, C] and
    // shown [C, A], C moves from 2 to 0, giving [C, A, B]; A is then already at 1, and B keeps the
    // end.
    for (int i = 0; i < shown.count(); ++i) {
        void* button = byName.get(shown.get(i));
        if (button == nullptr) {
            continue;
        }
        int at = buttons.indexOf(button);
        // A name listed twice keeps its first place.
        if (at < p) {
            continue;
        }
        if (at != p) {
            // The button sits behind p here, so taking it out does not shift the place it is
            // inserted at.
            buttons.removeAt(at);
            buttons.insertAt(button, p);
        }
        ++p;
    }

    // The saved and configure tabs are added after the sorting, so they stay at the end whatever
    // the selection says.
    if (m_savedTabButton != nullptr && ArticleListCache::instance().hasSavedArticles()) {
        buttons.add(m_savedTabButton);
    }
    if (metCategory && m_configureButton != nullptr) {
        buttons.add(m_configureButton);
    }
    m_tabBar->setTabs(buttons);
    // The bar has chosen its current tab among the listed ones, so no dropped page is shown.
    for (Tab* tab : dropped) {
        deletePage(tab);
    }
}

void MainScreen::deletePage(Tab* tab) {
    // The current page is kept as a Controller, so it is compared through controller() and not
    // with the Tab pointer.
    if (tab->controller() == m_currentTab) {
        m_content->takeChild(m_currentTab->getElement());
        m_currentTab->onHidden();
        m_currentTab = nullptr;
    }
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it) {
        if ((*it)->page() == tab) {
            delete *it;
            // Erasing makes the iterator invalid, so the loop must end at once.
            m_buttons.erase(it);
            break;
        }
    }
    // Deleted last, because the search above still compares the buttons' page pointers with it.
    delete tab;
}

Tab* MainScreen::createTab(const FolderEntry& entry) {
    if (m_pages == nullptr) {
        return nullptr;
    }
    // A folder with subfolders becomes a group tab with an icon, any other a feed tab with plain
    // text and side borders. The choice is made once, at creation. Entering the result in the id
    // map is left to rebuildTabs.
    if (hasChildFolders(entry.id())) {
        Tab* tab = m_pages->makeGroupTab(*this, *this, entry);
        makeButton(tab, entry.name(), true, entry.iText());
        return tab;
    }
    Tab* tab = m_pages->makeFeedTab(*this, *this, entry);
    if (TabButton* button = makeButton(tab, entry.name(), false, String())) {
        Style style = button->getStyle();
        style.borderSides = FeedTabBorderSides;
        button->setStyle(style);
    }
    return tab;
}

void MainScreen::onTabSelected(Controller* page) {
    // Selecting the same page again must not hide and show it, which would otherwise happen
    // whenever the bar repeats its choice.
    if (page == m_currentTab) {
        return;
    }
    if (m_currentTab != nullptr) {
        m_content->takeChild(m_currentTab->getElement());
        m_currentTab->onHidden();
    }
    m_currentTab = page;
    if (page == nullptr) {
        return;
    }
    // The page is told it is shown before its element is asked for and added, so it can prepare
    // its content first.
    page->onShown();
    m_content->addChild(page->getElement());
}

// ---- the new-version tab ----

void MainScreen::showNewVersionTab() {
    if (!m_newVersionPending) {
        return;
    }
    // Cleared before anything else is tried, so one pending notice gives at most one tab; without
    // a page factory it is used up with none.
    m_newVersionPending = false;
    if (m_pages == nullptr) {
        return;
    }
    Tab* tab = m_pages->makeNewVersionTab(m_engine.latestVersionText(), *this,
                                          MemberCallback::create(this, &MainScreen::closeNewVersionTab));
    // The tab is not entered in m_tabsById, so rebuildTabs does not drop it. It stays in the bar
    // for as long as m_newVersionButton is set.
    m_newVersionButton = makeButton(tab, String(StringNewVersion, true), false, String());
    repaint();
}

void MainScreen::closeNewVersionTab() {
    TabButton* button = m_newVersionButton;
    // A second close finds no button and does nothing.
    if (button == nullptr) {
        return;
    }
    // The page goes away as soon as this returns; when it is the one shown, it leaves now,
    // whether or not the bar has another tab to select in its place.
    Tab* page = button->page();
    if (page != nullptr && m_currentTab != nullptr && page->controller() == m_currentTab) {
        m_content->takeChild(m_currentTab->getElement());
        m_currentTab->onHidden();
        // Cleared before removeTab: if the bar then selects another tab, onTabSelected must not
        // try to take out and hide this page again.
        m_currentTab = nullptr;
    }
    // The button leaves the bar and m_buttons before it is deleted, and the member is cleared so
    // that the next rebuildTabs does not list it.
    m_tabBar->removeTab(button);
    m_buttons.erase(std::remove(m_buttons.begin(), m_buttons.end(), button), m_buttons.end());
    delete button;
    m_newVersionButton = nullptr;
    repaint();
}

// ---- engine events ----

void MainScreen::onEngineEvent(const EngineEvent& event) {
    if (event.kind == EventStarted) {
        Controller* active = m_root.activeController();
        if (active != nullptr && active->isOrContains(this)) {
            // One update is enough to start the indicator, since render asks for the next frame
            // itself while the engine is busy.
            scheduleUpdate();
        }
        return;
    }
    if (event.kind == EventNewVersion) {
        showNewVersionTab();
        return;
    }
    if (event.code == CodeDirectoryLoaded || event.code == CodeSettingsSaved) {
        // The repaint leads to a layout and so to rebuildTabs, which reads the new folders or the
        // new tab selection.
        repaint();
    }
}

// ---- opening articles and sharing ----

void MainScreen::openArticle(double articleId, double folderId) {
    if (Application* app = getApp()) {
        app->setBackKeyMode(0);
    }
    // Such folders open in the gallery instead of the article screen, and no usage is counted on
    // this path.
    if (isFolderTypeP(folderId)) {
        m_gallery->openAt(folderId, articleId);
        m_root.pushScreen(m_photoPanel.get());
        m_gallery->show();
        return;
    }
    // With the engine closed or no directory the usage count is left out, but the article is
    // opened all the same.
    BookmarkTable* directory = m_engine.isOpen() ? m_engine.directory() : nullptr;
    if (directory != nullptr) {
        m_engine.usage().add(directory->folderName(folderId), 0, 1, 0);
    }
    // The article is loaded before the panel is pushed and activated once it is in front;
    // closeArticle undoes this in reverse, deactivating before the pop.
    m_articleScreen->showArticle(articleId, folderId);
    m_root.pushScreen(m_articlePanel.get());
    m_articleScreen->activate();
}

void MainScreen::closeArticle() {
    m_articleScreen->deactivate();
    m_root.popScreen();
}

void MainScreen::closePhotos() {
    // Serves both ways into the gallery, openArticle and showPhotos, since both push the same
    // panel.
    m_gallery->detach();
    m_root.popScreen();
}

void MainScreen::sendByMail(double articleId) { m_emailForm->startSendArticle(articleId); }
void MainScreen::sendToDelicious(const String& title, const String& link) { m_deliciousForm->open(title, link); }
void MainScreen::sendToTwitter(const String& title, const String& link) { m_twitterForm->open(title, link); }
void MainScreen::showPhotos(double articleId) {
    // Starts from an article alone, with no folder given; the order of open, push and show matches
    // openArticle.
    m_gallery->openFirst(articleId);
    m_root.pushScreen(m_photoPanel.get());
    m_gallery->show();
}
// Also the target of mail links, which arrive through composeMailToMainScreen.
void MainScreen::composeMailTo(const String& address) { m_emailForm->composeTo(address); }
