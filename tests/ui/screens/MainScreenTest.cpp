// The main screen: the tab list from the categories and the tab selection setting, tab switches,
// the new-version tab, the engine's events, the commands it keeps and the ones it hands up.
#include "ScreensHarness.h"
#include "data/store/BookmarkTable.h"
#include "data/store/EnclosureTable.h"
#include "tests/ui/toolkit/ToolkitCanvas.h"
#include "ui/screens/PageContainer.h"
#include "ui/screens/PhotoGalleryScreen.h"
#include "platform/os/UrlOpener.h"
#include "ui/toolkit/CardPanel.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/screens/AboutScreen.h"
#include "ui/screens/ShortcutKeysScreen.h"
#include "ui/screens/ConfigureTab.h"
#include "ui/screens/FeedTab.h"
#include "ui/screens/ReaderTabPages.h"

namespace {

struct MainScreenFixture : ::testing::Test {
    void SetUp() override {
        root = &ui.makeRoot();
        ASSERT_TRUE(root->engine().isOpen());
        screen.reset(static_cast<MainScreen*>(ui.factory.createMainScreen(*ui.app, root->appRoot())));
        root->pushScreen(screen.get());
    }
    void TearDown() override { screen.reset(); }

    void addCategory(double id, const char16_t* name, int order) {
        root->engine().directory()->addOrUpdate(0, id, 0.0, String(name), 1, order);
    }
    void setSelection(const char16_t* text) { settings().setString(MainScreen::SettingTabSelection, String(text), u"userTabs", 0); }

    void layout() {
        Graphics g(canvas.surface);
        screen->layout(g);
    }

