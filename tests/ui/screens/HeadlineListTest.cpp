// Headline rows and lists over stored articles: the list a folder's tags choose, the row markup,
// first-focus marking and the rebuild on the engine's report, row commands and the page's keys.
#include <memory>
#include <string>
#include <vector>

#include "PagesHarness.h"
#include "data/engine/UsageStats.h"
#include "data/store/BookmarkTag.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "platform/services/SettingsStore.h"
#include "tests/ui/toolkit/RecordingController.h"
#include "tests/ui/toolkit/ToolkitCanvas.h"
#include "ui/screens/FeedTab.h"
#include "ui/screens/HeadlineItem.h"
#include "ui/screens/HeadlineList.h"
#include "ui/screens/HeadlinePage.h"
#include "ui/screens/SavedTab.h"
#include "ui/screens/StockQuoteList.h"
#include "ui/screens/ThresholdHeadlineList.h"
#include "ui/toolkit/ArticleOpener.h"
#include "ui/toolkit/ScrollPane.h"
#include "ui/toolkit/TabButton.h"

namespace {

// Builds headline rows and lists, drives them by selection, keys and commands, and compares
// markup, focus and posted tasks. Tests with stored articles work in a fixed order: store, reload
// the folder, make the tab, select it; the rows appear with the select. A row's change then
// travels to the engine as a task, and the test waits for that task's report before it pumps until
// the rebuilt rows show the new state. The recording root and the opener log catch what the page
// passes outward.
constexpr double Folder = 1;

// Keeps the article id and the folder id of an opening as a pair, so a test can check both, and
// the number of openings too.
struct OpenerLog : ArticleOpener {
    bool openerQuery() override { return false; }
    void openArticle(double articleId, double folderId) override { opened.push_back({articleId, folderId}); }
    void openerNotify() override {}
    std::vector<std::pair<double, double>> opened;
};

// The record stores unread where the tests think in read, so the flag is turned round here: read
// true becomes setUnread(0). Seen and saved keep their sense.
ArticleSummary summary(double id, const char16_t* title, bool read, bool seen, bool saved,
                       const char16_t* logo = u"", int32_t date = 0) {
    ArticleRecord record;
    record.setId(id);
    record.setTitle(String(title));
    record.setUnread(read ? 0 : 1);
    record.setSeen(seen ? 1 : 0);
    record.setSaved(saved ? 1 : 0);
    record.setLogo(String(logo));
    record.setDate(date);
    return ArticleSummary(record);
}

// Just the id and the tags vary. FeedTab takes its list class, its empty hint and its ads from the
// tags.
FolderEntry entry(double id, int32_t tags) {
    return FolderEntry(id, String(u"Harbour"), String(u"Harbour"), String(), String(), tags, false);
}

// The root and the opener are declared before the tab, which gets pointers to both; members are
// destroyed in reverse order, so they outlive it.
class Headlines : public PagesHarness {
protected:
    // The base setup comes first, and the folder is added once the engine runs. The tests put
    // their stored articles into this folder.
    void SetUp() override {
        PagesHarness::SetUp();
        startEngine();
        setCurrentSurface(&canvas.surface);
        addFolder(Folder, 0, u"Harbour");
    }
    // Undoes SetUp backwards: the tab goes while the surface and the engine are still there, and
    // the current surface is cleared before the canvas it points to is destroyed.
    void TearDown() override {
        tab.reset();
        setCurrentSurface(nullptr);
        PagesHarness::TearDown();
    }

    // The tab has to exist before the button, which takes its pointer; the tab is then told of the
    // button, so focus can pass both ways. With tags 0 the list has an ad row at index 0 and
    // articles start at index 1; with TagFeed there is no ad row and they start at 0.
    void makeTab(int32_t tags = 0) {
        tab = std::make_unique<FeedTab>(&root, &opener, entry(Folder, tags));
        button = std::make_unique<TabButton>(String(u"Harbour"), tab.get(), nullptr, String(u"tab"));
        tab->setTabButton(button.get());
    }
    // The cast is unchecked: it holds as long as the list made for the tab derives from
    // HeadlineList.
    HeadlineList& list() { return *static_cast<HeadlineList*>(tab->page().list()); }
    // Gives null for a child that is not a HeadlineItem. Fetch the row again after a rebuild
    // instead of keeping the pointer, since the rows are replaced.
    HeadlineItem* row(int index) { return dynamic_cast<HeadlineItem*>(list().childAt(index)); }
    // Does by hand what a frame would do. Tests that move through the rows call it between the
    // moves.
    void layout(int32_t height = 320) {
        Graphics g(canvas.surface);
        Element* pane = tab->page().getElement();
        pane->setBounds(Rect(0, 0, 240, height));
        pane->layout(g);
    }
    std::u16string markupOf(int index) { return std::u16string(row(index)->buildMarkup().text()); }

