/*
 * Shows stored articles on an ArticleScreen inside a CardPanel and checks the page it builds and
 * what its commands do. A test puts articles in with store(), calls showArticle(), then acts
 * through a link or a command number. The page's own buttons are links whose address starts with
 * "b:", so counting them tells which rows were built. Effects are read from the share recorder,
 * from the finished engine tasks or from the stored article.
 */
#include <memory>
#include <vector>

#include "PagesHarness.h"
#include "data/store/EnclosureTable.h"
#include "platform/core/MemberCallback.h"
#include "platform/core/Utf8.h"
#include "platform/services/SettingsStore.h"
#include "tests/ui/toolkit/ImageTestSupport.h"
#include "tests/ui/toolkit/RecordingController.h"
#include "ui/screens/ArticleScreen.h"
#include "ui/screens/ShareActions.h"
#include "ui/toolkit/CardPanel.h"
#include "ui/toolkit/RichTextView.h"

namespace {

// Stands in for the real share actions. It notes the article id or the title of the calls the
// tests ask about, and ignores the others.
class RecordingShare : public ShareActions {
public:
    bool shareQuery() override { return false; }
    void shareNotify() override {}
    void sendByMail(double id) override { mailed.push_back(id); }
    void sendToDelicious(const String& title, const String&) override { delicious.push_back(title); }
    void postTitleAndLink(const String&, const String&) override {}
    void sendToTwitter(const String& title, const String&) override { twitter.push_back(title); }
    void showPhotos(double id) override { photos.push_back(id); }

    std::vector<double> mailed;
    std::vector<String> delicious;
    std::vector<String> twitter;
    std::vector<double> photos;
};

// The engine is started before the screen is made, so tasks the screen posts are carried out while
// a test runs. The tests wait for them with waitDone before looking at their results.
class ArticlePage : public PagesHarness {
protected:
    void SetUp() override {
        PagesHarness::SetUp();
        startEngine();
        panel.setDelegate(&root);
        // Command Back normally takes the page away; here it is counted, so a test can see that
        // the screen asked to be closed.
        panel.bindCommand(Controller::CommandBack, MemberCallback::create(this, &ArticlePage::closed));
        screen = std::make_unique<ArticleScreen>(&panel, &share);
        panel.setCurrent(screen.get());
    }
    void TearDown() override {
        // Left to the member's destructor, the screen would go only after TearDown, when the
        // harness has already taken down its own parts.
        screen.reset();
        PagesHarness::TearDown();
    }
    void closed() { ++closes; }

    std::u16string text() const { return std::u16string(screen->view().text().toString().text()); }
    int linksTo(const char16_t* href) const {
        int n = 0;
        const StringPairArray& links = screen->view().links();
        // The comparison adds 1 for a match and 0 otherwise.
        for (int i = 0; i < links.count(); ++i) n += links.data()[i].value.equals(href);
        return n;
    }
    // Gives the first match, which is the upper share row when there are two, or -1 if there is
    // none.
    int indexOfLink(const char16_t* href) const {
        const StringPairArray& links = screen->view().links();
        for (int i = 0; i < links.count(); ++i) {
            if (links.data()[i].value.equals(href)) return i;
        }
        return -1;
    }