    ScreensHarness ui;
    ToolkitCanvas canvas{240, 320};
    MainController* root = nullptr;
    std::unique_ptr<MainScreen> screen;
};

using Tabs = std::vector<std::string>;

TEST_F(MainScreenFixture, TabsFollowTheSelectionSettingThenStoredOrder) {
    addCategory(11, u"A", 0);
    addCategory(12, u"B", 1);
    addCategory(13, u"C", 2);
    addCategory(14, u"D", 3);
    struct Case {
        const char16_t* selection;
        Tabs tabs;
    } cases[] = {
        {u"", {"A", "B", "C", "D", "+"}},
        {u"B:true,A:true,C:false", {"B", "A", "D", "+"}},
        {u"Nothing:true,C:true", {"C", "A", "B", "D", "+"}},
        // Listed twice, a name keeps its first place; an item without a flag names nothing.
        {u"D:true,D:true,B,A:true", {"D", "A", "B", "C", "+"}},
        {u"A:false,B:false,C:false,D:false", {"+"}},
    };
    for (const Case& c : cases) {
        setSelection(c.selection);
        layout();
        EXPECT_EQ(tabCaptions(*screen), c.tabs) << toUtf8(String(c.selection));
    }
    // A page is kept while its category is listed; a hidden category's page goes and is made
    // again when the category comes back.
    EXPECT_EQ(ui.pages.made, 2 + 4 + 1);
    EXPECT_EQ(std::count(ui.pages.log.begin(), ui.pages.log.end(), "feed C deleted"), 2);
    EXPECT_EQ(std::count(ui.pages.log.begin(), ui.pages.log.end(), "feed A deleted"), 1);
}

TEST_F(MainScreenFixture, TabNamesHoldingColonsCommasOrPercentsFollowTheSetting) {
    addCategory(11, u"Sport: Results", 0);
    addCategory(12, u"Plain", 1);
    addCategory(13, u"Arts, Crafts", 2);
    addCategory(14, u"100% Local", 3);
    addCategory(15, u"Weather: Coast", 4);
    setSelection(u"Arts%2C Crafts:true,Weather: Coast:false,100%25 Local:true,Sport: Results:false");
    layout();
    EXPECT_EQ(tabCaptions(*screen), (Tabs{"Arts, Crafts", "100% Local", "Plain", "+"}));
}

TEST_F(MainScreenFixture, NamelessOrNonPositiveCategoriesGetNoTab) {
    addCategory(11, u"A", 0);
    addCategory(12, u"", 1);
    addCategory(-3, u"Minus", 2);
    layout();
    EXPECT_EQ(tabCaptions(*screen), (Tabs{"A", "+"}));
}

TEST_F(MainScreenFixture, WithoutCategoriesThereIsNoTabAtAll) {
    layout();
    EXPECT_TRUE(tabCaptions(*screen).empty());
    EXPECT_EQ(screen->currentTab(), nullptr);
    EXPECT_EQ(screen->activeController(), screen.get());
}

TEST_F(MainScreenFixture, SwitchingTabsSwapsTheShownPage) {
    addCategory(11, u"A", 0);
    addCategory(12, u"B", 1);
    layout();
    Controller* first = screen->currentTab();
    ASSERT_NE(first, nullptr);
    EXPECT_GE(screen->content().indexOfChild(first->getElement()), 0);
    screen->handleCommand(Controller::CommandRight);
    Controller* second = screen->currentTab();
    ASSERT_NE(second, first);
    EXPECT_LT(screen->content().indexOfChild(first->getElement()), 0) << "the old page's element left";
    EXPECT_GE(screen->content().indexOfChild(second->getElement()), 0);
    EXPECT_EQ(ui.pages.log, (std::vector<std::string>{"feed A shown", "feed A hidden", "feed B shown"}));
    screen->handleCommand(Controller::CommandLeft);
    EXPECT_EQ(screen->currentTab(), first);

    // Up focuses the current tab's button, Down takes the focus away.
    TabButton* button = screen->tabBar().current();
    screen->handleCommand(Controller::CommandUp);
    EXPECT_TRUE(button->isFocused());
    screen->handleCommand(Controller::CommandDown);
    EXPECT_FALSE(button->isFocused());
}

TEST_F(MainScreenFixture, TheNewVersionTabIsMadeOnceAndGoesFirstUntilClosed) {
    addCategory(11, u"A", 0);
    layout();
    EngineEvent announced(EventNewVersion, 0);
    screen->onEngineEvent(announced);
    ASSERT_NE(screen->newVersionButton(), nullptr);
    layout();
    EXPECT_EQ(tabCaptions(*screen), (Tabs{"New version!", "A", "+"}));
    ASSERT_EQ(ui.pages.newVersionPages.size(), 1u);
    ui.pages.newVersionPages[0]->page->close->invoke();
    EXPECT_EQ(screen->newVersionButton(), nullptr);
    EXPECT_EQ(tabCaptions(*screen), (Tabs{"A", "+"}));
    screen->onEngineEvent(announced);
    layout();
    EXPECT_EQ(ui.pages.newVersionPages.size(), 1u) << "never made twice";
    EXPECT_EQ(tabCaptions(*screen), (Tabs{"A", "+"}));
}

TEST_F(MainScreenFixture, ClosingTheNewVersionTabWhenItIsTheOnlyTabLeavesNoPageShown) {
    // Right after the account set-up the directory may still be empty while the reply already
    // announced a version: "New version!" is then the only tab, and the current one.
    screen->onEngineEvent(EngineEvent(EventNewVersion, 0));
    layout();
    ASSERT_EQ(tabCaptions(*screen), (Tabs{"New version!"}));
    ASSERT_EQ(ui.pages.newVersionPages.size(), 1u);
    FakeTabPage* page = ui.pages.newVersionPages[0]->page;
    ASSERT_EQ(screen->currentTab(), page);
    Element* element = page->getElement();
    // The page runs its close callback from its own link and then deletes itself.
    page->close->invoke();
    ASSERT_EQ(screen->currentTab(), nullptr);
    EXPECT_LT(screen->content().indexOfChild(element), 0);
    ui.pages.newVersionPages.clear();
    layout();
    EXPECT_TRUE(tabCaptions(*screen).empty());
    EXPECT_EQ(screen->activeController(), screen.get());

    // A later directory brings its tabs as usual.
    addCategory(11, u"A", 0);
    layout();
    EXPECT_EQ(tabCaptions(*screen), (Tabs{"A", "+"}));
    ASSERT_NE(screen->currentTab(), nullptr);
}

// The reader's own pages, for what depends on how they lock the tab bar.
struct RealPagesFixture : MainScreenFixture {
    void SetUp() override {
        MainScreenFixture::SetUp();
        real = std::make_unique<MainScreen>(*root, root->engine(), &pages);
    }
    void TearDown() override {
        real.reset();
        setTabBarLocked(false);
        MainScreenFixture::TearDown();
    }
    void layoutReal() {
        Graphics g(canvas.surface);
        real->layout(g);
    }
    ReaderTabPages pages;
    std::unique_ptr<MainScreen> real;
};

TEST_F(RealPagesFixture, AnEditorWhoseTabLeavesTheDirectoryLeavesTheTabsUnlocked) {
    addCategory(11, u"A", 0);
    addCategory(12, u"B", 1);
    layoutReal();
    auto* feeds = dynamic_cast<FeedTab*>(real->currentTab());
    ASSERT_NE(feeds, nullptr);
    feeds->openManagement();
    ASSERT_TRUE(isTabBarLocked());

    // A refresh stores a directory without the category whose feeds are being edited.
    root->engine().directory()->clear();
    addCategory(12, u"B", 1);
    layoutReal();
    EXPECT_EQ(tabCaptions(*real), (Tabs{"B", "+"}));
    EXPECT_FALSE(isTabBarLocked());
    Controller* shown = real->currentTab();
    real->handleCommand(Controller::CommandRight);
    EXPECT_NE(real->currentTab(), shown) << "tabs switch again";
}

TEST_F(RealPagesFixture, TheTabSelectionWhoseTabGoesLeavesTheTabsUnlocked) {
    addCategory(11, u"A", 0);
    layoutReal();
    real->tabBar().selectTab(real->configureTabButton());
    auto* plus = dynamic_cast<ConfigureTab*>(real->currentTab());
    ASSERT_NE(plus, nullptr);
    plus->openSelection();
    ASSERT_TRUE(isTabBarLocked());

    // Without categories there is no "+" tab.
    root->engine().directory()->clear();
    layoutReal();
    EXPECT_TRUE(tabCaptions(*real).empty());
    EXPECT_FALSE(isTabBarLocked());
    EXPECT_FALSE(plus->selectionShown());
}

TEST_F(MainScreenFixture, CommandsItDoesNotKeepGoToTheRoot) {
    ScreensHarness::registerUser();
    settings().setBool(52, false, u"AirplaneMode", 1);
    screen->handleCommand(MainScreen::CommandRefresh);
    std::vector<int32_t> queued = ui.takeQueuedTypes();
    EXPECT_NE(std::find(queued.begin(), queued.end(), TaskRefresh), queued.end());

    screen->handleCommand(MainScreen::CommandHelp);
    EXPECT_EQ(root->activeController(), &screen->shortcutKeys());
    root->activeController()->handleCommand(Controller::CommandOk);
    EXPECT_EQ(root->activeController(), screen.get());
}

TEST_F(MainScreenFixture, RepaintsFollowTheEngineWhileThisScreenShows) {
    // A started task asks for one frame 125 ms later (the indicator moves), merged with the
    // requests made meanwhile, and only while this screen (or a page of it) is active.
    ui.app->timers().clear();
    const uint64_t now = ui.clock.now();
    screen->onEngineEvent(EngineEvent(EventStarted, TaskRefresh));
    screen->onEngineEvent(EngineEvent(EventStarted, TaskRefresh));
    uint64_t due = 0;
    ASSERT_TRUE(ui.app->timers().earliest(due));
    EXPECT_EQ(due, now + 125);
    EXPECT_EQ(ui.app->timers().count(), 1);
    ui.clock.advance(125);
    ui.app->runDueTimers();
    EXPECT_EQ(ui.app->timers().count(), 0);

    root->pushScreen(root->aboutScreen());
    screen->onEngineEvent(EngineEvent(EventStarted, TaskRefresh));
    EXPECT_EQ(ui.app->timers().count(), 0);
    root->popScreen();
}

TEST_F(MainScreenFixture, ShowingPhotosOpensTheGalleryAndBackReturns) {
    ASSERT_EQ(root->engine().enclosures()->add(EnclosureRecord(String(u"http://p.test/1.jpg"), 5, 1, String(u"One"))), 0);
    screen->showPhotos(5);
    EXPECT_EQ(root->currentScreen(), &screen->photoPanel());
    EXPECT_EQ(screen->gallery().photoCount(), 1);
    screen->photoPanel().handleCommand(Controller::CommandBack);
    EXPECT_EQ(root->currentScreen(), screen.get());
}

}  // namespace

TEST_F(MainScreenFixture, ALinkNoBrowserCanOpenTellsTheUserSo) {
    UrlOpener::setProgramForTesting("/nonexistent/opener-for-a-test");
    EXPECT_FALSE(RichTextView::linkHooks().openUrl(String(u"http://example.org/story")));
    UrlOpener::setProgramForTesting("xdg-open");
    const auto& boxes = ui.window.messageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << "the failed link said nothing";
    EXPECT_NE(boxes[0].text.find(u"could not be opened"), std::u16string::npos);
    EXPECT_EQ(boxes[0].title, u"Error");
}
