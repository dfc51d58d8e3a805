// The feed directory: names and tags, loading and replacing the directory (duplicates, dropped
// feeds, failures), moving articles only for the user's own feeds, parents, and feed options.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "data/store/ArticleListCache.h"
#include "data/store/BookmarkTag.h"
#include "data/store/PseudoFeedId.h"
#include "platform/core/Utf8.h"
#include "tests/data/store/DirectoryFixture.h"

using namespace storetest;

namespace {

// Checks how node names are parsed, then how a directory of folders and feeds stays in step with
// the bookmarks and articles tables. Most directory tests fill a BookmarkNodeList through the
// fixture's node helper and pass it to replaceAll, while single changes go through addOrUpdate.
// Results are read from the live m_directory, by plain SQL, or through a second BookmarkTable on
// the same database, which tells stored state from state held only in memory. Where articles
// matter, they are added after the first replaceAll, and a later change to the directory decides
// whether they stay, move or go.
TEST(BookmarkNodeNames, ParseNameCases) {
    struct Case {
        const char16_t* raw;
        const char* display;
        int32_t bits;
    };
    // A leading number is cut only when a dot follows, together with one more character whatever
    // it is: "12.xNews" gives "News", but "1234" stays whole. A bracket with an unknown tag
    // remains part of the display name, and a space before a known tag is kept.
    const Case cases[] = {
        {u"01. World[feed,readonly]", "World", TagFeed | TagReadOnly},
        {u"_Local", "Local", 0},
        {u"Sports[misc]", "Sports[misc]", 0},
        {u"TAG_OTHER", "My Feeds", TagFeed},
        {u"TAG_KEYWORD", "My Keywords", TagKeyword},
        {u"Travel", "Travel", 0},
        {u"Quotes [market]", "Quotes ", TagMarket},
        {u"12.xNews[video][store]", "News", TagVideo | TagStore},
        {u"_", "_", 0},
        {u"1234", "1234", 0},
        {u"", "", 0},
    };
    for (const Case& c : cases) {
        BookmarkNode node(1, 0, String(c.raw), 1);
        EXPECT_EQ(toUtf8(node.displayName()), c.display) << toUtf8(String(c.raw));
        EXPECT_EQ(node.tagBits(), c.bits) << toUtf8(String(c.raw));
        EXPECT_TRUE(node.rawName().equals(c.raw));
    }
    // The market tag also selects a different starting value for option B, so parsing the name has
    // to come before the feed's defaults are settled.
    EXPECT_EQ(FeedNode(1, 0, String(u"Quotes[market]"), 1).optionB(), FeedNode::StockOptionB);
    EXPECT_EQ(FeedNode(1, 0, String(u"Quotes"), 1).optionB(), FeedNode::DefaultOptionB);
}

TEST_F(DirectoryTest, LoadingAnEmptyTableAddsNothing) {
    // False here means that no rows were found. The local feed is not added either, unlike the
    // load of a filled table, where it takes index 0.
    EXPECT_FALSE(m_directory->loadAll());
    EXPECT_EQ(m_directory->nodeCount(), 0);
}

TEST_F(DirectoryTest, ReplacedDirectoryLoadsBackWithPseudoFeedPathsAndOptions) {
    BookmarkNodeList list;
    BookmarkNodePtr tab = node(list, 0, 1, 0, u"01. Home", 1, 1);
    tab->setTypeText(String(u"h"));
    node(list, 0, 2, 1, u"Sport[photo]", 2, 2);
    BookmarkNodePtr feed = node(list, 1, 10, 2, u"Results", 3, 3);
    static_cast<FeedNode&>(*feed).setOptionA(3);
    static_cast<FeedNode&>(*feed).setLink(String(u"http://feeds/10"));
    // The name given for a pseudo feed does not survive: after the reload it displays as "Saved",
    // whatever was passed here.
    node(list, 1, PseudoFeedId::Saved, 0, u"anything", 1, 4);
    // The mark has to reach folder 1, two levels above the feed, and still be there after the
    // reload.
    feed->setMarkUpwards(true);
    ASSERT_EQ(m_directory->replaceAll(list), 0);
    // The token is set after the rows exist, so reading it back proves that setFeedToken writes to
    // the table by itself.
    m_directory->setFeedToken(10, String(u"tok-10"));

    BookmarkTable reloaded(BookmarkTable::UserDirectory, m_database, m_articles.get());
    ASSERT_TRUE(reloaded.loadAll());
    // Four nodes were stored; the fifth is the local feed, which loading puts in front of them.
    ASSERT_EQ(reloaded.nodeCount(), 5);
    BookmarkNodePtr local = reloaded.nodeAt(0);
    EXPECT_EQ(local->id(), PseudoFeedId::LocalUnsaved);
    EXPECT_TRUE(local->isLocal());
    EXPECT_TRUE(local->isPseudoFeed());

    auto loaded = std::dynamic_pointer_cast<FeedNode>(reloaded.findFeed(10));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->token().equals(u"tok-10"));
    EXPECT_EQ(loaded->optionA(), 3);
    EXPECT_TRUE(loaded->link().equals(u"http://feeds/10"));
    EXPECT_EQ(loaded->ad(), -1);
    // Paths use display names, so "01. Home" and "Sport[photo]" lose their number and tag.
    // feedPath joins with a colon and folderPath with a slash, while folderName returns the raw
    // name, tag included.
    EXPECT_EQ(toUtf8(reloaded.feedPath(10)), "Home: Sport: Results");
    EXPECT_EQ(toUtf8(reloaded.folderPath(2)), "Home/Sport");
    EXPECT_EQ(toUtf8(reloaded.folderName(2)), "Sport[photo]");
    EXPECT_TRUE(reloaded.isFolderTypeH(1));
    EXPECT_FALSE(reloaded.isFolderTypeH(2));
    EXPECT_TRUE(reloaded.findFolder(1)->mark());
    EXPECT_EQ(toUtf8(reloaded.findFeed(PseudoFeedId::Saved)->displayName()), "Saved");
    EXPECT_TRUE(reloaded.findFeed(PseudoFeedId::Saved)->isPseudoFeed());
    // The local feed is never written.
    EXPECT_EQ(scalar("select count(*) from bookmarks where col1=-4"), 0);
}

