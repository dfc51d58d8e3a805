// The check lists that arrange the news tabs and edit a category's feeds: what they list, the
// request texts their new items carry, what saving sends to the engine, and the feed search page.
#include <memory>
#include <string>
#include <vector>

#include "LastingDisplay.h"
#include "PagesHarness.h"
#include "data/engine/EngineQueue.h"
#include "data/engine/EngineTask.h"
#include "data/store/BookmarkTable.h"
#include "data/store/FeedNode.h"
#include "platform/core/Utf8.h"
#include "platform/graphics/Fonts.h"
#include "platform/services/SettingsStore.h"
#include "tests/ui/toolkit/RecordingController.h"
#include "tests/ui/toolkit/TestScreenStack.h"
#include "tests/ui/toolkit/ToolkitCanvas.h"
#include "ui/screens/ConfigureTab.h"
#include "ui/screens/CustomFeedsScreen.h"
#include "ui/screens/FeedSearchResultsScreen.h"
#include "ui/screens/FeedSelectionScreen.h"
#include "ui/screens/FeedTab.h"
#include "ui/screens/KeywordFeedsScreen.h"
#include "ui/screens/TabSelectionScreen.h"
#include "ui/screens/TabSelectionSetting.h"
#include "ui/toolkit/ArticleOpener.h"
#include "ui/toolkit/Form.h"
#include "ui/toolkit/FormControl.h"
#include "ui/toolkit/ImageEnvironment.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/TabBar.h"
#include "ui/toolkit/TabButton.h"

namespace {

// The feed tabs under test need an opener to be constructed. This one answers every query with
// false and ignores every article, so nothing in these tests can leave the screens being checked.
struct NoOpener : ArticleOpener {
    bool openerQuery() override { return false; }
    void openArticle(double, double) override {}
    void openerNotify() override {}
};

// Counts how often a screen reports back, instead of acting on it. It writes through a plain
// pointer, so the int has to outlive the callback. The tests pass it with new and never delete it
// themselves.
struct Counter : Callback {
    explicit Counter(int* n) : count(n) {}
    void invoke() override { ++*count; }
    int* count;
};

std::string text(const String& s) { return toUtf8(s); }

// A copy of the task fields that the tests compare. It holds plain strings, so it stays usable
// after the queued task itself is gone.
struct PostedTask {
    int32_t type;
    double id1;
    std::string text1;
    std::string text2;
};

// Shared ground for the tests below: an engine whose directory already holds the "Local News"
// category, and a root controller that records what it is asked to show. Server replies are played
// in two steps: first offer() or found() fills a directory, then the test delivers the matching
// EventDone by hand.
class Management : public PagesHarness {
protected:
    // This id also opens the request texts checked below, which is why they start with "12".
    static constexpr double Category = 12;

    void SetUp() override {
        PagesHarness::SetUp();
        makeEngine();
        setCurrentSurface(&canvas.surface);
        ImageEnvironment::setDisplay(&lastingDisplay());
        // The folder comes after makeEngine() because it is stored in the engine's directory. It
        // is therefore part of every tab list in this fixture, even where a test adds only its own
        // folders.
        addFolder(Category, 0, u"Local News");
    }
    void TearDown() override {
        ImageEnvironment::setDisplay(&lastingDisplay());
        // The current surface belongs to this fixture's canvas, so the global pointer is cleared
        // before the canvas is destroyed.
        setCurrentSurface(nullptr);
        PagesHarness::TearDown();
    }

