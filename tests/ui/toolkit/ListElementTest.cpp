// The record list under the headline lists: rows from records, the advertisement row and its
// single request, selection moves, row opening, engine reports and the on-screen position of the
// selected row across a visit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ToolkitCanvas.h"
#include "RecordingController.h"
#include "data/engine/Engine.h"
#include "data/engine/EngineEvent.h"
#include "data/engine/EngineQueue.h"
#include "data/engine/EngineTask.h"
#include "data/store/ArticleListCache.h"
#include "data/store/ArticleRecord.h"
#include "platform/graphics/Fonts.h"
#include "tests/data/engine/EngineHarness.h"
#include "ui/toolkit/AdBanner.h"
#include "ui/toolkit/AdReporter.h"
#include "ui/toolkit/ArticleOpener.h"
#include "ui/toolkit/ListElement.h"
#include "ui/toolkit/ListItemElement.h"
#include "ui/toolkit/RichTextView.h"

namespace {

constexpr double Source = 77;
constexpr int32_t RowHeight = 20;

ArticleSummary summary(double id, bool seen = false) {
    ArticleRecord record;
    record.setId(id);
    record.setSeen(seen ? 1 : 0);
    record.setTitle(String(u"title"));
    return ArticleSummary(record);
}

struct OpenerLog : ArticleOpener {
    bool openerQuery() override { return false; }
    void openArticle(double articleId, double folderId) override { opened.push_back({articleId, folderId}); }
    void openerNotify() override {}
    std::vector<std::pair<double, double>> opened;
};

class TestList;

class TestRow : public ListItemElement {
public:
    TestRow(TestList* list, double id, bool focusedBefore);
    void activate() override;
    double rowId() override { return m_id; }
    void layout(Graphics&) override { bounds().height = RowHeight; }
    bool focusedBefore;

private:
    double m_id;
};

class TestList : public ListElement {
public:
    TestList(bool ads, Controller* delegate, ArticleOpener* opener, int32_t emptyId = 0)
        : ListElement(Source, ads, delegate, opener, emptyId) {}

    ListItemElement* createRow(const ArticleSummary& record, bool focusedBefore) override {
        ++rowsMade;
        return new TestRow(this, record.id(), focusedBefore);
    }
    void getRecords(ArticleSummaryVector& out, int64_t stamp) override {
        if (fromCache) {
            ListElement::getRecords(out, stamp);
            return;
        }
        for (const ArticleSummary& s : records) out.add(s);
    }

    TestRow* row(int index) { return dynamic_cast<TestRow*>(childAt(index)); }

    std::vector<ArticleSummary> records;
    bool fromCache = false;
    int rowsMade = 0;
};

TestRow::TestRow(TestList* list, double id, bool focusedBefore)
    : ListItemElement(list), focusedBefore(focusedBefore), m_id(id) {}

void TestRow::activate() { static_cast<TestList*>(list())->openRow(m_id); }

struct ViewLog : AdReporter {
    void reportView(const AdContent& ad) override { links.push_back(std::u16string(ad.link.text())); }
    std::vector<std::u16string> links;
};

class ListElementTest : public ::testing::Test {
protected:
    void SetUp() override { setCurrentSurface(&canvas.surface); }
    void TearDown() override {
        AdReporter::install(nullptr);
        setCurrentSurface(nullptr);
    }

    // An engine that is not started, so posted tasks stay in its queue for the test to read.
    void makeEngine() {
        EngineSetup setup;
        setup.server = std::make_unique<FakeServerApi>(serverState);
        setup.presence = std::make_shared<IdlePresence>();
        engine = std::make_unique<Engine>(std::move(setup));
        ASSERT_TRUE(engine->isOpen());
    }
    std::vector<std::unique_ptr<EngineTask>> takeTasks() { return engine->queue()->takePending(); }

    void layout(TestList& list, int32_t width = 200) {
        Graphics g(canvas.surface);
        list.bounds().width = width;
        list.layout(g);
    }