    ToolkitCanvas canvas{240, 320};
    RecordingController root;
    OpenerLog opener;
    std::unique_ptr<FeedTab> tab;
    std::unique_ptr<TabButton> button;
};

TEST_F(Headlines, TheFoldersTagsChooseTheListAndItsEmptyHint) {
    // The last case fixes the precedence: TagFeed alone gives a plain list, hint 2093 and no ads,
    // but together with TagStock the stock list, hint 2423 and the ads win.
    struct Case {
        int32_t tags;
        int32_t hint;
        bool ads;
        const char* kind;
    } cases[] = {
        {0, 2423, true, "plain"},
        {TagStock, 2423, true, "stock"},
        {TagFeed, 2093, false, "plain"},
        {TagKeyword, 2092, false, "plain"},
        {TagSchedule, 2092, false, "threshold"},
        {TagFeed | TagStock, 2423, true, "stock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tags);
        FeedTab page(&root, &opener, entry(Folder, c.tags));
        ListElement* made = page.page().list();
        const bool stock = dynamic_cast<StockQuoteList*>(made) != nullptr;
        const bool threshold = dynamic_cast<ThresholdHeadlineList*>(made) != nullptr;
        EXPECT_EQ(std::string(stock ? "stock" : threshold ? "threshold" : "plain"), c.kind);
        EXPECT_EQ(made->adsEnabled(), c.ads);
        // No article is stored here, so selecting the page brings up the empty hint.
        page.select();
        ASSERT_NE(made->emptyTextView(), nullptr);
        std::u16string shown(made->emptyTextView()->text().toString().text());
        // The expected text is looked up by the same number, so the test does not depend on the
        // wording.
        EXPECT_EQ(shown, std::u16string(String(c.hint, true).text()));
        EXPECT_FALSE(made->hasSelection());
        page.deselect();
    }
    // The saved tab is checked apart from the table because it pairs the hint of a plain folder,
    // 2423, with no ads.
    SavedTab saved(&root, &opener, HeadlineList::SavedFolderId);
    EXPECT_FALSE(saved.page().list()->adsEnabled());
    saved.select();
    ASSERT_NE(saved.page().list()->emptyTextView(), nullptr);
    EXPECT_EQ(std::u16string(saved.page().list()->emptyTextView()->text().toString().text()),
              std::u16string(String(2423, true).text()));
}

TEST_F(Headlines, AThresholdListPutsTheLateHeadlinesFirstInReverse) {
    ArticleSummaryVector cached(4);
    cached.add(summary(1, u"t1", false, false, false, u"", 100));
    cached.add(summary(2, u"t2", false, false, false, u"", 200));
    cached.add(summary(3, u"t3", false, false, false, u"", 300));
    cached.add(summary(4, u"t4", false, false, false, u"", 400));
    ArticleSummaryVector out;
    // The threshold is inclusive: the article dated exactly 300 counts as late. The late ones, 3
    // and 4, come out in reverse as 4, 3; then 1 and 2 follow in their cached order.
    ThresholdHeadlineList::orderByThreshold(cached, 300, out);
    ASSERT_EQ(out.count(), 4);
    EXPECT_EQ(out.get(0).id(), 4);
    EXPECT_EQ(out.get(1).id(), 3);
    EXPECT_EQ(out.get(2).id(), 1);
    EXPECT_EQ(out.get(3).id(), 2);
}

TEST_F(Headlines, RowMarkupShowsStateSavedMarkBoldTitleAndLogoLine) {
    // The two lists differ in the folder id alone, so a difference between their rows comes from
    // that id.
    HeadlineList folderList(Folder, false, &root, &opener, 0);
    HeadlineList savedList(HeadlineList::SavedFolderId, false, &root, &opener, 0);
    const std::u16string fresh(HeadlineItem::iconNewMarkup().text());
    const std::u16string seen(HeadlineItem::iconSeenMarkup().text());
    const std::u16string savedMark(HeadlineItem::iconSavedMarkup().text());
    // The icon comes first. An unread, unseen article gets the new icon, and one seen during this
    // visit the seen icon; one that was read and seen earlier gets none. The saved mark shows in a
    // folder but not in the saved list, and it stays when state icons are hidden.
    struct Case {
        HeadlineList* list;
        ArticleSummary summary;
        bool seenThisVisit;
        int32_t hideIcons;
        // In a title & and < are escaped while > stays as it is. A logo adds a second line from
        // the text after "none:"; if nothing follows the prefix, or the value has another form
        // such as markup, no line is added.
        std::u16string expected;
    } cases[] = {
        {&folderList, summary(1, u"Ferry", false, false, false), false, 0, fresh + u"<b>Ferry</b>"},
        {&folderList, summary(1, u"Ferry", true, true, false), false, 0, u"Ferry"},
        {&folderList, summary(1, u"Ferry", true, false, false), true, 0, seen + u"Ferry"},
        {&folderList, summary(1, u"Ferry", true, true, true), false, 0, savedMark + u"Ferry"},
        {&savedList, summary(1, u"Ferry", true, true, true), false, 0, u"Ferry"},
        {&folderList, summary(1, u"Ferry", false, false, true), true, 1, savedMark + u"<b>Ferry</b>"},
        {&folderList, summary(1, u"A <b> & c", true, true, false), false, 0, u"A &lt;b> &amp; c"},
        {&folderList, summary(1, u"Ferry", true, true, false, u"none:Harbour Courier"), false, 0,
         u"Ferry<br/>Harbour Courier"},
        {&folderList, summary(1, u"Ferry", true, true, false, u"none:"), false, 0, u"Ferry"},
        {&folderList, summary(1, u"Ferry", true, true, false, u"a\"/><a href=\"b:x\">"), false, 0, u"Ferry"},
    };
    for (const Case& c : cases) {
        // Written for each case, because the 1 of one case would otherwise carry over into those
        // after it.
        settings().setInt(HeadlineItem::HideStateIconSetting, c.hideIcons, u"HideIcons", 0);
        HeadlineItem item(c.list, c.summary, c.seenThisVisit);
        EXPECT_EQ(std::u16string(item.buildMarkup().text()), c.expected);
    }
}

TEST_F(Headlines, FirstFocusMarksSeenAndTheReportRebuildsTheRowsKeepingTheVisit) {
    // The later date puts article 11 above 12, at index 1 below the ad row.
    store({.id = 11, .folder = Folder, .date = 1700000300});
    store({.id = 12, .folder = Folder, .date = 1700000200});
    reload(Folder);
    makeTab();
    tab->select();
    ASSERT_EQ(list().childCount(), 2 + 1);  // the ad row first
    HeadlineItem* first = row(1);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->summary().seen());
    list().select(1);
    // The visit flag is set on the row at once, before the engine has finished the task.
    EXPECT_TRUE(first->seenThisVisit());
    ASSERT_TRUE(waitDone(TaskMarkSeen, 11));
    // The report replaces the rows, so from here the row is fetched by index and the earlier
    // pointer is no longer used.
    ASSERT_TRUE(pump.pumpUntil([&] { return row(1) && row(1)->summary().seen(); }, 5000));
    EXPECT_TRUE(row(1)->seenThisVisit());
    EXPECT_NE(markupOf(1).find(std::u16string(HeadlineItem::iconSeenMarkup().text())), std::u16string::npos);
    UsageReport usage = engine->usage().collect();
    EXPECT_TRUE(usage.names.equals(u"Harbour"));

    // Selecting the now seen row again posts nothing.
    list().select(2);
    list().select(1);
    ASSERT_TRUE(waitDone(TaskMarkSeen, 12));
    // The condition is never true, so this just lets the loop run on for a while; a second task
    // for article 11 would then show up in the count below.
    pump.pumpUntil([] { return false; }, 100);
    EXPECT_EQ(doneCount(TaskMarkSeen, 11), 1);
    tab->deselect();
    // Rows exist while the tab is selected; deselecting empties the list.
    EXPECT_EQ(list().childCount(), 0);
}

TEST_F(Headlines, RowCommandsPostTheirTasksAndTheRowShowsTheNewState) {
    // Both articles are stored as seen, so focusing a row posts no mark-seen task among the ones
    // tested here.
    store({.id = 11, .folder = Folder, .date = 1700000300, .seen = 1});
    store({.id = 12, .folder = Folder, .date = 1700000200, .seen = 1});
    reload(Folder);
    makeTab(TagFeed);  // no ad row
    tab->select();
    ASSERT_NE(row(0), nullptr);
    // The root collects menu items, so the list is emptied before each updateMenu; otherwise
    // entries of the earlier menu would still be found.
    root.items.clear();
    row(0)->updateMenu();
    // A disabled item counts the same as an absent one.
    auto offered = [&](int32_t command) {
        for (const auto& item : root.items) {
            if (item.command == command && item.enabled) return true;
        }
        return false;
    };
    // Commands 2019 and 2020 exclude each other: an unread article offers the first, and after the
    // toggle below the second.
    EXPECT_TRUE(offered(2019));
    EXPECT_FALSE(offered(2020));
    EXPECT_TRUE(offered(2011));
    EXPECT_TRUE(offered(2021));
    row(0)->handleCommand(2019);
    ASSERT_TRUE(waitDone(TaskToggleUnread, 11));
    // A finished task does not mean the row has changed yet, so the test pumps until the row reads
    // the new state; the null check covers a moment without that row.
    ASSERT_TRUE(pump.pumpUntil([&] { return row(0) && row(0)->summary().read(); }, 5000));
    EXPECT_EQ(markupOf(0).find(u"<b>"), std::u16string::npos);
    root.items.clear();
    row(0)->updateMenu();
    EXPECT_TRUE(offered(2020));
    EXPECT_FALSE(offered(2019));

    row(0)->handleCommand(2011);
    ASSERT_TRUE(waitDone(TaskToggleSaved, 11));
    ASSERT_TRUE(pump.pumpUntil([&] { return row(0) && row(0)->summary().saved(); }, 5000));

    row(0)->handleCommand(2021);
    // This task is reported under the folder's id, not the article's, as it concerns the whole
    // folder.
    ASSERT_TRUE(waitDone(TaskSetFolderUnread, Folder));
    ASSERT_NE(row(1), nullptr);
    row(1)->handleCommand(2023);
    // Deletions announce the reloaded lists rather than a done report; the rows follow at the
    // next frame.
    ASSERT_TRUE(pump.pumpUntil(
        [&] {
            layout();
            return list().childCount() == 1;
        },
        5000));
}

TEST_F(Headlines, EnterAndOpenOpenTheRowsArticleInItsFolder) {
    store({.id = 11, .folder = Folder, .seen = 1});
    reload(Folder);
    makeTab(TagFeed);
    tab->select();
    list().select(0);
    KeyMap keys{};
    // Enter arrives as key 13 at the list's controller, Open as command 2003 at the tab's. Two
    // openings are expected, one by either way.
    list().activeController()->onKeyDown(13, keys);
    tab->activeController()->handleCommand(2003);
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[0], std::make_pair(11.0, Folder));
}