    // The tags decide which management screen a feed tab opens: 0 gives the selection, 0x1 the
    // keywords and 0x2 the custom feeds.
    FolderEntry category(int32_t tags = 0) {
        return FolderEntry(Category, String(u"local"), String(u"Local News"), String(), String(), tags, false);
    }
    // Stores a feed the user already has, as a child of the category. The id also serves as the
    // position, so feeds added with rising ids are listed in that order.
    void addUserFeed(double id, const char16_t* title) {
        engine->directory()->addOrUpdate(1, id, Category, String(title), 1, static_cast<int>(id));
    }
    // Puts a feed into the browse directory, where the reply to TaskBrowseCategoryFeeds is
    // expected. An open screen does not notice it until the event for that task arrives. The cast
    // relies on entries of kind 1 being FeedNode objects.
    void offer(double id, const char16_t* name, const char16_t* link) {
        BookmarkNodePtr node = engine->browseDirectory()->addOrUpdate(1, id, 0, String(name), 0, static_cast<int>(id));
        static_cast<FeedNode*>(node.get())->setLink(String(link));
    }
    // Does the same as offer() for the search directory, which the results page reads after
    // TaskSearchFeeds.
    void found(double id, const char16_t* name, const char16_t* link) {
        BookmarkNodePtr node = engine->searchDirectory()->addOrUpdate(1, id, 0, String(name), 0, static_cast<int>(id));
        static_cast<FeedNode*>(node.get())->setLink(String(link));
    }
    // Takes the pending tasks out of the queue, so each call returns just what was posted since
    // the previous call. A test that wants to see one step's tasks must first drain those of the
    // steps before it.
    std::vector<PostedTask> posted() {
        std::vector<PostedTask> out;
        for (auto& task : engine->queue()->takePending()) {
            out.push_back({task->type, task->id1, text(task->text1), text(task->text2)});
        }
        return out;
    }
    // Reads the rows as displayed: order() gives the keys in sequence and items() the row for each
    // key. Labels are markup, so "Tech & Toys" comes back as "Tech &amp; Toys", while the key
    // keeps the plain name.
    static std::vector<std::string> labels(const CheckListScreen& screen) {
        std::vector<std::string> out;
        for (int i = 0; i < screen.order().count(); ++i) {
            out.push_back(text(screen.items().get(screen.order().get(i)).label));
        }
        return out;
    }
    // Walks the same order as labels(), so position i in both results is the same row.
    static std::vector<bool> ticks(const CheckListScreen& screen) {
        std::vector<bool> out;
        for (int i = 0; i < screen.order().count(); ++i) out.push_back(screen.items().get(screen.order().get(i)).ticked);
        return out;
    }
    // Types into the open form's text fields, picks a choice option and confirms.
    static void fill(FormHost& host, const std::vector<std::pair<int32_t, String>>& texts, int32_t choice = -1,
                     int32_t option = 0) {
        Form* form = host.form();
        // The function returns void because the ASSERT macros can leave no other kind of function.
        ASSERT_NE(form, nullptr);
        // The index is the item's position in the form. In the address form, for example, item 1
        // takes the address and item 2 the name.
        for (const auto& [index, value] : texts) {
            ASSERT_NE(form->item(index)->control, nullptr);
            form->item(index)->control->setText(value);
        }
        // The default of -1 leaves any choice in the form as it stands.
        if (choice >= 0) form->item(choice)->control->setSelection(option);
        host.handleCommand(Controller::CommandDone);
    }