    ToolkitCanvas canvas{240, 100};
    RecordingController page;
    OpenerLog opener;
    std::shared_ptr<FakeServerApi::State> serverState = std::make_shared<FakeServerApi::State>();
    std::unique_ptr<Engine> engine;
};

TEST_F(ListElementTest, EmptyListShowsTheDefaultTextCentredWithoutSelection) {
    TestList list(false, &page, &opener);
    list.attach();
    ASSERT_EQ(list.childCount(), 1);
    ASSERT_NE(list.emptyTextView(), nullptr);
    EXPECT_EQ(list.childAt(0), list.emptyTextView());
    const std::u16string text(list.emptyTextView()->text().toString().text());
    EXPECT_EQ(text, u"There is currently nothing to display for this news tab");
    ASSERT_GT(list.emptyTextView()->runs().count(), 0);
    EXPECT_FALSE(list.hasSelection());
    EXPECT_EQ(list.selectedIndex(), -1);
    EXPECT_FALSE(list.rebuild());

    // A list's own empty text replaces the default.
    TestList other(false, &page, &opener, 2412);
    other.attach();
    EXPECT_EQ(std::u16string(other.emptyTextView()->text().toString().text()), u"Save\u00A0changes");
}

TEST_F(ListElementTest, RowsFollowTheRecordsAndTheFirstIsSelected) {
    TestList list(false, &page, &opener);
    list.records = {summary(1), summary(2), summary(3)};
    list.attach();
    ASSERT_EQ(list.childCount(), 3);
    EXPECT_EQ(list.emptyTextView(), nullptr);
    EXPECT_TRUE(list.hasSelection());
    EXPECT_EQ(list.selectedIndex(), 0);
    EXPECT_EQ(list.selectedId(), 1);
    EXPECT_EQ(focusedElement(), list.childAt(0));
    EXPECT_EQ(list.activeController(), list.row(0));

    layout(list);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.childAt(i)->bounds().y, i * RowHeight);
        EXPECT_EQ(list.childAt(i)->bounds().width, 200);
    }
    EXPECT_EQ(list.bounds().height, 3 * RowHeight);
    EXPECT_EQ(list.getFocusRect().y, 0);
}

TEST_F(ListElementTest, TheListReadsTheCachedHeadlinesOfItsSource) {
    ArticleSummaryVector cached;
    cached.add(summary(5));
    cached.add(summary(6));
    ArticleListCache::instance().storeList(Source, cached);
    TestList list(false, &page, &opener);
    list.fromCache = true;
    list.attach();
    ASSERT_EQ(list.childCount(), 2);
    EXPECT_EQ(list.row(0)->rowId(), 5);
    EXPECT_EQ(list.row(1)->rowId(), 6);
}

TEST_F(ListElementTest, SelectionStopsAtTheLastRowAndDeselectsAboveTheFirst) {
    TestList list(false, &page, &opener);
    list.records = {summary(1), summary(2), summary(3)};
    list.attach();
    EXPECT_TRUE(list.focusNext());
    EXPECT_TRUE(list.focusNext());
    EXPECT_EQ(list.selectedIndex(), 2);
    EXPECT_EQ(list.selectedId(), 3);
    EXPECT_FALSE(list.focusNext());
    EXPECT_EQ(list.selectedIndex(), 2);
    EXPECT_EQ(focusedElement(), list.childAt(2));

    list.select(0);
    EXPECT_FALSE(list.focusPrevious());
    EXPECT_FALSE(list.hasSelection());
    EXPECT_NE(focusedElement(), list.childAt(0));
    EXPECT_FALSE(list.focusPrevious());
    // From no selection, down takes the first row.
    EXPECT_TRUE(list.focusNext());
    EXPECT_EQ(list.selectedIndex(), 0);
}

TEST_F(ListElementTest, RowStatesSurviveRebuilds) {
    TestList list(false, &page, &opener);
    list.records = {summary(1), summary(2, true), summary(3)};
    list.attach();  // row 1 is selected and so focused
    EXPECT_FALSE(list.row(0)->focusedBefore);
    EXPECT_EQ(list.rowIds().get(1).second, ListElement::RowFocused);
    EXPECT_EQ(list.rowIds().get(2).second, ListElement::RowSeen);
    EXPECT_EQ(list.rowIds().get(3).second, ListElement::RowNotFocused);

    list.select(2);
    list.rebuild();
    EXPECT_TRUE(list.row(0)->focusedBefore);
    EXPECT_FALSE(list.row(1)->focusedBefore);  // seen by the record, not focused here
    EXPECT_TRUE(list.row(2)->focusedBefore);
    EXPECT_EQ(list.selectedIndex(), 2);

    // A new visit forgets what was focused.
    list.reset();
    EXPECT_EQ(list.childCount(), 0);
    list.attach();
    EXPECT_FALSE(list.row(0)->focusedBefore);
}