TEST_F(DirectoryTest, NodeListedTwiceIsStoredOnceAndDuplicateKeysAreSkipped) {
    BookmarkNodeList list;
    node(list, 0, 1, 0, u"Tab", 1, 1);
    BookmarkNodePtr feed = node(list, 1, 10, 1, u"Feed", 2, 2);
    list.add(feed);
    // A second node object with the same id and kind: its row would break the unique index.
    list.add(std::make_shared<FeedNode>(10, 1, String(u"Feed again"), 2));
    // Placed behind both duplicates, so its row proves that a skipped node does not end the
    // replacement.
    node(list, 1, 11, 1, u"After", 2, 3);
    ASSERT_EQ(m_directory->replaceAll(list), 0);
    EXPECT_EQ(scalar("select count(*) from bookmarks"), 3);
    EXPECT_EQ(scalar("select count(*) from bookmarks where col1=11"), 1);
    // The directory counts one entry more than the table has rows, so nodeCount is no measure of
    // what was stored.
    EXPECT_EQ(m_directory->nodeCount(), 4);
    m_directory->clear();
    EXPECT_EQ(m_directory->nodeCount(), 0);
}

TEST_F(DirectoryTest, FailedInsertRollsTheTableBack) {
    BookmarkNodeList first;
    node(first, 0, 1, 0, u"Tab", 1, 1);
    node(first, 1, 10, 1, u"Feed", 2, 2);
    ASSERT_EQ(m_directory->replaceAll(first), 0);
    addArticle(100, 10, 1, 500);

    // No room for a large row: the insert fails with a full database.
    int64_t pages = scalar("pragma page_count");
    // Capping the file at its present size stops it from growing, so the 200000-character name
    // below cannot be stored.
    exec(("pragma max_page_count=" + std::to_string(pages)).c_str());
    BookmarkNodeList second;
    node(second, 0, 1, 0, u"Tab", 1, 1);
    node(second, 1, 20, 1, std::u16string(200000, u'x').c_str(), 2, 2);
    EXPECT_NE(m_directory->replaceAll(second), 0);
    exec("pragma max_page_count=1073741823");

    EXPECT_EQ(scalar("select count(*) from bookmarks"), 2);
    EXPECT_EQ(scalar("select count(*) from bookmarks where col1=10"), 1);
    // Article 100 is unsaved and would go if feed 10 were dropped. It must survive because the
    // removal of articles is undone together with the rows.
    EXPECT_EQ(scalar("select count(*) from articles where col2=10"), 1);
}