    ToolkitCanvas canvas{240, 320};
    TestScreenStack stack;
    RecordingController root;
    NoOpener opener;
    // Runs on through a whole test, so the expected value is the total number of closings so far,
    // not those of the last step.
    int closes = 0;
};

// The fields of a key are joined by an encoded carriage return, %0d, and each field is encoded on
// its own. "tide tables" for category 12 becomes 12, an empty field, google and tide+tables, and
// the empty field is what puts two %0d in a row. An & inside a name or address turns into %26, so
// it cannot be taken for the start of the next parameter.
TEST(NewFeedKeys, CarryTheRequestTextWithEncodedSeparators) {
    struct Case {
        String key;
        const char* expected;
    };
    const Case cases[] = {
        {CustomFeedsScreen::keywordKey(12, String(u"tide tables"), false),
         "&feedtype=12%0d%0dgoogle%0dtide+tables"},
        {CustomFeedsScreen::keywordKey(12, String(u"tide"), true), "&feedtype=12%0d%0dyahoo%0dtide"},
        {CustomFeedsScreen::weatherKey(12, String(u"SEA")), "&feedtype=12%0d%0dweatherzip%0dSEA"},
        {CustomFeedsScreen::addFeedKey(12, String(), String(u"http://a.test/f?x=1&y")),
         "&feedadd=12%0d%0dhttp%3a%2f%2fa.test%2ff%3fx%3d1%26y%0d"},
        {CustomFeedsScreen::addFeedKey(7, String(u"Harbour & Co"), String(u"http://h.test/")),
         "&feedadd=7%0dHarbour+%26+Co%0dhttp%3a%2f%2fh.test%2f%0d"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.key), c.expected);

    // The flag picks the news source, as it does in keywordKey(). The two spaces before "News"
    // belong to the label, and the stored feed titles used further down are spelled the same way.
    // The keyword is escaped because the label is shown as markup.
    EXPECT_EQ(text(KeywordFeedsScreen::keywordLabel(String(u"tide tables"), false)), "tide tables - Google  News");
    EXPECT_EQ(text(KeywordFeedsScreen::keywordLabel(String(u"a<b"), true)), "a&lt;b - Yahoo!  News");
}

// The saved text names two things that yield no row: "Gone" has no folder and "Flagless" has no
// flag. "Tech & Toys" is in the directory but not in the text, so it follows the saved names and
// starts ticked.
TEST_F(Management, TheTabListFollowsTheSavedOrderAndSavesEveryTabWithItsFlag) {
    addFolder(1, 0, u"Sports");
    addFolder(2, 0, u"Tech & Toys");
    settings().setString(TabSelectionScreen::SettingTabSelection,
                         String(u"Sports:false,Gone:true,Local News:true,Flagless"), u"userTabs", 0);
    ConfigureTab tab(&root);
    TabSelectionScreen screen(&tab, new Counter(&closes));
    screen.load();
    EXPECT_EQ(labels(screen), (std::vector<std::string>{"Sports", "Local News", "Tech &amp; Toys"}));
    EXPECT_EQ(ticks(screen), (std::vector<bool>{false, true, true}));

    // Nothing changed: Done closes without asking and writes nothing.
    screen.handleCommand(Controller::CommandDone);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(root.boxes.empty());

    // Move the last tab up, untick every tab, and save.
    screen.view().selectHref(CheckListScreen::hrefOfKey(String(u"Tech & Toys")));
    // The move acts on the selected row. The order changes from Sports, Local News, Tech & Toys to
    // Sports, Tech & Toys, Local News.
    screen.handleCommand(TabSelectionScreen::CommandMoveUp);
    for (const char16_t* name : {u"Sports", u"Local News", u"Tech & Toys"}) {
        screen.view().selectHref(CheckListScreen::hrefOfKey(String(name)));
        // CommandSelect flips a tick, so a row that is already clear is skipped. Sports was loaded
        // as false and would be ticked again.
        if (screen.items().get(String(name)).ticked) screen.handleCommand(TabSelectionScreen::CommandSelect);
    }
    screen.handleCommand(Controller::CommandDone);
    EXPECT_EQ(closes, 2);
    // This time there are changes, so one message box has come up, where the unchanged list closed
    // without any.
    EXPECT_EQ(root.boxes.size(), 1u);
    // The text is rebuilt from the rows on screen, so "Gone" and "Flagless" drop out. Hidden tabs
    // are written too, with false, because a name missing from the text would come back ticked at
    // the next load.
    EXPECT_EQ(text(settings().getString(TabSelectionScreen::SettingTabSelection)),
              "Sports:false,Tech & Toys:false,Local News:false");
}

TEST_F(Management, TabNamesHoldingCommasPercentsOrColonsSurviveTheSavedSelection) {
    addFolder(1, 0, u"Arts, Crafts");
    addFolder(2, 0, u"100% Local");
    addFolder(3, 0, u"Sport: Results");
    ConfigureTab tab(&root);
    TabSelectionScreen screen(&tab, new Counter(&closes));
    screen.load();
    screen.view().selectHref(CheckListScreen::hrefOfKey(String(u"100% Local")));
    screen.handleCommand(TabSelectionScreen::CommandSelect);
    screen.handleCommand(Controller::CommandDone);
    // A comma separates items and a percent sign starts an escape, so these two are encoded inside
    // names. A colon can stay, since the flag is what follows the last one: "Sport: Results:true"
    // still reads as the name "Sport: Results".
    EXPECT_EQ(text(settings().getString(TabSelectionScreen::SettingTabSelection)),
              "Local News:true,Arts%2C Crafts:true,100%25 Local:false,Sport: Results:true");
    // Loading again replaces the rows with what the saved text says, which shows that the encoded
    // names still match their folders.
    screen.load();
    EXPECT_EQ(labels(screen), (std::vector<std::string>{"Local News", "Arts, Crafts", "100% Local", "Sport: Results"}));
    EXPECT_EQ(ticks(screen), (std::vector<bool>{true, true, false, true}));
}

TEST(TabSelectionText, ReadsNamesAsWrittenAndOnlyTheCommaAndPercentEscapes) {
    struct Case {
        const char16_t* stored;
        std::vector<std::pair<std::string, bool>> items;
    } cases[] = {
        // As every text written before reads.
        {u"Sports:false,Tech & Toys:true", {{"Sports", false}, {"Tech & Toys", true}}},
        {u"Sport: Results:false,Flagless", {{"Sport: Results", false}}},
        {u"Arts%2C Crafts:true,100%25 Local:false", {{"Arts, Crafts", true}, {"100% Local", false}}},
        // Other escapes are names as they stand.
        {u"A%20B:true,50%:true,%2c:false", {{"A%20B", true}, {"50%", true}, {"%2c", false}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, bool>> read;
        // An item without a flag is left out of the result, so the "Flagless" case yields one pair
        // and not two.
        for (const auto& item : TabSelectionSetting::parse(String(c.stored))) read.emplace_back(text(item.name), item.shown);
        EXPECT_EQ(read, c.items) << text(String(c.stored));
        // Written again, the text reads the same.
        std::vector<TabSelectionSetting::Item> again = TabSelectionSetting::parse(String(c.stored));
        std::vector<std::pair<std::string, bool>> reread;
        // The items are compared and not the texts, because the text may change: a flagless item
        // is not written back, and "A%20B" gets its percent sign encoded.
        for (const auto& item : TabSelectionSetting::parse(TabSelectionSetting::write(again))) {
            reread.emplace_back(text(item.name), item.shown);
        }
        EXPECT_EQ(reread, c.items);
    }
}

// Follows one screen through its life: load asks the engine for the offer, the reply fills the
// list, and Done posts only the differences from what the user already has.
TEST_F(Management, TheFeedSelectionListsTheOfferTickingTheFeedsTheUserHas) {
    FeedTab tab(&root, &opener, category());
    FeedSelectionScreen screen(category(), &tab, new Counter(&closes));
    addUserFeed(501, u"Local: River News  ");
    addUserFeed(502, u"Old Feed");
    addUserFeed(503, u"Ends with:");
    // The user's feeds must be stored before this call, because it builds the table of chosen
    // feeds that the offer is later matched against.
    screen.load();
    std::vector<PostedTask> tasks = posted();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].type, TaskBrowseCategoryFeeds);
    EXPECT_EQ(tasks[0].text1, "local");
    // Stored titles can carry a prefix up to a colon and trailing blanks. Both are removed, so
    // "Local: River News  " matches the offered "River News". The table gives the stored feed's
    // id, which a deletion needs.
    EXPECT_EQ(screen.chosenFeeds().get(String(u"River News")), 501);
    // Nothing follows the colon here, so the whole title is kept rather than an empty name.
    EXPECT_EQ(screen.chosenFeeds().get(String(u"Ends with:")), 503);
    EXPECT_TRUE(screen.order().isEmpty());

    offer(1, u"River News", u"http://r.test/rss");
    offer(2, u"Harbour Times", u"http://h.test/rss?a=1");
    offer(3, u"Hill <Gazette>", u"http://g.test/");
    offer(4, u"Old Feed", u"http://o.test/");
    // The end of a different task must not fill the list, even though the offer is already in the
    // directory.
    screen.onEngineEvent(EngineEvent(EventDone, TaskSearchFeeds));
    EXPECT_TRUE(screen.order().isEmpty());
    screen.onEngineEvent(EngineEvent(EventDone, TaskBrowseCategoryFeeds));
    EXPECT_EQ(labels(screen),
              (std::vector<std::string>{"River News", "Harbour Times", "Hill &lt;Gazette>", "Old Feed"}));
    // River News and Old Feed are ticked because their names are among the chosen feeds. "Ends
    // with:" is not part of the offer and gets no row.
    EXPECT_EQ(ticks(screen), (std::vector<bool>{true, false, false, true}));

    // Back never posts.
    screen.toggleItem(String(u"Harbour Times"));
    // The test keeps using the screen after Back, and the tick on Harbour Times stays. That is why
    // this feed turns up in the request that Done sends below.
    screen.handleCommand(Controller::CommandBack);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(posted().empty());

    screen.toggleItem(String(u"Hill <Gazette>"));
    screen.toggleItem(String(u"Old Feed"));
    screen.handleCommand(Controller::CommandDone);
    EXPECT_EQ(closes, 2);
    tasks = posted();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].type, TaskAddFeed);
    // Newly ticked feeds are joined by a bar, each with category, name and address. River News was
    // ticked before and still is, so it is not sent.
    EXPECT_EQ(tasks[0].text1,
              "12%0dHarbour+Times%0dhttp%3a%2f%2fh.test%2frss%3fa%3d1|12%0dHill+%3cGazette%3e%0dhttp%3a%2f%2fg.test%2f");
    // Old Feed was unticked, so its stored id goes into the second text as a deletion. Feed 503
    // was never listed and is left alone.
    EXPECT_EQ(tasks[0].text2, "502");

    // Closed, it no longer follows the engine.
    screen.unload();
    // A false result means that the screen was no longer registered, so unload() had already
    // removed it.
    EXPECT_FALSE(engine->removeListener(&screen));
}