TEST_F(ListElementTest, SelectionFollowsTheRecordOrFallsBackToTheLastRow) {
    TestList list(false, &page, &opener);
    list.records = {summary(1), summary(2), summary(3), summary(4)};
    list.attach();
    list.select(3);
    EXPECT_EQ(list.selectedId(), 4);

    // The selected record moved up: the selection goes with it.
    list.records = {summary(4), summary(1)};
    list.rebuild();
    EXPECT_EQ(list.selectedIndex(), 0);
    EXPECT_EQ(list.selectedId(), 4);

    // The selected record went and the index is past the rows: the last row.
    list.select(1);
    list.records = {summary(7)};
    list.rebuild();
    EXPECT_EQ(list.selectedIndex(), 0);
    EXPECT_EQ(list.selectedId(), 7);
    EXPECT_EQ(focusedElement(), list.childAt(0));
}

TEST_F(ListElementTest, EnterFiveAndATapOpenTheRow) {
    TestList list(false, &page, &opener);
    list.records = {summary(1), summary(2), summary(3)};
    list.attach();
    layout(list);
    KeyMap keys;
    list.focusNext();
    list.activeController()->onKeyDown(ListItemElement::KeyEnter, keys);
    list.activeController()->onKeyDown(ListItemElement::KeyFive, keys);
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[0], std::make_pair(2.0, Source));
    EXPECT_EQ(opener.opened[1], std::make_pair(2.0, Source));

    // Any other key climbs to the page.
    list.activeController()->onKeyDown(50, keys);
    EXPECT_EQ(page.keysDown, std::vector<int32_t>{50});

    // A tap on the third row (the list at the page's origin) selects and opens it.
    list.onPointerDown(10, 2 * RowHeight + 5);
    EXPECT_EQ(list.selectedIndex(), 2);
    EXPECT_EQ(focusedElement(), list.childAt(2));
    ASSERT_EQ(opener.opened.size(), 3u);
    EXPECT_EQ(opener.opened[2].first, 3.0);
}

TEST_F(ListElementTest, EngineReportsRebuildOnlyTheListsTheyConcern) {
    TestList list(false, &page, &opener);
    list.records = {summary(1), summary(2)};
    list.attach();
    struct Case {
        int32_t kind;
        int32_t code;
        double id1;
        bool rebuilds;
    };
    const Case cases[] = {
        {EventDone, CodeFeedStored, Source, true},
        {EventDone, CodeFeedStored, 5, false},
        {EventDone, TaskMarkSeen, 2, true},
        {EventStarted, TaskDeleteArticle, 1, true},
        {EventDone, TaskToggleSaved, 9, false},
        {EventDone, TaskDeleteList, 1, false},
        {EventDone, TaskRefreshFolder, Source, true},
        {EventDone, TaskRefreshFolder, 4, false},
        {EventDone, CodeListReloaded, Source, true},
        {EventDone, TaskRefresh, Source, false},
        {EventResult, TaskFetchAds, Source, false},
    };
    for (const Case& c : cases) {
        const int before = list.rowsMade;
        const int repaints = page.repaints;
        list.onEngineEvent(EngineEvent(c.kind, c.code, c.id1));
        // A new list of the source is built at the next frame, the others at once.
        layout(list);
        EXPECT_EQ(list.rowsMade > before, c.rebuilds) << "code " << c.code << " id " << c.id1;
        if (c.rebuilds) {
            EXPECT_GT(page.repaints, repaints) << "code " << c.code;
        }
    }
}

