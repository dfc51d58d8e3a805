// The headline cache: copies out, neighbours, ordering by folder type, announcements, the
// generation guard and reloads racing readers.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include <sqlite3.h>

#include "data/store/ArticleListCache.h"
#include "data/store/DatabaseTable.h"
#include "data/store/Query.h"
#include "data/store/Transaction.h"
#include "data/store/FeedNameList.h"
#include "data/store/FolderEntryList.h"
#include "data/store/FolderQueries.h"
#include "platform/core/Utf8.h"
#include "tests/data/store/DirectoryFixture.h"

using namespace storetest;

namespace {

// The tests store rows through the directory fixture, let ArticleListCache rebuild its lists from
// the database, and read them back through a HeadlineCursor. A change to a row becomes visible
// only after a reload of a list that holds it, so each test follows the order store, reload, read.
// The cache is reached through one shared instance, which the free helpers and the fixture both
// use. Announced folder ids collect in m_events, and takeAnnounced also empties that record, so a
// later call shows only what came after.
std::vector<double> idsOf(double folderId) {
    HeadlineCursor cursor;
    ArticleListCache::instance().getList(cursor, folderId);
    std::vector<double> ids;
    while (cursor.next()) {
        ArticleSummary summary;
        cursor.current(summary);
        ids.push_back(summary.id());
    }
    return ids;
}

class ArticleListCacheTest : public DirectoryTest {
protected:
    ArticleListCache& cache() { return ArticleListCache::instance(); }
};

TEST_F(ArticleListCacheTest, FolderNeverReloadedIsEmpty) {
    HeadlineCursor cursor;
    cache().getList(cursor, 9999);
    EXPECT_FALSE(cursor.next());
    ArticleSummary out;
    // A folder without a list is no error: the cursor has no first entry and the neighbour search
    // reports nothing found.
    EXPECT_FALSE(cache().findNeighbour(1, 9999, true, false, out));
}

TEST_F(ArticleListCacheTest, FolderOfTypeHListsByServerPositionOthersNewestFirst) {
    m_directory->addOrUpdate(0, 3001, 0, String(u"Ordered"), 1, 1)->setTypeText(String(u"h"));
    m_directory->addOrUpdate(0, 3002, 0, String(u"Dated"), 1, 2);
    // The arguments after the id are feed, folder, date, saved, unread and server position.
    addArticle(1, 50, 3001, 100, 0, 1, 2);
    addArticle(2, 50, 3001, 300, 0, 1, 1);
    addArticle(3, 50, 3001, 200, 0, 1, 3);
    addArticle(4, 51, 3002, 100, 0, 1, 2);
    addArticle(5, 51, 3002, 300, 0, 1, 1);
    cache().reloadFolder(m_database, 3001);
    cache().reloadFolder(m_database, 3002);
    // The positions 1, 2, 3 belong to articles 2, 1, 3. Ordering by date would give 2, 3, 1, so
    // this result can come only from the positions.
    EXPECT_EQ(idsOf(3001), (std::vector<double>{2, 1, 3}));
    EXPECT_EQ(idsOf(3002), (std::vector<double>{5, 4}));
    EXPECT_EQ(m_events.takeAnnounced(), (std::vector<double>{3001, 3002}));
}

TEST_F(ArticleListCacheTest, NeighboursForwardBackwardAndUnreadOnly) {
    // Newest first: 1 (unread), 2 (read), 3 (read), 4 (unread), 5 (read).
    addArticle(1, 60, 3100, 500, 0, 1);
    addArticle(2, 60, 3100, 400, 0, 0);
    addArticle(3, 60, 3100, 300, 0, 0);
    addArticle(4, 60, 3100, 200, 0, 1);
    addArticle(5, 60, 3100, 100, 0, 0);
    cache().reloadFolder(m_database, 3100);

    struct Case {
        double article;
        bool forward;
        bool unreadOnly;
        bool found;
        // The id left in the output, which is also filled when nothing is found: it is then the
        // last article the search reached.
        double answer;
    };
    // From 2 forward among unread ones, the read article 3 is skipped and 4 is the answer. From 4
    // the search passes 5, which is read, and ends there without success. An id that is not in the
    // list, such as 77, fails in both directions and leaves article 5, the last in the list.
    const Case cases[] = {
        {1, true, false, true, 2},   {2, true, true, true, 4},    {4, true, true, false, 5},
        {5, true, false, false, 5},  {1, false, false, false, 1}, {3, false, false, true, 2},
        {4, false, true, true, 1},   {5, false, true, true, 4},   {77, true, false, false, 5},
        {77, false, false, false, 5},
    };
    for (const Case& c : cases) {
        ArticleSummary out;
        EXPECT_EQ(cache().findNeighbour(c.article, 3100, c.forward, c.unreadOnly, out), c.found)
            << c.article << " forward " << c.forward << " unread " << c.unreadOnly;
        EXPECT_EQ(out.id(), c.answer) << c.article << " forward " << c.forward << " unread " << c.unreadOnly;
    }
}

TEST_F(ArticleListCacheTest, SavedListFollowsTheWritersReloadWithoutAnnouncement) {
    addArticle(1, 70, 3200, 100);
    cache().reloadForArticle(m_database, 1);
    EXPECT_EQ(m_events.takeAnnounced(), std::vector<double>{3200});
    EXPECT_FALSE(cache().hasSavedArticles());

    int32_t saved = 1;
    ASSERT_EQ(m_articles->setColumnById(1, ArticleRecord::Saved, &saved), 0);
    // Rebuilds the saved list alone. Folder 3200 is not announced, and its own list keeps the copy
    // made before the flag changed, which the cursor below confirms.
    cache().reloadSaved(m_database);
    EXPECT_TRUE(m_events.takeAnnounced().empty());
    EXPECT_EQ(idsOf(ArticleListCache::SavedList), std::vector<double>{1});
    HeadlineCursor cursor;
    cache().getList(cursor, 3200);
    ASSERT_TRUE(cursor.next());
    ArticleSummary stale;
    cursor.current(stale);
    EXPECT_FALSE(stale.saved());

    saved = 0;
    ASSERT_EQ(m_articles->setColumnById(1, ArticleRecord::Saved, &saved), 0);
    // Reloading for an article rebuilds the saved list along with its folder. Without that,
    // article 1 would stay listed as saved after its flag was cleared.
    cache().reloadForArticle(m_database, 1);
    EXPECT_TRUE(idsOf(ArticleListCache::SavedList).empty());
    EXPECT_FALSE(cache().hasSavedArticles());
}

TEST_F(ArticleListCacheTest, AReloadThatFailsPartWayKeepsTheListShownBefore) {
    for (int i = 1; i <= 30; ++i) {
        addArticle(i, 95, 3300, 1000 - i);
    }
    cache().reloadFolder(m_database, 3300);
    // Discards the announcement of the first reload, so that the later check sees only what the
    // interrupted one does.
    m_events.takeAnnounced();
    for (int i = 31; i <= 70; ++i) {
        addArticle(i, 95, 3300, 2000 + i);
    }
    // Steps of the reload's reads are cut off after the first rows.
    int steps = 0;
    // SQLite calls the handler after every virtual machine instruction, and a nonzero return
    // interrupts the running statement. From the 61st call on it returns 1, too early for all 70
    // rows to be read.
    sqlite3_progress_handler(
        connection(), 1, [](void* count) { return ++*static_cast<int*>(count) > 60 ? 1 : 0; }, &steps);
    cache().reloadFolder(m_database, 3300);
    // The handler must go before the next reload: the count is already past 60, so every further
    // statement would be interrupted as well.
    sqlite3_progress_handler(connection(), 0, nullptr, nullptr);
    // The 30 headlines of the last complete reload remain, with none of the 40 newer rows mixed
    // in, and a list that did not change is not announced.
    EXPECT_EQ(idsOf(3300).size(), 30u);
    EXPECT_TRUE(m_events.takeAnnounced().empty());
    cache().reloadFolder(m_database, 3300);
    EXPECT_EQ(idsOf(3300).size(), 70u);
}

// What a whole read of the folder lists now, by the Query the lists were always read with.
std::vector<std::string> wholeRead(Database& database, const ArticleTable& articles, double folderId) {
    ArticleSummaryVector list(4);
    {
        Query query(database);
        query.whereDouble(ArticleRecord::FolderId, QueryEqual, folderId);
        EXPECT_TRUE(ArticleListCache::loadHeadlines(articles, query, list, true));
    }
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) {
        const ArticleSummary& s = list.data()[i];
        // The flags and the title are part of the text, so a row that kept its place but shows old
        // contents also counts as a difference.
        out.push_back(std::to_string(s.id()) + " " + std::to_string(s.date()) + " " + std::to_string(s.read()) +
                      std::to_string(s.seen()) + std::to_string(s.saved()) + " " + toUtf8(s.title()));
    }
    return out;
}