// The keyword list is filled from the stored feeds during load, with no reply from the engine. The
// new keyword and the deletions travel together in one task.
TEST_F(Management, KeywordsAreAddedThroughTheFormAndSavedWithTheDeletions) {
    FeedTab tab(&root, &opener, category(0x1));
    KeywordFeedsScreen screen(category(0x1), &tab, new Counter(&closes));
    addUserFeed(611, u"tide - Google  News");
    addUserFeed(612, u"boats - Yahoo!  News");
    screen.load();
    EXPECT_EQ(labels(screen), (std::vector<std::string>{"tide - Google  News", "boats - Yahoo!  News"}));
    EXPECT_GE(screen.view().links().count(), 4);

    screen.showKeywordForm();
    EXPECT_EQ(stack.current(), &screen.keywordForm());
    EXPECT_EQ(screen.keywordForm().form()->menuId(), CustomFeedsScreen::MenuBarForm);
    // Option 1 of the choice is Yahoo!, as the label checked next shows.
    fill(screen.keywordForm(), {{screen.keywordTextIndex(), String(u"harbour seals")}}, screen.keywordChoiceIndex(), 1);
    EXPECT_EQ(labels(screen).back(), "harbour seals - Yahoo!  News");
    // An empty keyword adds nothing.
    screen.showKeywordForm();
    // With no texts given, fill() only confirms the form, which leaves the keyword empty.
    fill(screen.keywordForm(), {});
    EXPECT_EQ(screen.order().count(), 3);

    screen.toggleItem(String(u"tide - Google  News"));
    screen.toggleItem(String(u"boats - Yahoo!  News"));
    screen.handleCommand(Controller::CommandDone);
    std::vector<PostedTask> tasks = posted();
    // The queue was not drained earlier in this test, so a single task also shows that loading the
    // list and using the forms posted nothing.
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].type, TaskChangeFeeds);
    EXPECT_EQ(tasks[0].id1, Category);
    // Deletions in title order.
    EXPECT_EQ(tasks[0].text1, "&feedtype=12%0d%0dyahoo%0dharbour+seals&feeddelete=612&feeddelete=611");
}