// A refresh announces the shown folder's new list twice a reply page, and a slow frame collects
// the announcements of many pages: the rows are built once a frame, from the newest list, and
// until then a tap reaches the rows painted.
TEST_F(ListElementTest, ABurstOfListReloadsRebuildsTheRowsOnceAtTheNextLayout) {
    TestList list(false, &page, &opener);
    list.records = {summary(1), summary(2)};
    list.attach();
    layout(list);
    list.records = {summary(3), summary(1), summary(2)};
    const int before = list.rowsMade;
    const int repaints = page.repaints;
    for (int pageOfReply = 0; pageOfReply < 50; ++pageOfReply) {
        list.onEngineEvent(EngineEvent(EventDone, CodeListReloaded, Source));
        list.onEngineEvent(EngineEvent(EventDone, CodeFeedStored, Source));
    }
    EXPECT_EQ(list.rowsMade, before);
    EXPECT_GT(page.repaints, repaints);
    list.onPointerDown(10, 5);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].first, 1.0);

    layout(list);
    EXPECT_EQ(list.rowsMade, before + 3);
    ASSERT_EQ(list.childCount(), 3);
    EXPECT_EQ(list.row(0)->rowId(), 3.0);
    layout(list);
    EXPECT_EQ(list.rowsMade, before + 3);
}

// A list rebuilt since its last frame (a record marked read, a picture that arrived) must still
// send a tap to the row painted under it, over the whole row's width.
TEST_F(ListElementTest, ATapAfterARebuildHitsTheRowPaintedThere) {
    TestList list(false, &page, &opener);
    list.records = {summary(1), summary(2), summary(3)};
    list.attach();
    layout(list);
    list.onEngineEvent(EngineEvent(EventDone, TaskMarkSeen, 2));
    list.onPointerDown(150, 2 * RowHeight + 5);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].first, 3.0);

    // The frame after the tap, then a rebuild: the second row is still where it was painted.
    layout(list);
    const int32_t shownY = list.bounds().y + list.childAt(1)->bounds().y;
    list.rebuild();
    list.onPointerDown(190, shownY + 1);
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[1].first, 2.0);
}

// Every picture that arrives concerns every open list; a burst of them must cost one rebuild at
// the next frame, and until then the rows painted stay the ones a tap reaches.
TEST_F(ListElementTest, ABurstOfPicturesRebuildsTheRowsOnceAtTheNextLayout) {
    TestList list(false, &page, &opener);
    list.records = {summary(1), summary(2), summary(3)};
    list.attach();
    layout(list);
    const int made = list.rowsMade;
    const int repaints = page.repaints;
    for (int i = 0; i < 5; ++i) list.onEngineEvent(EngineEvent(EventDone, TaskFetchPicture, 0));
    EXPECT_EQ(list.rowsMade, made);
    EXPECT_GT(page.repaints, repaints);

    list.onPointerDown(150, RowHeight + 5);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].first, 2.0);

    layout(list);
    EXPECT_EQ(list.rowsMade, made + 3);
    layout(list);
    EXPECT_EQ(list.rowsMade, made + 3);
    const int32_t shownY = list.bounds().y + list.childAt(2)->bounds().y;
    list.onPointerDown(150, shownY + 5);
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[1].first, 3.0);

    // A list left before the next frame drops the stale mark with its rows.
    list.onEngineEvent(EngineEvent(EventDone, TaskFetchPicture, 0));
    list.reset();
    layout(list);
    EXPECT_EQ(list.childCount(), 0);
}

TEST_F(ListElementTest, AnAdvertisementRowIsRequestedOnceAndFilledByItsResult) {
    makeEngine();
    ViewLog views;
    AdReporter::install(&views);
    TestList list(true, &page, &opener);
    list.records = {summary(1), summary(2), summary(3)};
    list.bounds().width = 200;
    list.attach();

    ASSERT_EQ(list.childCount(), 4);
    auto* placeholder = dynamic_cast<AdBanner*>(list.childAt(0));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->link().isEmpty());
    EXPECT_EQ(list.rowIds().get(1).first, 1);
    auto tasks = takeTasks();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->type, TaskFetchAds);
    EXPECT_EQ(tasks[0]->id1, Source);
    EXPECT_EQ(std::u16string(tasks[0]->text1.text()), u"200");

    // Rebuilt before the ad came: no second request.
    list.rebuild();
    layout(list);
    EXPECT_EQ(list.childCount(), 4);
    EXPECT_TRUE(takeTasks().empty());

    ParamList ad;
    ad.put(7, String(u"http://ads.example/go"));
    ad.put(2, String(u"Buy"));
    ad.put(5, String(u"r1"));
    // An ad for another list changes nothing.
    EngineEvent elsewhere(EventResult, TaskFetchAds, Source + 1);
    elsewhere.params = ad;
    list.onEngineEvent(elsewhere);
    EXPECT_TRUE(dynamic_cast<AdBanner*>(list.childAt(0))->link().isEmpty());
    EXPECT_TRUE(views.links.empty());

    EngineEvent mine(EventResult, TaskFetchAds, Source);
    mine.params = ad;
    list.onEngineEvent(mine);
    auto* banner = dynamic_cast<AdBanner*>(list.childAt(0));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(std::u16string(banner->link().text()), u"http://ads.example/go");
    EXPECT_EQ(views.links, std::vector<std::u16string>{u"http://ads.example/go"});
    EXPECT_EQ(list.adSlots().count(), 0);
    EXPECT_GT(page.repaints, 0);

    // Rebuilt later, the list shows the same ad without asking again.
    const int rowsBefore = list.rowsMade;
    list.onEngineEvent(EngineEvent(EventDone, CodeListReloaded, Source));
    layout(list);
    EXPECT_GT(list.rowsMade, rowsBefore);
    banner = dynamic_cast<AdBanner*>(list.childAt(0));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(std::u16string(banner->link().text()), u"http://ads.example/go");
    EXPECT_TRUE(takeTasks().empty());

    // A new visit asks anew.
    list.reset();
    list.attach();
    EXPECT_EQ(takeTasks().size(), 1u);
    list.reset();
}