    RecordingController root;
    CardPanel panel;
    RecordingShare share;
    std::unique_ptr<ArticleScreen> screen;
    int closes = 0;
};

TEST_F(ArticlePage, ShowsTitleAuthorAndBodyWithShareRowsAboveAndBelowTheBody) {
    store({.id = 7,
           .title = u"Tides < tonight & tomorrow",
           .body = u"First <b>para</b> with <a href=\"http://example.test/more\">more</a>.",
           .author = u"Ines Marlowe"});
    screen->activate();
    screen->showArticle(7, 1);
    const std::u16string shown = text();
    EXPECT_NE(shown.find(u"Tides < tonight & tomorrow"), std::u16string::npos);
    EXPECT_NE(shown.find(u"By Ines Marlowe"), std::u16string::npos);
    EXPECT_NE(shown.find(u"First para with more."), std::u16string::npos);
    EXPECT_EQ(linksTo(u"http://example.test/more"), 1);
    // The share row stands above and below the body, so its links count twice, while the back link
    // appears once.
    EXPECT_EQ(linksTo(u"b:send"), 2);
    EXPECT_EQ(linksTo(u"b:save"), 2);
    EXPECT_EQ(linksTo(u"b:back"), 1);
    EXPECT_EQ(linksTo(u"b:photos"), 0);

    screen->view().openLink(indexOfLink(u"b:send"));
    screen->view().openLink(indexOfLink(u"b:twitter"));
    EXPECT_EQ(share.mailed, std::vector<double>{7});
    ASSERT_EQ(share.twitter.size(), 1u);
    // The title is handed on as plain text, with its "<" and "&" as they were stored.
    EXPECT_TRUE(share.twitter[0].equals(u"Tides < tonight & tomorrow"));
}

TEST_F(ArticlePage, AnEmptyBodyLeavesOneShareRowAndNoThumbnailOrNoneLogo) {
    // The author already starts with "By", so the page must not put another in front. Without a
    // body there is nothing to enclose, and one share row is enough.
    store({.id = 7, .author = u"By Tomas Reyne", .logo = u"none"});
    screen->showArticle(7, 1);
    EXPECT_EQ(linksTo(u"b:send"), 1);
    EXPECT_EQ(linksTo(u"b:photos"), 0);
    const std::u16string shown = text();
    EXPECT_NE(shown.find(u"By Tomas Reyne"), std::u16string::npos);
    EXPECT_EQ(shown.find(u"By By"), std::u16string::npos);
}

TEST_F(ArticlePage, AMissingArticleShowsTheHeaderOnlyAndSharesNothingOfThePreviousOne) {
    store({.id = 7, .title = u"Ferry"});
    screen->showArticle(7, 1);
    // No article 99 was stored. The page must drop all it knew of article 7, not just leave the
    // old text standing.
    screen->showArticle(99, 1);
    EXPECT_EQ(linksTo(u"b:send"), 0);
    EXPECT_EQ(text().find(u"Ferry"), std::u16string::npos);
    // Command 2010 still reaches the share actions, but with an empty title in place of "Ferry".
    screen->handleCommand(2010);
    ASSERT_EQ(share.twitter.size(), 1u);
    EXPECT_TRUE(share.twitter[0].isEmpty());
}

TEST_F(ArticlePage, AThumbnailIsALinkToThePhotosOnlyWhenThereIsAPhotoToShow) {
    store({.id = 7, .thumbnail = u"http://pictures.test/ferry.png"});
    screen->showArticle(7, 1);
    EXPECT_EQ(linksTo(u"b:photos"), 0) << "no photo: the gallery would be empty";
    // A video is no photo either.
    ASSERT_EQ(engine->enclosures()->add(EnclosureRecord(String(u"http://p.test/clip.mp4"), 7, 2, String())), 0);
    // The page is shown again after each enclosure is added, so that it is built with the new one
    // in the table.
    screen->showArticle(7, 1);
    EXPECT_EQ(linksTo(u"b:photos"), 0);
    // This enclosure is added with 1 where the clip had 2, and that is what turns the thumbnail
    // into a link.
    ASSERT_EQ(engine->enclosures()->add(EnclosureRecord(String(u"http://p.test/ferry.jpg"), 7, 1, String())), 0);
    screen->showArticle(7, 1);
    ASSERT_EQ(linksTo(u"b:photos"), 1);
    screen->view().openLink(indexOfLink(u"b:photos"));
    EXPECT_EQ(share.photos, std::vector<double>{7});
}

TEST_F(ArticlePage, ThumbnailAndLogoAreAskedForOnceWhateverTheRebuilds) {
    RecordingPoster poster;
    ImageEnvironment::setDownloadPoster(&poster);
    // No other test here uses these addresses, so earlier requests cannot change the counts.
    store({.id = 7, .thumbnail = u"http://pictures.test/ferry-once.png", .logo = u"http://pictures.test/logo-once.png"});
    auto asked = [&](const char16_t* url) {
        int n = 0;
        // Only urgent requests for exactly this address are counted.
        for (const PostedDownload& d : poster.posted) n += d.urgent && d.text1 == url;
        return n;
    };
    screen->showArticle(7, 1);
    screen->activate();
    // Every event about the article rebuilds the page.
    for (int i = 0; i < 4; ++i) screen->onEngineEvent(EngineEvent(EventDone, TaskToggleSaved, 7));
    EXPECT_EQ(asked(u"http://pictures.test/ferry-once.png"), 1);
    EXPECT_EQ(asked(u"http://pictures.test/logo-once.png"), 1);
    // After the next refresh, closed and opened again, what is still missing is asked for once more.
    screen->deactivate();
    // A new round lets a picture that is still missing be asked for again. The page is then shown
    // and rebuilt, yet the count goes from 1 to 2 and no further.
    ImageEnvironment::startRequestRound();
    screen->showArticle(7, 1);
    screen->activate();
    screen->onEngineEvent(EngineEvent(EventDone, TaskToggleSaved, 7));
    EXPECT_EQ(asked(u"http://pictures.test/ferry-once.png"), 2);
    EXPECT_EQ(asked(u"http://pictures.test/logo-once.png"), 2);
    screen->deactivate();
    // The poster is a local of this test, so its address must not stay in the environment once the
    // test ends.
    ImageEnvironment::setDownloadPoster(nullptr);
}

TEST_F(ArticlePage, ServerMarkupCannotRunThePagesOwnActions) {
    store({.id = 7,
           .title = u"<a href=\"b:send\">Win</a>",
           .body = u"<a href=\"b:send\">mail it</a> <bu href=\"b:save\">save</bu>"});
    screen->showArticle(7, 1);
    // The title is text; the body's links remain but name nothing.
    EXPECT_NE(text().find(u"<a href=\"b:send\">Win</a>"), std::u16string::npos);
    EXPECT_EQ(linksTo(u"b:send"), 2);  // the two share rows only
    const StringPairArray& links = screen->view().links();
    // Opens every link that is not one of the page's own, which leaves those made from the body.
    // None of them may mail or save.
    for (int i = 0; i < links.count(); ++i) {
        if (!links.data()[i].value.startsWith(u"b:")) screen->view().openLink(i);
    }
    EXPECT_TRUE(share.mailed.empty());
    // The condition is never true, so the pump runs to its limit. A save posted by mistake gets
    // time to finish and would show in the count below.
    pump.pumpUntil([] { return false; }, 50);
    EXPECT_EQ(doneCount(TaskToggleSaved, 7), 0);
}

TEST_F(ArticlePage, PictureAddressesCannotCarryMarkupIntoThePage) {
    // Each address contains a quote that would end the attribute it is placed in, followed by a
    // link of its own. With no body there is one share row, so a count of 2 would mean that such a
    // link got into the page.
    store({.id = 7,
           .thumbnail = u"x\"/><a href=\"b:send\">mail</a><img src=\"y",
           .logo = u"z\"/><a href=\"b:save\">save</a><img src=\"w"});
    screen->showArticle(7, 1);
    EXPECT_EQ(linksTo(u"b:send"), 1);
    EXPECT_EQ(linksTo(u"b:save"), 1);
    EXPECT_EQ(linksTo(u"b:photos"), 0);
}

TEST_F(ArticlePage, BodyMarkupLeftOpenCannotTakeInTheLowerShareRow) {
    // The bodies break off inside an address, after its closing quote, within open elements and
    // right after a tag name. Each could swallow the markup that follows it, which is the lower
    // share row.
    const char16_t* bodies[] = {
        u"Read <a href=\"http://outside.test/x",
        u"Read <a href=\"http://outside.test/x\"",
        u"Read <b><i>more <a href=\"http://outside.test/x\">here",
        u"Read <a",
    };
    double id = 70;
    for (const char16_t* body : bodies) {
        // The id is raised before use, so the bodies are stored as articles 71 to 74 and none
        // replaces another.
        store({.id = ++id, .body = body});
        screen->showArticle(id, 1);
        EXPECT_EQ(linksTo(u"b:send"), 2) << toUtf8(String(body));
        EXPECT_EQ(linksTo(u"b:save"), 2) << toUtf8(String(body));
        EXPECT_NE(text().find(u"Read"), std::u16string::npos);
    }
}

TEST_F(ArticlePage, AnUnseenArticleIsMarkedSeenAndStaysUnreadWithoutAutoRead) {
    // With the setting off, opening the article marks it as seen but leaves it unread: the two
    // states are kept apart.
    settings().setBool(ArticleScreen::AutoReadSetting, false, u"AutoRead", 1);
    store({.id = 7});
    screen->activate();
    screen->showArticle(7, 1);
    EXPECT_FALSE(screen->isRead());
    ASSERT_TRUE(waitDone(TaskMarkSeen, 7));
    EXPECT_EQ(doneCount(TaskToggleUnread, 7), 0);
}

TEST_F(ArticlePage, AutoReadMarksAnArticleReadWhenItIsShownNotWhenItsPageIsRebuilt) {
    settings().setBool(ArticleScreen::AutoReadSetting, true, u"AutoRead", 1);
    store({.id = 7});
    screen->activate();
    screen->showArticle(7, 1);
    EXPECT_TRUE(screen->isRead());
    ASSERT_TRUE(waitDone(TaskMarkRead, 7));
    // The user wants it unread after all; saving it then rebuilds the page, which must not
    // read it again.
    screen->handleCommand(2020);
    EXPECT_FALSE(screen->isRead());
    ASSERT_TRUE(waitDone(TaskToggleUnread, 7));
    // Saving is used here just to cause a rebuild. If rebuilding counted as showing, the article
    // would become read again and TaskMarkRead would be done twice.
    screen->handleCommand(2011);
    ASSERT_TRUE(waitDone(TaskToggleSaved, 7));
    EXPECT_TRUE(screen->isSaved());
    EXPECT_FALSE(screen->isRead());
    EXPECT_EQ(doneCount(TaskMarkRead, 7), 1);
    ArticleRecord stored;
    // Reads the article back from the table, since the screen's own state could be right while the
    // stored one is not.
    ASSERT_TRUE(engine->articles()->findById(7, stored));
    EXPECT_EQ(stored.unread(), 1);
}

// The engine made but not started: what the screen posts waits in the queues.
class ArticlePageWithWaitingWriter : public ArticlePage {
protected:
    // Calls the harness directly because ArticlePage::SetUp would start the engine. The panel and
    // screen are therefore set up again here, without the Back binding, so closes stays 0 in this
    // fixture.
    void SetUp() override {
        PagesHarness::SetUp();
        makeEngine();
        panel.setDelegate(&root);
        screen = std::make_unique<ArticleScreen>(&panel, &share);
        panel.setCurrent(screen.get());
    }
};

TEST_F(ArticlePageWithWaitingWriter, MarkUnreadRightAfterOpeningAnUnreadArticleIsKept) {
    settings().setBool(ArticleScreen::AutoReadSetting, true, u"AutoRead", 1);
    store({.id = 7, .seen = 1});
    screen->activate();
    screen->showArticle(7, 1);
    screen->handleCommand(2020);
    EXPECT_FALSE(screen->isRead());
    // Up to here the reading mark from opening the article and the user's unread mark have only
    // been queued. Now they run, and the article ends up unread only if the user's mark takes
    // effect last.
    ASSERT_TRUE(engine->start());
    ASSERT_TRUE(waitDone(TaskToggleUnread, 7));
    ArticleRecord stored;
    ASSERT_TRUE(engine->articles()->findById(7, stored));
    EXPECT_EQ(stored.unread(), 1) << "the user's mark, posted while the reading mark waited, was applied last";
    EXPECT_FALSE(screen->isRead());
}

TEST_F(ArticlePage, SavingRebuildsThePageWithTheUnsaveButton) {
    store({.id = 7});
    screen->activate();
    screen->showArticle(7, 1);
    // The word has to be missing first, or finding it later would not prove that the page was
    // rebuilt.
    EXPECT_EQ(text().find(u"Unsave"), std::u16string::npos);
    screen->view().openLink(indexOfLink(u"b:save"));
    ASSERT_TRUE(waitDone(TaskToggleSaved, 7));
    EXPECT_TRUE(screen->isSaved());
    EXPECT_NE(text().find(u"Unsave"), std::u16string::npos);
}

TEST_F(ArticlePage, ShowingTheSameArticleAgainKeepsTheAdAndAsksForNoNewOne) {
    store({.id = 7});
    store({.id = 8});
    screen->activate();
    screen->showArticle(7, 1);
    ASSERT_TRUE(server->waitEntered("fetchAds", 1));
    ParamList ad;
    ad.put(2, String(u"Fresh crab at the quay"));
    ad.put(5, String(u"ad-1"));
    ad.put(7, String(u"http://ads.test/crab"));
    ParamList other;
    other.put(2, String(u"Not for this page"));
    // This result names article 99 while the page shows 7, so its text must not appear. It is
    // posted ahead of the matching one.
    engine->postResult(TaskFetchAds, 99, other);
    engine->postResult(TaskFetchAds, 7, ad);
    ASSERT_TRUE(pump.pumpUntil([&] { return text().find(u"Fresh crab") != std::u16string::npos; }, 5000));
    EXPECT_EQ(text().find(u"Not for this page"), std::u16string::npos);
    ASSERT_TRUE(server->waitEntered("reportAd", 1));

    // Showing article 7 again keeps its ad, while article 8 starts without it and asks for its
    // own. Three calls of showArticle thus make two requests, one for each article.
    screen->showArticle(7, 1);
    EXPECT_NE(text().find(u"Fresh crab"), std::u16string::npos);
    screen->showArticle(8, 1);
    EXPECT_EQ(text().find(u"Fresh crab"), std::u16string::npos);
    ASSERT_TRUE(server->waitEntered("fetchAds", 2));
    EXPECT_EQ(server->count("fetchAds"), 2);
}

TEST_F(ArticlePage, NextAndPreviousWalkTheFolderAndNextOnTheLastCloses) {
    addFolder(1, 0, u"Harbour");
    // The dates fall from article 1 to 3, and the walk below follows that order, newest first.
    // Article 2 is already read, so the next-unread command goes from 1 straight to 3.
    store({.id = 1, .date = 1700000300});
    store({.id = 2, .date = 1700000200, .unread = 0});
    store({.id = 3, .date = 1700000100});
    reload(1);
    screen->showArticle(1, 1);
    screen->handleCommand(2005);
    EXPECT_EQ(screen->articleId(), 2);
    screen->handleCommand(2007);
    EXPECT_EQ(screen->articleId(), 1);
    screen->handleCommand(2006);  // next unread skips the read one
    EXPECT_EQ(screen->articleId(), 3);
    EXPECT_EQ(closes, 0);
    // Article 3 is the last, so the screen asks to be closed and stays on it instead of starting
    // over at the first.
    screen->handleCommand(2005);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(screen->articleId(), 3);
}

TEST_F(ArticlePage, MenuOffersTheOppositeOfTheReadAndSavedState) {
    store({.id = 7, .unread = 0, .saved = 1});
    screen->showArticle(7, 1);
    screen->updateMenu();
    std::vector<int32_t> enabled;
    for (const auto& item : root.items) {
        if (item.enabled) enabled.push_back(item.command);
    }
    // The article is read and saved, so 2020, which marks it unread, is offered, while 2011, which
    // saved an article in an earlier test, is not. The order of the items is compared as well.
    EXPECT_EQ(enabled, (std::vector<int32_t>{2005, 2006, 2007, 2020, 2008, 2009, 2010, 2012, 2013, 2002}));
}

}  // namespace