// Must build its lines exactly as wholeRead does, since the two results are compared as strings.
std::vector<std::string> cachedList(double folderId) {
    HeadlineCursor cursor;
    ArticleListCache::instance().getList(cursor, folderId);
    std::vector<std::string> out;
    while (cursor.next()) {
        ArticleSummary s;
        cursor.current(s);
        out.push_back(std::to_string(s.id()) + " " + std::to_string(s.date()) + " " + std::to_string(s.read()) +
                      std::to_string(s.seen()) + std::to_string(s.saved()) + " " + toUtf8(s.title()));
    }
    return out;
}

// A refresh reloads a folder after every reply page, and the writer after every flag change: each
// reload must list exactly what reading the folder whole lists, through inserts, changes,
// deletions, moves between folders, rolled-back channels, tied dates, rows replaced on a conflict
// and a table emptied whole.
TEST_F(ArticleListCacheTest, EveryReloadListsWhatReadingTheWholeFolderLists) {
    constexpr double FolderA = 3401;
    constexpr double FolderB = 3402;
    // Statements that use only ?1 leave the second bind without effect, and its return code is not
    // looked at. An ASSERT inside a lambda leaves only the lambda, so a failed prepare ends this
    // call and not the test.
    auto run = [&](const char* sql, double a, double b = 0) {
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(connection(), sql, -1, &statement, nullptr), SQLITE_OK) << sql;
        sqlite3_bind_double(statement, 1, a);
        sqlite3_bind_double(statement, 2, b);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sql;
        sqlite3_finalize(statement);
    };
    // Both folders are checked each time because a move changes two lists at once: the row must
    // leave one and appear in the other.
    auto check = [&](int step) {
        for (double folder : {FolderA, FolderB}) {
            cache().reloadFolder(m_database, folder);
            ASSERT_EQ(cachedList(folder), wholeRead(m_database, *m_articles, folder))
                << "after step " << step << ", folder " << folder;
        }
    };
    // Starts from lists loaded while the table is empty, so the first rows already arrive as
    // changes to a known list.
    check(-1);
    uint32_t seed = 12345;
    // A fixed seed lets a failing step be repeated. The result is taken from the upper 16 bits,
    // because the low bits of such a generator repeat after short periods. The bound must not be
    // zero; nextId starts at 1 and only grows, which keeps the call below valid.
    auto next = [&](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    double nextId = 1;
    for (int step = 0; step < 400; ++step) {
        // Lies between 1 and nextId, so it may name a row that is deleted or not yet stored. The
        // statement then changes nothing, and the lists must stay as they are.
        const double someId = 1 + next(static_cast<uint32_t>(nextId));
        switch (next(8)) {
        case 0:
        case 1:
            // Few distinct dates: many ties.
            addArticle(nextId++, 60, next(2) ? FolderA : FolderB, 1000 + 100 * static_cast<int32_t>(next(4)));
            break;
        case 2:
            // Flips the unread flag and rewrites the title but leaves date and folder alone: the
            // row keeps its place while its contents must be refreshed.
            run("update articles set col5 = 1 - col5, col17 = 'changed ' || col1 where col1 = ?1;", someId);
            break;
        case 3:
            run("delete from articles where col1 = ?1;", someId);
            break;
        case 4:
            // The target may be the folder the row is already in, so a move that changes nothing
            // is covered too.
            run("update articles set col3 = ?2 where col1 = ?1;", someId, next(2) ? FolderA : FolderB);
            break;
        case 5: {
            // A channel that fails part way: its rows never were.
            Transaction channel(m_database);
            // No commit follows, so leaving the block rolls back the insert and the delete
            // together. The id stays used up, which leaves gaps in the numbering.
            addArticle(nextId++, 61, FolderA, 1200);
            run("delete from articles where col1 = ?1;", someId);
            break;
        }
        case 6:
            // Replaced on a conflict: SQLite reports the new row but not the old one's going.
            run("insert or replace into articles select * from articles where col1 = ?1;", someId);
            break;
        default:
            // A later date moves the row towards the front and can put it level with others, as
            // the dates lie 100 apart.
            run("update articles set col10 = col10 + 100 where col1 = ?1;", someId);
            break;
        }
        // Checking only every third step lets up to three changes pile up before a reload, so
        // their combined effect is tested as well.
        if (step % 3 == 0) {
            check(step);
        }
        // 200 is not a multiple of 3, so the emptied table needs its own check here, before new
        // rows hide the effect.
        if (step == 200) {
            DatabaseTable(m_database).clearTable(*m_articles);
            check(step);
        }
    }
    check(400);
    // Guards against a run in which both sides agreed only because there was nothing to list.
    EXPECT_FALSE(cachedList(FolderA).empty());
}

