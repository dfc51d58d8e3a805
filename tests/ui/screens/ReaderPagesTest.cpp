// The main screen over the reader's own tab pages: category and group tabs with their headline
// lists from the stored articles, and a headline opening its article in the article screen.
#include <memory>
#include <string>
#include <vector>

#include "ScreensHarness.h"
#include "data/store/ArticleListCache.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/BookmarkTable.h"
#include "data/store/DatabaseTable.h"
#include "data/store/EnclosureTable.h"
#include "platform/graphics/Fonts.h"
#include "tests/ui/toolkit/ToolkitCanvas.h"
#include "ui/screens/ArticleScreen.h"
#include "ui/screens/FeedTab.h"
#include "ui/screens/GroupTab.h"
#include "ui/screens/HeadlineItem.h"
#include "ui/screens/HeadlinePage.h"
#include "ui/screens/PhotoGalleryScreen.h"
#include "ui/screens/ReaderTabPages.h"
#include "ui/toolkit/AdReporter.h"
#include "ui/toolkit/CardPanel.h"
#include "ui/toolkit/ListElement.h"
#include "ui/toolkit/RichTextView.h"

namespace {

// Borrows the window, clock, fake server and engine recipe from ScreensHarness but builds its own
// factory and app, so that the real tab pages are used in place of the recording ones. The root of
// the borrowed harness is not created here; the one under test comes from this fixture's factory.
struct ReaderPages : ::testing::Test {
    // The factory keeps a function that makes the engine and calls it later, so nothing is opened
    // until SetUp creates the root.
    ReaderPages() : factory([this] { return ui.makeEngine(); }, &pages) {
        AppConfig config;
        config.title = String(u"The Pellagrin");
        app = std::make_unique<ReaderApp>(config, ui.window, factory, ui.clock);
    }
    ~ReaderPages() override {
        // The order matters: the screen goes while the root it was pushed on still exists, then
        // the app, and last the root controller together with its engine.
        screen.reset();
        ui.server->releaseAll();
        app.reset();
        delete factory.controller();
    }
    void SetUp() override {
        // The surface stays current for the whole test, from before the root is created until
        // TearDown.
        setCurrentSurface(&canvas.surface);
        factory.createRoot(*app);
        root = factory.controller();
        ASSERT_TRUE(root->engine().isOpen());
        // The factory hands back a new screen that the fixture owns. It is pushed on the root by
        // hand, as the app's own start-up is not run.
        screen.reset(static_cast<MainScreen*>(factory.createMainScreen(*app, root->appRoot())));
        root->pushScreen(screen.get());
    }
    void TearDown() override { setCurrentSurface(nullptr); }

    Engine& engine() { return root->engine(); }
    // A top folder passes 1 as the fifth argument and a nested one 2. The order decides the place
    // among the folders of the same parent.
    void folder(double id, double parent, const char16_t* name, int order) {
        engine().directory()->addOrUpdate(0, id, parent, String(name), parent == 0 ? 1 : 2, order);
    }
    // Stores the article and refreshes its folder's cached list at once, so a test only has to lay
    // out afterwards. The feed number is ten times the folder's, 210 for folder 21, which makes a
    // mix-up of the two visible.
    void article(double id, double folderId, int32_t date, const char16_t* title, const char16_t* body) {
        ArticleRecord record;
        record.setId(id);
        record.setFeedId(folderId * 10);
        record.setFolderId(folderId);
        record.setDate(date);
        record.setTitle(String(title));
        record.setSeen(1);
        std::string bytes = toUtf8(String(body));
        record.setBody(bytes.data(), static_cast<int>(bytes.size()));
        // A failed assertion leaves this helper but not the test that called it; the test goes on
        // with the article missing.
        ASSERT_EQ(DatabaseTable(engine().database()).addRecord(*engine().articles(), record, false), 0);
        ArticleListCache::instance().reloadFolder(engine().database(), folderId);
    }
    void layout() {
        Graphics g(canvas.surface);
        screen->layout(g);
    }
    std::vector<std::u16string> rowTitles(ListElement* list) {
        std::vector<std::u16string> titles;
        // The list also holds rows that are no headlines, such as the ad row. The cast yields null
        // for those and they are left out.
        for (int i = 0; i < list->childCount(); ++i) {
            if (auto* row = dynamic_cast<HeadlineItem*>(list->childAt(i))) {
                titles.emplace_back(row->summary().title().text());
            }
        }
        return titles;
    }