TEST_F(Management, OwnFeedsAreAddedAsWeatherByAddressAndFromASearch) {
    FeedTab tab(&root, &opener, category(0x2));
    CustomFeedsScreen screen(category(0x2), &tab, new Counter(&closes));
    screen.load();
    EXPECT_TRUE(screen.order().isEmpty());

    screen.showWeatherForm();
    fill(screen.weatherForm(), {{0, String(u"SEA")}});
    screen.showAddressForm();
    fill(screen.addressForm(), {{1, String(u"http://n.test/feed")}});
    // Without an address nothing is added.
    screen.showAddressForm();
    fill(screen.addressForm(), {{2, String(u"Nameless")}});
    // The feed added by address was given no name, so its row has an empty label. The form
    // confirmed without an address left no row.
    EXPECT_EQ(labels(screen), (std::vector<std::string>{"SEA", ""}));

    screen.showSearchForm();
    Form* form = screen.searchForm().form();
    // The box has to be ticked before fill(), which confirms the form and so opens the results
    // page with the values it holds at that moment.
    form->item(1)->control->setChecked(true);
    fill(screen.searchForm(), {{0, String(u"harbour")}});
    FeedSearchResultsScreen* results = screen.resultsScreen();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(stack.current(), results);
    EXPECT_EQ(text(results->searchText()), "harbour");
    EXPECT_TRUE(results->urlOnly());

    results->onShown();
    std::vector<PostedTask> tasks = posted();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].type, TaskSearchFeeds);
    EXPECT_EQ(tasks[0].id1, 1);
    EXPECT_EQ(tasks[0].text1, "harbour");

    found(1, u"Harbour <Times>", u"http://h.test/rss");
    found(2, u"Bay \"Post\"", u"http://b.test/rss?\"x\"");
    // The two results reach the page with this event. Finding them in the directory is not enough.
    results->onEngineEvent(EngineEvent(EventDone, TaskSearchFeeds));
    ASSERT_EQ(results->results().count(), 2);
    const std::string page = text(results->view().text().toString());
    // The name is plain text, so its angle brackets must show as characters and not be read as
    // formatting.
    EXPECT_NE(page.find("Harbour <Times>"), std::string::npos);
    // rfind with position 0 can match only at the start, so this checks that the page begins with
    // the title.
    EXPECT_EQ(page.rfind("Search: harbour", 0), 0u) << "the results page has no title: " << page;
    // The second result's link toggles it, whatever its address holds.
    const String href = FeedSearchResultsScreen::hrefOfAddress(String(u"http://b.test/rss?\"x\""));
    // The link is looked up by its value, since the page may hold other links. If none matches,
    // the index stays -1 and the assertion below stops the test before openLink() is called with
    // it.
    int link = -1;
    for (int i = 0; i < results->view().links().count(); ++i) {
        if (results->view().links().data()[i].value == href) link = i;
    }
    ASSERT_GE(link, 0);
    results->view().openLink(link);
    // Results are keyed by their address, so the quotes in it must come through the link unchanged
    // for this lookup to succeed.
    EXPECT_TRUE(results->results().get(String(u"http://b.test/rss?\"x\"")).flag);

    results->handleCommand(Controller::CommandDone);
    EXPECT_NE(stack.current(), results);
    // The screen lets go of the page at once, although the object itself lasts until the next
    // paint. Here only its address is compared.
    EXPECT_EQ(screen.resultsScreen(), nullptr);
    EXPECT_EQ(labels(screen).back(), "Bay \"Post\"");
    // The page goes at the next paint, once its Done has returned.
    Graphics g(canvas.surface);
    // The results pointer must not be used after this call.
    screen.render(g);

    screen.handleCommand(Controller::CommandDone);
    tasks = posted();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].type, TaskChangeFeeds);
    // The entries are not in the order of adding: SEA was entered first and comes last. The
    // nameless feed has an empty second field, and Harbour <Times> is absent because its link was
    // never opened.
    EXPECT_EQ(tasks[0].text1,
              "&feedadd=12%0d%0dhttp%3a%2f%2fn.test%2ffeed%0d"
              "&feedadd=12%0dBay+%22Post%22%0dhttp%3a%2f%2fb.test%2frss%3f%22x%22%0d"
              "&feedtype=12%0d%0dweatherzip%0dSEA");
}

