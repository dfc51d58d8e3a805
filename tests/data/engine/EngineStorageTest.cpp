/*
 * Checks what the engine leaves in its database after flag changes, deletions, article limits and
 * local searches, and after writes that fail. Many tests never start the engine and call its
 * storing code on the test's own thread, so the result can be read at once. Those that depend on
 * events or error messages start it and wait for them. Failures are provoked inside SQLite, by
 * triggers, a page limit or a deferred foreign key, so that the engine meets real database errors.
 */
#include "EngineHarness.h"

#include <sqlite3.h>

#include "data/engine/EngineWriter.h"
#include "data/engine/TaskTable.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/Database.h"
#include "data/store/BookmarkTable.h"
#include "data/store/FeedNode.h"
#include "data/store/DatabaseTable.h"
#include "data/store/Transaction.h"
#include "platform/services/SettingsStore.h"

namespace {

class EngineStorage : public EngineHarness {
protected:
    ArticleRecord article(double id, int32_t date, const char16_t* title = u"Title", const char16_t* body = u"") {
        ArticleRecord record;
        record.setId(id);
        record.setFeedId(5);
        record.setFolderId(1);
        record.setDate(date);
        record.setTitle(String(title));
        std::string bytes = toUtf8(String(body));
        record.setBody(bytes.data(), static_cast<int>(bytes.size()));
        return record;
    }
    void add(const ArticleRecord& record) {
        ASSERT_EQ(DatabaseTable(engine->database()).addRecord(*engine->articles(), record, false), 0);
    }
    int articleCount() {
        // A count that fails leaves -1, which no test expects.
        int count = -1;
        DatabaseTable(engine->database()).count(&count, *engine->articles(), nullptr, nullptr, 0, nullptr, nullptr);
        return count;
    }
    int column(double id, int column) {
        ColumnValue value{};
        engine->articles()->getColumnById(value, id, column);
        // Relevance is read as 16 bits and the flag columns as 8. A test that reads another wide
        // column must extend this choice.
        return column == ArticleRecord::Relevance ? value.int16 : value.int8;
    }
    void exec(const char* sql) {
        ASSERT_EQ(sqlite3_exec(engine->database().handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    // Applies one writer task on this thread.
    void write(int type, double id1, double id2 = 0, const char16_t* text1 = u"") {
        EngineTask task(type, id1, id2, String(text1));
        // Relies on the numbering of the task types: flag changes come up to TaskSetAllUnread and
        // deletions after it. A new type placed on the wrong side would reach the wrong method.
        if (type <= TaskSetAllUnread) {
            engine->writer()->applyFlag(task);
        } else {
            engine->writer()->applyDeletion(task);
        }
    }
};

TEST_F(EngineStorage, FlagTasksSetToggleAndClearTheirColumns) {
    makeEngine();
    add(article(1, 100));
    write(TaskToggleUnread, 1);
    EXPECT_EQ(column(1, ArticleRecord::Unread), 0);
    write(TaskToggleUnread, 1);
    EXPECT_EQ(column(1, ArticleRecord::Unread), 1);
    // Marking is done twice to tell it from a toggle, which would bring the old value back on the
    // second call.
    write(TaskMarkRead, 1);
    write(TaskMarkRead, 1);
    EXPECT_EQ(column(1, ArticleRecord::Unread), 0);
    write(TaskMarkSeen, 1);
    write(TaskMarkSeen, 1);
    EXPECT_EQ(column(1, ArticleRecord::Seen), 1);
    write(TaskToggleSaved, 1);
    EXPECT_EQ(column(1, ArticleRecord::Saved), 1);
    // Article 1 lies in folder 1, so a change of the whole folder turns its 0 back into 1.
    write(TaskSetFolderUnread, 1, 1);
    EXPECT_EQ(column(1, ArticleRecord::Unread), 1);
}

TEST_F(EngineStorage, ListDeletionsKeepSavedArticlesUnlessTheyComeFromTheSavedList) {
    makeEngine();
    add(article(1, 100));
    ArticleRecord saved = article(2, 100);
    saved.setSaved(1);
    add(saved);
    add(article(3, 100));
    // Article 1 goes, but 2 is saved and stays, so three become two. The same article named with
    // -1, the saved list, is deleted and leaves one.
    write(TaskDeleteList, 0, 1, u"1,2");
    EXPECT_EQ(articleCount(), 2);
    write(TaskDeleteList, 0, -1, u"2");
    EXPECT_EQ(articleCount(), 1);
    write(TaskDeleteArticle, 3);
    EXPECT_EQ(articleCount(), 0);
}

TEST_F(EngineStorage, AFailingDeletionStopsTheListRollsBackAndReports) {
    startEngine();
    add(article(1, 100));
    add(article(2, 100));
    add(article(3, 100));
    // The list is taken in order, so article 1 is already deleted when 2 is refused. An abort
    // undoes only the failing statement in SQLite, so having all three afterwards shows that the
    // surrounding transaction was rolled back.
    exec("create trigger refuse before delete on articles when old.col1 = 2 "
         "begin select raise(abort, 'refused'); end;");
    engine->post(TaskDeleteList, 0, 1, String(u"1,2,3"));
    ASSERT_TRUE(waitMessage());
    EXPECT_EQ(articleCount(), 3);
    EXPECT_EQ(listener.messages[0].first, MessageError);
    EXPECT_TRUE(listener.messages[0].second.startsWith(u"Error in DatabaseTable.deleteRecord(): "));
}

TEST_F(EngineStorage, DeletingTheSavedTaskListEmptiesTasksAndKeepsArticles) {
    makeEngine();
    add(article(1, 100));
    EngineTask saved(TaskMail, 1, 0, String(u"a@b.c"));
    saved.stamp = 5;
    ASSERT_EQ(engine->tasks()->add(saved), 0);
    // Here -2 stands for the list of saved tasks and not for a feed. Article 1 is unsaved and must
    // still survive.
    write(TaskDeleteUnsavedOfFeed, -2);
    int rows = -1;
    engine->tasks()->rowCount(rows);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(articleCount(), 1);
}

TEST_F(EngineStorage, AnUpdateAtTheLimitDeletesNothing) {
    makeEngine();
    settings().setInt(34, 2, u"MaxArticles", 1);
    add(article(1, 100));
    add(article(2, 200));
    ArticleRecord changed = article(1, 100, u"New title");
    // An update adds no row, so no room has to be made even though the limit is reached.
    EXPECT_EQ(engine->storeArticle(nullptr, changed), 1);
    EXPECT_EQ(articleCount(), 2);
    ArticleRecord stored;
    ASSERT_TRUE(engine->articles()->findById(1, stored));
    EXPECT_TRUE(stored.title().equals(u"New title"));
}

TEST_F(EngineStorage, ANewArticleOlderThanEveryStoredOneIsLeftOutAtTheLimit) {
    makeEngine();
    settings().setInt(34, 2, u"MaxArticles", 1);
    add(article(1, 100));
    add(article(2, 200));
    ArticleRecord older = article(3, 50);
    // Leaving the article out still returns 1: being too old counts as handled, not as an error.
    EXPECT_EQ(engine->storeArticle(nullptr, older), 1);
    EXPECT_EQ(articleCount(), 2);
    ArticleRecord newer = article(4, 300);
    // Date 300 is newer than what is stored, so the oldest, article 1 with date 100, makes way and
    // the count stays at 2.
    EXPECT_EQ(engine->storeArticle(nullptr, newer), 1);
    EXPECT_EQ(articleCount(), 2);
    ArticleRecord found;
    EXPECT_FALSE(engine->articles()->findById(1, found));
    EXPECT_TRUE(engine->articles()->findById(4, found));
}

TEST_F(EngineStorage, AFullDiskInsideTheCallersTransactionFailsTheCall) {
    startEngine();
    add(article(1, 100));
    int pages = 0;
    sqlite3_stmt* statement = nullptr;
    // The present page count becomes the maximum below, so the file cannot grow any further.
    sqlite3_prepare_v2(engine->database().handle(), "pragma page_count;", -1, &statement, nullptr);
    if (sqlite3_step(statement) == SQLITE_ROW) {
        pages = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    std::string limit = "pragma max_page_count = " + std::to_string(pages) + ";";
    exec(limit.c_str());
    // These 200000 bytes are more than the largest page SQLite allows, so the row needs several
    // new pages.
    std::u16string big(200000, u'x');
    ArticleRecord large = article(2, 300, u"Big", big.c_str());
    int result;
    {
        // The caller's transaction is already open when the article is stored, so the failure has
        // to come back through the return value.
        Transaction channel(engine->database());
        result = engine->storeArticle(nullptr, large);
    }
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(waitMessage());
    // 13 is SQLITE_FULL.
    EXPECT_TRUE(listener.messages[0].second.startsWith(u"Error in DatabaseTable.addRecord(): 13"));
    ArticleRecord found;
    EXPECT_FALSE(engine->articles()->findById(2, found));
}

TEST_F(EngineStorage, TheFeedsOwnLimitMakesRoomByItsOldestUnsavedArticle) {
    makeEngine();
    FeedNode feed(5, 1, String(u"Feed"), 2);
    feed.setOptionA(2);
    ArticleRecord oldest = article(1, 100);
    // With date 50 this is the oldest article of the feed, but being saved it is passed over.
    ArticleRecord saved = article(2, 50);
    saved.setSaved(1);
    ASSERT_EQ(engine->storeArticle(&feed, oldest), 1);
    ASSERT_EQ(engine->storeArticle(&feed, saved), 1);
    // Date 10 is the oldest of all, yet it belongs to feed 6 and must not be chosen to make room
    // in feed 5. That leaves article 1, with date 100, to go when article 3 arrives.
    ArticleRecord other = article(9, 10);
    other.setFeedId(6);
    ASSERT_EQ(engine->storeArticle(&feed, other), 1);
    ArticleRecord newest = article(3, 300);
    ASSERT_EQ(engine->storeArticle(&feed, newest), 1);
    ArticleRecord found;
    EXPECT_FALSE(engine->articles()->findById(1, found));
    EXPECT_TRUE(engine->articles()->findById(2, found));
    EXPECT_TRUE(engine->articles()->findById(3, found));
    EXPECT_TRUE(engine->articles()->findById(9, found));
}

TEST_F(EngineStorage, AStartWithABrokenFolderTreeEmptiesTheStoredTables) {
    makeEngine();
    add(article(1, 100));
    // A feed whose folder is gone: the tree cannot be shown, so the stored data starts over.
    exec("insert into bookmarks (col1, col2, col3, col4) values (70, 99, 1, 'Lost feed');");
    engine->removeListener(&listener);
    engine.reset();
    makeEngine();
    // A cursor left open on the connection, as the tables' cached statements may be.
    sqlite3_stmt* open = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(engine->database().handle(), "select col1 from articles;", -1, &open, nullptr),
              SQLITE_OK);
    // Stepping to a row keeps the read of articles in progress, and the start has to empty that
    // table all the same.
    ASSERT_EQ(sqlite3_step(open), SQLITE_ROW);
    ASSERT_TRUE(engine->start());
    ASSERT_TRUE(waitEvent(EventDone, TaskStartup));
    sqlite3_finalize(open);
    EXPECT_EQ(articleCount(), 0);
    EXPECT_EQ(engine->directory()->findFeed(70), nullptr);
    // Starting over is not announced as an error.
    EXPECT_TRUE(listener.messages.empty());
}

TEST_F(EngineStorage, ACommitThatFailsIsReportedAndKeepsNothing) {
    startEngine();
    add(article(1, 100, u"Storm"));
    int32_t marked = 50;
    engine->articles()->setColumnById(1, ArticleRecord::Relevance, &marked);
    // A change of an article breaks a deferred rule: every commit that holds one is refused.
    exec("pragma foreign_keys = on;");
    exec("create table owner(id integer primary key);");
    // No owner 7 is ever added. As the check is deferred, the update and the insert both succeed,
    // and the commit is the first step to fail.
    exec("create table claim(owner integer references owner(id) deferrable initially deferred);");
    exec("create trigger claims after update on articles begin insert into claim values (7); end;");
    exec("create trigger claimsOnDelete after delete on articles begin insert into claim values (7); end;");

    engine->post(TaskSearchLocal, 0, 0, String(u"storm"));
    ASSERT_TRUE(waitEvent(EventFailed, TaskSearchLocal));
    engine->post(TaskClearSearch);
    ASSERT_TRUE(waitEvent(EventFailed, TaskClearSearch));
    // A search that was kept would have left 75, for one match in the title, and a cleared one 0.
    // The 50 from before shows that neither was.
    EXPECT_EQ(column(1, ArticleRecord::Relevance), 50);

    // The refused searches' own error texts may still be on their way: wait for the reset's.
    engine->reset(Engine::StoredTables::Emptied);
    ASSERT_TRUE(pump.pumpUntil(
        [&] {
            for (const auto& message : listener.messages) {
                if (message.second.startsWith(u"Error in DatabaseTable.deleteRecord(): ")) {
                    return true;
                }
            }
            return false;
        },
        5000));
    // The refused commit brings the deleted article back.
    EXPECT_EQ(articleCount(), 1);
}

class EngineSearch : public EngineStorage {
protected:
    void search(const char16_t* text) {
        // A search sends two progress events and one done event, so the targets follow from the
        // count so far. The first search waits for 2 and 1; a second one, starting at 2, waits for
        // 4 and 2.
        int before = listener.count(EventProgress, TaskSearchLocal);
        engine->post(TaskSearchLocal, 0, 0, String(text));
        ASSERT_TRUE(waitEvent(EventProgress, TaskSearchLocal, before + 2));
        ASSERT_TRUE(waitEvent(EventDone, TaskSearchLocal, before / 2 + 1));
    }
};

TEST_F(EngineSearch, TitlesScoreBeforeBodiesAndCaseIsIgnored) {
    startEngine();
    add(article(1, 100, u"Storm and storm again", u"nothing"));
    add(article(2, 100, u"A STORM", u""));
    add(article(3, 100, u"Calm", u"the storm came, a storm went"));
    add(article(4, 100, u"Calm", u"one storm"));
    add(article(5, 100, u"Calm", u"sunny"));
    search(u"storm");
    // Two matches in the title give 100 and one gives 75; two in the body give 50 and one gives
    // 25.
    EXPECT_EQ(column(1, ArticleRecord::Relevance), 100);
    EXPECT_EQ(column(2, ArticleRecord::Relevance), 75);
    EXPECT_EQ(column(3, ArticleRecord::Relevance), 50);
    EXPECT_EQ(column(4, ArticleRecord::Relevance), 25);
    EXPECT_EQ(column(5, ArticleRecord::Relevance), 0);

    engine->post(TaskClearSearch);
    ASSERT_TRUE(waitEvent(EventDone, TaskClearSearch));
    EXPECT_EQ(column(1, ArticleRecord::Relevance), 0);
}

TEST_F(EngineSearch, AtMostFiftyMatchesAreMarked) {
    startEngine();
    for (int i = 1; i <= 60; ++i) {
        add(article(i, 100, u"Match here"));
    }
    search(u"match");
    // All sixty titles match equally well, so the limit alone separates article 50 from 51.
    EXPECT_EQ(column(50, ArticleRecord::Relevance), 75);
    EXPECT_EQ(column(51, ArticleRecord::Relevance), 0);
}

TEST_F(EngineSearch, AnEmptyTextMatchesNothingAndStillReports) {
    startEngine();
    add(article(1, 100, u"Anything"));
    // The helper already insists on both progress events and the done event, so an empty text may
    // not end the task early.
    search(u"");
    EXPECT_EQ(column(1, ArticleRecord::Relevance), 0);
    const EngineEvent* started = listener.find(EventStarted, TaskSearchLocal);
    ASSERT_NE(started, nullptr);
}

}  // namespace