    // Members are destroyed from the last to the first, so the harness, the pages and the factory,
    // which are declared first, outlive the app built on them.
    ScreensHarness ui;
    ReaderTabPages pages;
    ReaderRootFactory factory;
    std::unique_ptr<ReaderApp> app;
    ToolkitCanvas canvas{240, 320};
    MainController* root = nullptr;
    std::unique_ptr<MainScreen> screen;
};

TEST_F(ReaderPages, CategoryTabsShowTheirHeadlinesAndAHeadlineOpensItsArticle) {
    // Folders 10 and 20 are at the top. Folder 20 has two children, which is why it appears as a
    // group tab, while 10 becomes a plain feed tab.
    folder(10, 0, u"Top Stories", 0);
    folder(20, 0, u"Regions", 1);
    folder(21, 20, u"North Coast", 0);
    folder(22, 20, u"River Valley", 1);
    article(101, 10, 1700000300, u"Night ferry returns", u"The night crossing runs again.");
    article(102, 10, 1700000200, u"Mending shed opens", u"");
    article(211, 21, 1700000100, u"Seals on the sandbar", u"Counted at dawn.");
    layout();
    EXPECT_EQ(tabCaptions(*screen), (std::vector<std::string>{"Top Stories", "Regions", "+"}));

    auto* top = dynamic_cast<FeedTab*>(screen->currentTab());
    ASSERT_NE(top, nullptr);
    // Article 101 carries the later date, 1700000300 against 1700000200, and stands first.
    EXPECT_EQ(rowTitles(top->page().list()),
              (std::vector<std::u16string>{u"Night ferry returns", u"Mending shed opens"}));

    // The ad row comes first; Down twice selects the first headline and Enter opens its article
    // over the main screen.
    KeyMap keys{};
    screen->activeController()->handleCommand(Controller::CommandDown);
    screen->activeController()->handleCommand(Controller::CommandDown);
    screen->activeController()->onKeyDown(13, keys);
    EXPECT_EQ(root->currentScreen(), &screen->articlePanel());
    EXPECT_EQ(screen->articleScreen().articleId(), 101);
    std::u16string page(screen->articleScreen().view().text().toString().text());
    EXPECT_NE(page.find(u"Night ferry returns"), std::u16string::npos);
    EXPECT_NE(page.find(u"The night crossing runs again."), std::u16string::npos);
    // Next goes to the neighbour in the same list; Back returns to the headlines.
    screen->articleScreen().handleCommand(2005);
    // The list holds 101 and then 102, so one step forward from the opened article gives 102.
    EXPECT_EQ(screen->articleScreen().articleId(), 102);
    screen->articleScreen().handleCommand(Controller::CommandBack);
    EXPECT_EQ(root->currentScreen(), screen.get());

    // The group tab lists its sub-categories, each with its own headlines.
    screen->handleCommand(Controller::CommandRight);
    auto* regions = dynamic_cast<GroupTab*>(screen->currentTab());
    ASSERT_NE(regions, nullptr);
    // The group tab has only now been selected; it is laid out before its sub-page and rows are
    // read.
    layout();
    auto* north = dynamic_cast<FeedTab*>(regions->currentSubPage());
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(rowTitles(north->page().list()), (std::vector<std::u16string>{u"Seals on the sandbar"}));
    screen->activeController()->handleCommand(Controller::CommandDown);
    screen->activeController()->handleCommand(Controller::CommandDown);
    screen->activeController()->onKeyDown(13, keys);
    EXPECT_EQ(screen->articleScreen().articleId(), 211);
    // The folder is the sub-category 21, neither the group 20 nor the feed number 210.
    EXPECT_EQ(screen->articleScreen().folderId(), 21);
}

TEST_F(ReaderPages, APhotosTabRowOpensTheGalleryAtItsArticleAndBackReturns) {
    folder(30, 0, u"Photos", 0);
    // This type text is what sets the folder apart from those of the previous test, whose
    // headlines open in the article screen.
    engine().directory()->findFolder(30)->setTypeText(String(u"p"));
    article(301, 30, 1700000300, u"Harbour at dusk", u"");
    article(302, 30, 1700000200, u"Regatta", u"");
    article(303, 30, 1700000100, u"No pictures here", u"");
    // The kind is fixed at 1, the value for photos. An assertion that fails in here ends the
    // lambda alone.
    auto photo = [&](double id, const char16_t* url, const char16_t* caption) {
        ASSERT_EQ(engine().enclosures()->add(EnclosureRecord(String(url), id, 1, String(caption))), 0);
    };
    photo(301, u"http://p.test/dusk.jpg", u"Dusk");
    photo(302, u"http://p.test/start.jpg", u"The start");
    photo(302, u"http://p.test/finish.jpg", u"The finish");
    layout();
    auto* photos = dynamic_cast<FeedTab*>(screen->currentTab());
    ASSERT_NE(photos, nullptr);
    // Article 303 has a row although it has no photo; the list follows the articles, not the
    // pictures.
    ASSERT_EQ(rowTitles(photos->page().list()).size(), 3u);

    // A tap on the second row, as the user would: the gallery holds the folder's photos and
    // starts at that article's first.
    ListElement* list = photos->page().list();
    HeadlineItem* regatta = nullptr;
    for (int i = 0; i < list->childCount(); ++i) {
        // The row is found by article id instead of position, so an ad row in front does not
        // matter.
        auto* row = dynamic_cast<HeadlineItem*>(list->childAt(i));
        if (row != nullptr && row->summary().id() == 302) regatta = row;
    }
    ASSERT_NE(regatta, nullptr);
    regatta->activate();
    EXPECT_EQ(root->currentScreen(), &screen->photoPanel());
    ASSERT_EQ(screen->gallery().photoCount(), 3);
    // The folder's photos follow the order of its articles: one of 301 at index 0, then the two of
    // 302 at 1 and 2. The tapped article therefore starts at 1.
    EXPECT_EQ(screen->gallery().current(), 1);
    EXPECT_TRUE(screen->gallery().photoAt(1).second.equals(u"http://p.test/start.jpg"));
    screen->photoPanel().handleCommand(Controller::CommandBack);
    EXPECT_EQ(root->currentScreen(), screen.get());

    // The last article has no photo of its own: the gallery shows the last photo.
    screen->openArticle(303, 30);
    // Index 2 is the second photo of 302. No photo follows for 303, so the gallery stays on the
    // last one it has.
    EXPECT_EQ(screen->gallery().current(), 2);
    screen->photoPanel().handleCommand(Controller::CommandBack);
}

}  // namespace

namespace {

TEST_F(ReaderPages, AdsTheListsShowAreReportedToTheEngine) {
    // The reporter is in place as soon as the fixture has built the reader; the test installs none
    // itself.
    ASSERT_NE(AdReporter::installed(), nullptr);
    AdContent ad;
    ad.adId = String(u"ad-7");
    AdReporter::installed()->reportView(ad);
    AdContent unnamed;
    // An ad without an id cannot be reported, so of the two views just the first becomes a task.
    AdReporter::installed()->reportView(unnamed);
    std::vector<int32_t> reports;
    // Taking the tasks empties the queue. Start-up may have queued others, which is why they are
    // filtered by type before counting.
    for (auto& task : engine().queue()->takePending()) {
        if (task->type == TaskReportAd) reports.push_back(task->type);
    }
    EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