TEST_F(Management, SearchResultsShownAgainFollowTheEngineOnce) {
    int added = 0;
    FeedSearchResultsScreen results(nullptr, String(u"harbour"), false, new Counter(&added));
    // Uncovered again after a message box, say.
    results.onShown();
    results.onShown();
    // The first removal succeeds because the page is listening. The second must find nothing left,
    // although the page was shown twice.
    EXPECT_TRUE(engine->removeListener(&results));
    EXPECT_FALSE(engine->removeListener(&results)) << "registered twice, each event would fill the list twice";
}

TEST_F(Management, ASearchWithoutMatchesShowsTheServersLineAndAddsNothing) {
    int added = 0;
    FeedSearchResultsScreen results(nullptr, String(u"zzz"), false, new Counter(&added));
    // The reply to a search without matches is an entry with id 0 and no link, whose name is the
    // server's message.
    engine->searchDirectory()->addOrUpdate(1, 0, 0, String(FeedSearchResultsScreen::NoMatchingFeeds, false), 0, 0);
    results.onShown();
    results.onEngineEvent(EngineEvent(EventDone, TaskSearchFeeds));
    ASSERT_EQ(results.results().count(), 1);
    EXPECT_FALSE(results.results().valueAt(0).flag);
    EXPECT_EQ(text(results.results().valueAt(0).text), "<b><c>No matching feeds found");
    // Its markup is the server's own, shown as formatting.
    EXPECT_EQ(text(results.view().text().toString()).find("<b>"), std::string::npos);
    results.handleCommand(Controller::CommandDone);
    // The counter records that Done was reported, not how many feeds were taken. It reaches 1
    // although no result is flagged.
    EXPECT_EQ(added, 1);
}