TEST_F(Headlines, UpFromTheFirstRowFocusesTheTabButtonAndDownStopsAtTheLast) {
    store({.id = 11, .folder = Folder, .date = 1700000300, .seen = 1});
    store({.id = 12, .folder = Folder, .date = 1700000200, .seen = 1});
    reload(Folder);
    makeTab(TagFeed);
    tab->select();
    layout();
    // The first row takes the focus when the rows are built.
    EXPECT_EQ(list().selectedIndex(), 0);
    EXPECT_TRUE(tab->page().moveDown());
    EXPECT_EQ(list().selectedIndex(), 1);
    layout();
    // False tells the caller that there was no row to move to; the selection stays on the last
    // one.
    EXPECT_FALSE(tab->page().moveDown());
    EXPECT_EQ(list().selectedIndex(), 1);

    // Command 40 moves up. From index 1 it goes to 0; the second one leaves the list, clears the
    // selection, focuses the button and makes the tab itself the active controller.
    tab->activeController()->handleCommand(40);
    EXPECT_EQ(list().selectedIndex(), 0);
    layout();
    tab->activeController()->handleCommand(40);
    EXPECT_FALSE(list().hasSelection());
    EXPECT_TRUE(button->isFocused());
    EXPECT_EQ(tab->activeController(), tab.get());

    // Down on the focused tab button selects the first row and takes the focus off the button.
    tab->activeController()->handleCommand(41);
    EXPECT_FALSE(button->isFocused());
    EXPECT_EQ(list().selectedIndex(), 0);
    // The page used up the arrow commands itself; none climbed to the root.
    EXPECT_TRUE(root.commands.empty());
}

TEST_F(Headlines, FirstAndLastItemCommandsStopInThePage) {
    makeTab();
    tab->page().handleCommand(HeadlinePage::CommandFirstItem);
    tab->page().handleCommand(HeadlinePage::CommandLastItem);
    // A command the page does not handle is sent as well: it shows that the way to the root works,
    // so the absence of the first two means they were stopped.
    tab->page().handleCommand(2014);
    EXPECT_EQ(root.commands, std::vector<int32_t>{2014});
}

}  // namespace