// The records went (a refresh emptied the folder) while the ad was on its way: the list keeps its
// empty text and forgets the slot, and a later visit with records asks for a new ad.
TEST_F(ListElementTest, AnAdArrivingAfterTheRecordsWentLeavesTheEmptyText) {
    makeEngine();
    TestList list(true, &page, &opener);
    list.records = {summary(1), summary(2)};
    list.bounds().width = 200;
    list.attach();
    ASSERT_EQ(takeTasks().size(), 1u);

    list.records.clear();
    list.rebuild();
    ASSERT_EQ(list.childCount(), 1);
    RichTextView* empty = list.emptyTextView();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(list.adSlots().count(), 0);

    EngineEvent late(EventResult, TaskFetchAds, Source);
    late.params.put(7, String(u"http://ads.example/late"));
    late.params.put(2, String(u"Late"));
    list.onEngineEvent(late);
    ASSERT_EQ(list.childCount(), 1);
    EXPECT_EQ(list.childAt(0), empty);
    EXPECT_EQ(list.emptyTextView(), empty);
    EXPECT_EQ(list.filledAds().count(), 0);
    layout(list);

    // Records again: a fresh placeholder and one new request.
    list.records = {summary(3)};
    list.rebuild();
    ASSERT_EQ(list.childCount(), 2);
    EXPECT_EQ(list.adSlots().count(), 1);
    EXPECT_EQ(takeTasks().size(), 1u);
    list.reset();
}

TEST_F(ListElementTest, CommandsOnTheAdRowGoToTheList) {
    TestList list(true, &page, &opener);
    list.records = {summary(1)};
    list.attach();
    ASSERT_TRUE(list.focusNext() || list.hasSelection());
    list.select(0);
    Controller* active = list.activeController();
    ASSERT_EQ(active, dynamic_cast<Controller*>(list.childAt(0)));
    active->handleCommand(Controller::CommandDown);
    EXPECT_EQ(page.commands, std::vector<int32_t>{Controller::CommandDown});
}

TEST_F(ListElementTest, AReattachedListKeepsTheSelectedRowWhereItWasOnScreen) {
    TestList list(false, &page, &opener);
    for (int i = 1; i <= 12; ++i) list.records.push_back(summary(i));
    list.attach();
    layout(list);
    // Scrolled so that row 8 stands 40 pixels below the top of the view.
    list.select(7);
    list.bounds().y = 40 - list.childAt(7)->bounds().y;
    layout(list);
    const int32_t onScreen = list.childAt(7)->bounds().y + list.bounds().y;
    EXPECT_EQ(onScreen, 40);

    list.reset();
    list.attach();
    layout(list);
    EXPECT_EQ(list.selectedIndex(), 7);
    EXPECT_EQ(list.childAt(7)->bounds().y + list.bounds().y, onScreen);
    // The rows on screen are laid out; the rest keep their provisional height.
    for (int i = 6; i < 10; ++i) EXPECT_EQ(list.childAt(i)->bounds().height, RowHeight) << i;
}

}  // namespace