TEST_F(ArticleListCacheTest, ReloadAllCoversTabsAndTheirSubFolders) {
    m_directory->addOrUpdate(0, 3401, 0, String(u"Plain tab"), 1, 1);
    m_directory->addOrUpdate(0, 3402, 0, String(u"Group tab"), 1, 2);
    m_directory->addOrUpdate(0, 3403, 3402, String(u"Inner"), 2, 3);
    m_directory->addOrUpdate(1, 80, 3403, String(u"Feed"), 3, 4);
    addArticle(1, 80, 3403, 100);
    addArticle(2, 81, 3401, 100, 1);
    cache().reloadAll(m_database);
    // The tab without subfolders is reloaded itself, while for the group tab its inner folder 3403
    // is reloaded and 3402 is not announced. The saved list is rebuilt too, without an
    // announcement.
    EXPECT_EQ(m_events.takeAnnounced(), (std::vector<double>{3401, 3403}));
    EXPECT_EQ(idsOf(3403), std::vector<double>{1});
    EXPECT_EQ(idsOf(ArticleListCache::SavedList), std::vector<double>{2});
}

TEST_F(ArticleListCacheTest, ReloadsNeverShowHalfOfAStoredChannel) {
    // One connection serves every thread, so a query without the lock would see the rows of a
    // channel still being stored.
    constexpr int Channels = 40;
    constexpr int PerChannel = 10;
    // Counts the two workers and this thread, so storing, reloading and reading begin together.
    std::latch start(3);
    std::atomic<bool> stored{false};
    std::thread storing([&] {
        start.arrive_and_wait();
        for (int c = 0; c < Channels; ++c) {
            Transaction channel(m_database);
            for (int i = 1; i <= PerChannel; ++i) {
                addArticle(c * PerChannel + i, 90, 3500, 100000 - c * PerChannel - i);
            }
            channel.commit();
        }
        // Set only after the last commit. It ends both the reloading loop and the reading loop
        // below.
        stored.store(true);
    });
    std::thread reloading([&] {
        start.arrive_and_wait();
        while (!stored.load()) {
            cache().reloadFolder(m_database, 3500);
        }
    });
    start.arrive_and_wait();
    bool whole = true;
    while (!stored.load() && whole) {
        size_t count = idsOf(3500).size();
        // Channels are committed ten rows at a time, so 0, 10 or 370 headlines are possible but 37
        // would mean that a reload saw an unfinished channel.
        whole = count % PerChannel == 0;
        EXPECT_TRUE(whole) << count;
    }
    storing.join();
    reloading.join();
    // The reloading thread may stop before it has picked up the last channel, so one more reload
    // is needed before all 400 rows can be expected.
    cache().reloadFolder(m_database, 3500);
    EXPECT_EQ(idsOf(3500).size(), static_cast<size_t>(Channels * PerChannel));
}