TEST_F(Management, AFeedTabOpensTheScreenOfItsKindOverTheHeadlinesAndLocksTheTabs) {
    struct Case {
        int32_t tags;
        bool mark;
        const char* kind;
    };
    // With 0x3 both bits are set and the custom screen wins over the keyword one. The mark
    // overrides the tags: 0x2 alone opens the custom screen, but with the mark there is none.
    const Case cases[] = {{0, false, "selection"}, {0x1, false, "keyword"}, {0x2, false, "custom"},
                          {0x3, false, "custom"}, {0x4, false, "none"}, {0x8, false, "none"}, {0x2, true, "none"}};
    for (const Case& c : cases) {
        const FolderEntry entry(Category, String(u"local"), String(u"Local News"), String(), String(), c.tags, c.mark);
        FeedTab tab(&root, &opener, entry);
        CheckListScreen* screen = tab.management();
        // A screen of a further class ends up as "other", so it fails the comparison instead of
        // passing for one of the known kinds.
        const char* kind = screen == nullptr                                   ? "none"
                           : dynamic_cast<CustomFeedsScreen*>(screen) != nullptr ? "custom"
                           : dynamic_cast<KeywordFeedsScreen*>(screen) != nullptr ? "keyword"
                           : dynamic_cast<FeedSelectionScreen*>(screen) != nullptr ? "selection"
                                                                                  : "other";
        EXPECT_STREQ(kind, c.kind) << c.tags;
    }

    addUserFeed(611, u"tide - Google  News");
    FeedTab tab(&root, &opener, category(0x1));
    TabButton own(String(u"Local News"), &tab, nullptr, String(u"tab"));
    tab.setTabButton(&own);
    tab.select();
    own.setFocused(true);
    // Entries recorded earlier are dropped, so the search below sees just what this updateMenu()
    // call adds.
    root.items.clear();
    tab.updateMenu();
    bool configure = false;
    // The command must be both present and enabled. A disabled entry does not count.
    for (const auto& item : root.items) configure |= item.command == FeedTab::CommandConfigureTab && item.enabled;
    EXPECT_TRUE(configure);

    tab.handleCommand(Controller::CommandOpen);
    EXPECT_TRUE(isTabBarLocked());
    EXPECT_TRUE(tab.content().headerShown());
    EXPECT_EQ(tab.content().header(), tab.management()->getElement());
    // While the list is open, the tab names it as the active controller in its own place.
    EXPECT_EQ(tab.activeController(), tab.management());
    EXPECT_EQ(labels(*tab.management()), std::vector<std::string>{"tide - Google  News"});
    tab.management()->handleCommand(Controller::CommandBack);
    // The lock is shared by the whole program and not kept in the tab, so it has to be released
    // before the test ends or later tests would start with it set.
    EXPECT_FALSE(isTabBarLocked());
    EXPECT_FALSE(tab.content().headerShown());
    // The button is declared after the tab and destroyed before it, so the tab is deselected while
    // its button still exists.
    tab.deselect();
}

TEST_F(Management, ThePlusTabOpensTheTabSelectionInPlaceAndClosesItOnDone) {
    ConfigureTab tab(&root);
    TabButton own(String(u"+"), &tab, nullptr, String(u"tab"));
    tab.setTabButton(&own);
    tab.select();
    // The same command has two meanings here. With the selection closed it opens it, and with the
    // selection open it finishes it as Done would.
    tab.handleCommand(Controller::CommandOpen);
    EXPECT_TRUE(tab.selectionShown());
    EXPECT_TRUE(isTabBarLocked());
    EXPECT_EQ(tab.activeController(), &tab.selection());
    EXPECT_EQ(labels(tab.selection()), std::vector<std::string>{"Local News"});
    tab.selection().toggleItem(String(u"Local News"));
    tab.handleCommand(Controller::CommandOpen);  // asks, saves and closes
    EXPECT_FALSE(tab.selectionShown());
    EXPECT_FALSE(isTabBarLocked());
    // Closing the selection gives the focus back to the tab's own button, which the test never
    // focused itself.
    EXPECT_TRUE(own.isFocused());
    EXPECT_EQ(text(settings().getString(TabSelectionScreen::SettingTabSelection)), "Local News:false");
    tab.deselect();
}

}  // namespace