TEST_F(DirectoryTest, FeedTokenWhoseCommitFailsStaysWhereTheRowIs) {
    BookmarkNodeList list;
    node(list, 1, 10, 0, u"Feed", 1, 1);
    ASSERT_EQ(m_directory->replaceAll(list), 0);
    ASSERT_EQ(m_directory->setFeedToken(10, String(u"6")), 0);

    // Every commit is turned into a rollback, as a storage layer that cannot sync does.
    sqlite3_commit_hook(m_database.handle(), [](void*) { return 1; }, nullptr);
    EXPECT_NE(m_directory->setFeedToken(10, String(u"7")), 0);
    EXPECT_NE(m_directory->resetFeedTokens(), 0);
    // The hook would go on refusing commits on this connection, so it is removed before the
    // checks.
    sqlite3_commit_hook(m_database.handle(), nullptr, nullptr);

    auto feed = std::dynamic_pointer_cast<FeedNode>(m_directory->findFeed(10));
    ASSERT_NE(feed, nullptr);
    // The token in memory may change only once the commit succeeds; otherwise the node would say
    // "7" while the row still said "6".
    EXPECT_EQ(toUtf8(feed->token()), "6");
    BookmarkTable reloaded(BookmarkTable::UserDirectory, m_database, m_articles.get());
    ASSERT_TRUE(reloaded.loadAll());
    EXPECT_EQ(toUtf8(std::dynamic_pointer_cast<FeedNode>(reloaded.findFeed(10))->token()), "6");
}

TEST_F(DirectoryTest, DroppedFeedLosesUnsavedArticlesAndItsFolderIsReloaded) {
    BookmarkNodeList first;
    node(first, 0, 1, 0, u"Tab", 1, 1);
    node(first, 1, 10, 1, u"Leaving", 2, 2);
    node(first, 1, 11, 1, u"Staying", 2, 3);
    ASSERT_EQ(m_directory->replaceAll(first), 0);
    addArticle(100, 10, 1, 500);
    addArticle(101, 10, 1, 600, 1);
    addArticle(102, 11, 1, 700);
    // Discards what the first replacement announced, so that the later check sees only the second
    // one.
    m_events.takeAnnounced();

    BookmarkNodeList second;
    node(second, 0, 1, 0, u"Tab", 1, 1);
    node(second, 1, 11, 1, u"Staying", 2, 2);
    ASSERT_EQ(m_directory->replaceAll(second), 0);

    EXPECT_EQ(scalar("select count(*) from articles where col1=100"), 0);
    EXPECT_EQ(scalar("select count(*) from articles where col1=101"), 1);
    EXPECT_EQ(m_events.takeAnnounced(), std::vector<double>{1});
    HeadlineCursor cursor;
    ArticleListCache::instance().getList(cursor, 1);
    std::vector<double> ids;
    while (cursor.next()) {
        ArticleSummary summary;
        cursor.current(summary);
        ids.push_back(summary.id());
    }
    // Newest first: article 102 has time 700 and the saved article 101 has 600. Article 101 stays
    // listed in folder 1 although its feed is gone.
    EXPECT_EQ(ids, (std::vector<double>{102, 101}));
}