TEST_F(DirectoryTest, FolderEntriesAndFeedNamesAreCopiesOfTheUsersDirectory) {
    m_directory->addOrUpdate(0, 1, 0, String(u"01. Tab one[photo]"), 1, 1);
    m_directory->addOrUpdate(0, 2, 0, String(u"Tab two"), 1, 2)->setTypeText(String(u"p"));
    m_directory->addOrUpdate(0, 3, 1, String(u"Inside"), 2, 3);
    m_directory->addOrUpdate(1, 4, 1, String(u"_Local news[feed]"), 2, 4);
    m_directory->addOrUpdate(1, 5, 0, String(u"Top feed"), 1, 5);

    FolderEntryList tabs(0);
    // The list was filled when it was built, so emptying the directory afterwards must not affect
    // the entries read from it.
    m_directory->clear();
    std::vector<std::string> names;
    while (tabs.next()) {
        FolderEntry entry;
        tabs.current(entry);
        names.push_back(toUtf8(entry.name()));
    }
    // Only folders directly under parent 0 are listed, not the nested folder or the feeds. The
    // leading "01. " and the bracketed ending are removed from the name.
    EXPECT_EQ(names, (std::vector<std::string>{"Tab one", "Tab two"}));

    m_directory->addOrUpdate(0, 1, 0, String(u"Tab"), 1, 1);
    m_directory->addOrUpdate(1, 4, 1, String(u"_Local news[feed]"), 2, 2);
    FeedNameList feeds(1);
    ASSERT_TRUE(feeds.next());
    FeedName feed;
    feeds.current(feed);
    EXPECT_EQ(feed.id, 4);
    // Feed names lose the leading underscore as well as the bracketed ending.
    EXPECT_EQ(toUtf8(feed.title), "Local news");
    EXPECT_FALSE(feeds.next());
    // Id 4 is a feed and has no entries below it. Folder 1 contains only that feed since the
    // directory was refilled, so it has no child folders.
    EXPECT_FALSE(FolderEntryList(4).next());
    EXPECT_FALSE(hasChildFolders(1));

    m_directory->addOrUpdate(0, 2, 0, String(u"P tab"), 1, 3)->setTypeText(String(u"p"));
    EXPECT_TRUE(isFolderTypeP(2));
    // Only folders are looked up.
    EXPECT_FALSE(isFolderTypeP(4));
    // An id the directory does not hold gives false, the same answer as a feed.
    EXPECT_FALSE(isFolderTypeP(99));
}

}  // namespace