TEST_F(DirectoryTest, OnlyTheUsersOwnFeedsMoveTheirArticles) {
    BookmarkNodeList list;
    node(list, 0, 1, 0, u"Tab", 1, 1);
    node(list, 0, 2, 0, u"Other", 1, 2);
    node(list, 1, 10, 1, u"Feed", 2, 3);
    ASSERT_EQ(m_directory->replaceAll(list), 0);
    addArticle(100, 10, 1, 500);

    // The browse tree lists the same feed under another category.
    BookmarkTable browse(BookmarkTable::BrowseDirectory, m_database, m_articles.get());
    browse.addOrUpdate(1, 10, 1, String(u"Feed"), 2, 1);
    // Changes the parent from 1 to 2, which is the same change that moves the articles when the
    // user's own directory makes it.
    browse.addOrUpdate(1, 10, 2, String(u"Feed"), 2, 1);
    // A folder of the user's directory sharing the feed's id moves nothing either.
    m_directory->addOrUpdate(0, 10, 2, String(u"Folder ten"), 1, 4);
    EXPECT_EQ(scalar("select col3 from articles where col1=100"), 1);

    m_directory->addOrUpdate(1, 10, 2, String(u"Feed"), 2, 3);
    // The article row and the feed's parent pointer must both follow the new parent id.
    EXPECT_EQ(scalar("select col3 from articles where col1=100"), 2);
    EXPECT_EQ(m_directory->findFeed(10)->parent(), m_directory->findFolder(2));
}

TEST_F(DirectoryTest, NodesHandedOutOutliveTheListAndParentsNeverDangle) {
    BookmarkNodeList first;
    node(first, 0, 1, 0, u"Tab", 1, 1);
    BookmarkNodePtr feed = node(first, 1, 10, 1, u"Feed", 2, 2);
    ASSERT_EQ(m_directory->replaceAll(first), 0);
    BookmarkNodePtr held = m_directory->nodeAt(0);
    ASSERT_NE(feed->parent(), nullptr);

    // The folder leaves; the feed stays, still naming the vanished folder as its parent id.
    BookmarkNodeList second;
    // The same feed object goes into the new list, so a parent pointer left from the first list
    // would still be set if replaceAll did not work it out again.
    second.add(feed);
    ASSERT_EQ(m_directory->replaceAll(second), 0);
    EXPECT_EQ(feed->parent(), nullptr);
    EXPECT_EQ(toUtf8(m_directory->feedPath(10)), "Feed");
    EXPECT_EQ(toUtf8(held->displayName()), "Tab");

    // No folder has id 7. An unknown parent id is accepted and simply resolves to no parent.
    m_directory->addOrUpdate(1, 10, 7, String(u"Feed"), 2, 2);
    EXPECT_EQ(m_directory->findFeed(10)->parent(), nullptr);
    m_directory->clear();
    EXPECT_EQ(toUtf8(feed->displayName()), "Feed");
}

TEST_F(DirectoryTest, ReparsingKeepsTagsAndFeedOptionsAreWritten) {
    m_directory->addOrUpdate(1, 10, 0, String(u"News[photo]"), 1, 1);
    BookmarkNodePtr feed = m_directory->addOrUpdate(1, 10, 0, String(u"News"), 1, 1);
    // An update adds tags and never takes them away: the second name has no bracket, yet the photo
    // tag stays.
    EXPECT_EQ(feed->tagBits(), TagPhoto);

    auto first = std::static_pointer_cast<FeedNode>(m_directory->addOrUpdate(1, 21, 0, String(u"A"), 1, 2));
    m_directory->addOrUpdate(1, 22, 0, String(u"B"), 1, 3);
    auto third = std::static_pointer_cast<FeedNode>(m_directory->addOrUpdate(1, 23, 0, String(u"C"), 1, 4));
    first->setOptionA(5);
    third->setOptionB(15);
    EXPECT_EQ(m_directory->countCustomisedFeeds(), 2);
    StringBuffer options;
    m_directory->writeFeedOptions(options);
    // The keys go up by 100 for each feed written, not for each feed held: unchanged feed 22 is
    // skipped and feed 23 takes the 2100 block. Feed 21 still writes its default 47, because both
    // options are written once either differs.
    EXPECT_EQ(toUtf8(options.toString()), "[2000]21[2001]5[2002]47[2100]23[2101]0[2102]15");
    IdVector kept;
    m_directory->feedIdsOption20Clear(kept);
    ASSERT_EQ(kept.count(), 1);
    // 47 is 0x2F and 15 is 0x0F, so feed 23 is the one whose option B lacks the 0x20 bit.
    EXPECT_EQ(kept.get(0), 23);
}

}  // namespace
