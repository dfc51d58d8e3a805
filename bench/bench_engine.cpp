// The engine's hot paths: posting a screenful of thumbnail tasks on the UI thread, storing new
// articles into a table at its limits (beside plain prepared SQLite doing the same trimming), and
// a local search over a table of five-kilobyte articles.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/engine/Engine.h"
#include "data/engine/EngineQueue.h"
#include "data/engine/ServerApi.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/Database.h"
#include "data/store/FeedNode.h"
#include "data/store/DatabaseTable.h"
#include "data/store/Transaction.h"
#include "platform/core/StringBuffer.h"
#include "platform/core/UiThreadPump.h"

namespace {

// Every operation succeeds at once without a network.
class IdleServer final : public ServerApi {
public:
    // The overrides ignore their arguments and return 1, so no network time gets into the figures
    // below.
    int updateFeeds(Engine&) override { return 1; }
    int changeFeeds(Engine&, const String&, double) override { return 1; }
    int addFeed(Engine&, const String&, const String&, double) override { return 1; }
    int updateFeedType(Engine&, const String&, const String&, double) override { return 1; }
    int deleteFeed(Engine&, const String&) override { return 1; }
    int updateFolderFeeds(Engine&, double) override { return 1; }
    int renameFeed(Engine&, const String&, double) override { return 1; }
    int addFolder(Engine&, const String&) override { return 1; }
    int deleteCategory(Engine&, const String&) override { return 1; }
    int renameCategory(Engine&, const String&, double) override { return 1; }
    int addFolderWithId(Engine&, const String&, double, bool) override { return 1; }
    int clipArticle(Engine&, const String&) override { return 1; }
    int browseCategory(Engine&, const String&) override { return 1; }
    int browseCategoryFeeds(Engine&, const String&) override { return 1; }
    int searchFeeds(Engine&, const String&, bool) override { return 1; }
    int fetchContent(Engine&, double, double, const String&, const String&) override { return 1; }
    int fetchThumbnail(Engine&, const String&, int) override { return 1; }
    int fetchImage(Engine&, const String&, int) override { return 1; }
    int fetchAds(Engine&, double, const String&, const String&) override { return 1; }
    int reportAd(Engine&, const String&, const String&, const String&, const String&) override { return 1; }
    int acknowledge(Engine&, const String&) override { return 1; }
    int postEmptyResult(Engine&, double) override { return 1; }
    int fetchAdImage(Engine&, const String&, int) override { return 1; }
    int fetchFavicon(Engine&, const String&, double) override { return 1; }
    int refreshClient(Engine&) override { return 1; }
    int requestDefaults(Engine&, const String&) override { return 1; }
    int registerUser(Engine&) override { return 1; }
    int createUser(Engine&, const String&, bool, const String&) override { return 1; }
    int mailArticle(Engine&, bool, double, const String&, const String&, const String&) override { return 1; }
    int mailLink(Engine&, bool, double, const String&, const String&, const String&) override { return 1; }
    int postToDelicious(Engine&, const String&, const String&, const String&, const String&, bool) override {
        return 1;
    }
    int listDelicious(Engine&) override { return 1; }
    int requestFacebookPermissions(Engine&) override { return 1; }
    int requestFacebookKey(Engine&) override { return 1; }
    int postToFacebook(Engine&, const String&, const String&) override { return 1; }
    int postToTwitter(Engine&, const String&, const String&) override { return 1; }
};

// The process id keeps two runs at the same time apart. The benchmark library may call a function
// several times to settle its iteration count, so the folder is emptied first and each call starts
// with a new database.
std::string freshFolder(const char* name) {
    auto folder = std::filesystem::temp_directory_path() / ("tolvane-bench-" + std::string(name) + "-" +
                                                          std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

// Builds an engine on an empty folder but does not start it; of the benchmarks here, only
// BM_LocalSearch calls start.
std::unique_ptr<Engine> makeEngine(const char* name) {
    EngineSetup setup;
    setup.server = std::make_unique<IdleServer>();
    std::string folder = freshFolder(name);
    // Each byte of the path becomes one char16_t, so the path is expected to be ASCII.
    setup.databaseFolder = String(std::u16string(folder.begin(), folder.end()).c_str());
    return std::make_unique<Engine>(std::move(setup));
}

// Makes an article in feed 5 and folder 1; callers vary the id, the date and the body's length.
ArticleRecord article(double id, int32_t date, int bodyBytes) {
    ArticleRecord record;
    record.setId(id);
    record.setFeedId(5);
    record.setFolderId(1);
    record.setDate(date);
    record.setTitle(String(u"A headline of ordinary length for the list"));
    std::string body(static_cast<std::size_t>(bodyBytes), 'w');
    // A space at 7, 15, 23 and so on cuts the body into words of seven letters: 512 bytes hold 64
    // of them.
    for (std::size_t i = 7; i < body.size(); i += 8) {
        body[i] = ' ';
    }
    record.setBody(body.data(), static_cast<int>(body.size()));
    return record;
}

// Adds ids 1 to count with rising dates, 1001 for the first. A single transaction around the loop
// spares SQLite a commit for each row.
void fill(Engine& engine, int count, int bodyBytes) {
    Transaction transaction(engine.database());
    for (int i = 1; i <= count; ++i) {
        DatabaseTable(engine.database()).addRecord(*engine.articles(), article(i, 1000 + i, bodyBytes), false);
    }
    transaction.commit();
}

void BM_PostThumbnails(benchmark::State& state) {
    auto engine = makeEngine("post");
    for (auto _ : state) {
        // One iteration is 500 posts with different addresses, so the reported time is for the
        // whole batch and not for one task.
        for (int i = 0; i < 500; ++i) {
            StringBuffer url(u"http://example.org/thumb/");
            url.append(static_cast<int32_t>(i));
            engine->post(TaskFetchThumbnail, 0, 80, url.toString(), String(u"thumb"));
        }
        // The queue is emptied with the clock stopped, so each iteration starts from the same
        // state and the cost of clearing stays out of the figure.
        state.PauseTiming();
        engine->queue()->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PostThumbnails)->Unit(benchmark::kMicrosecond);

// 1000 new articles into a table holding its 5000-article limit, in one transaction: each one
// trims the oldest unsaved article first. With a feed limit (range 1 > 0) the 1000 belong to 10
// feeds of 500 stored articles each, at a per-feed limit of 500.
constexpr int StoredArticles = 5000;
constexpr int NewArticles = 1000;
// Has to divide StoredArticles evenly, since 5000 / 10 = 500 serves as both each feed's stock and
// its limit.
constexpr int LimitFeeds = 10;

// With perFeed the articles go round the feeds 10 to 19: i = 23 lands in feed 13. Without it they
// stay in feed 5.
ArticleRecord storedArticle(double id, int i, bool perFeed) {
    ArticleRecord record = article(id, 1000 + i, 512);
    if (perFeed) {
        record.setFeedId(10 + i % LimitFeeds);
    }
    return record;
}

void BM_StoreArticlesAtTheLimit(benchmark::State& state) {
    const bool perFeed = state.range(0) > 0;
    auto engine = makeEngine("store");
    {
        // Filling happens before the timing loop. i runs from 1 to 5000, so each remainder of 10
        // comes up 500 times and each feed starts exactly at its limit.
        Transaction transaction(engine->database());
        for (int i = 1; i <= StoredArticles; ++i) {
            DatabaseTable(engine->database()).addRecord(*engine->articles(), storedArticle(i, i, perFeed), false);
        }
        transaction.commit();
    }
    std::vector<FeedNode> feeds;
    for (int f = 0; f < LimitFeeds; ++f) {
        // Node f has id 10 + f, the feed storedArticle picks for i % LimitFeeds = f. This is why
        // feeds[i % LimitFeeds] below matches the record's own feed.
        feeds.emplace_back(10 + f, 1, String(u"Feed"), 2);
        feeds.back().setOptionA(StoredArticles / LimitFeeds);
    }
    // New ids start above the stored 1 to 5000 and new dates above the stored 1001 to 6000.
    // Neither is reset between iterations, so an id isn't used twice and the older rows stay first
    // in line for trimming.
    double next = 100000;
    int32_t date = 900000;
    for (auto _ : state) {
        // The transaction opens and commits inside the loop, so the commit is part of the measured
        // time, as in the plain version below.
        Transaction transaction(engine->database());
        for (int i = 0; i < NewArticles; ++i) {
            ArticleRecord record = storedArticle(next++, i, perFeed);
            record.setDate(date++);
            engine->storeArticle(perFeed ? &feeds[i % LimitFeeds] : nullptr, record);
        }
        transaction.commit();
    }
}
// Argument 0 runs with the table's limit alone, 1 with the feed limit as well. The plain benchmark
// takes the same arguments, so the results can be compared pair by pair.
BENCHMARK(BM_StoreArticlesAtTheLimit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Yardstick: the same rows into the same table, indexes and counter through plain prepared
// statements doing the same work per article: the look-up by id, the counts, the trimming
// select and delete, the insert.
void BM_PlainSqliteStoreAtTheLimit(benchmark::State& state) {
    const bool perFeed = state.range(0) > 0;
    // The engine is here for its database: it supplies the table and the first 5000 rows, while
    // the timed loop speaks to SQLite directly through the handle.
    auto engine = makeEngine("plain");
    sqlite3* db = engine->database().handle();
    {
        Transaction transaction(engine->database());
        for (int i = 1; i <= StoredArticles; ++i) {
            DatabaseTable(engine->database()).addRecord(*engine->articles(), storedArticle(i, i, perFeed), false);
        }
        transaction.commit();
    }
    auto prepare = [db](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        // -1 makes SQLite read up to the terminating zero. A statement that can't be prepared
        // stops the program, since the figures would mean nothing without it.
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            std::abort();
        }
        return statement;
    };
    sqlite3_stmt* find = prepare("select * from articles where col1=? limit 1;");
    // Reads the total from a row of articlesc, which costs far less than counting 5000 articles
    // for each insert.
    sqlite3_stmt* total = prepare("select col1 from articlesc;");
    sqlite3_stmt* ofFeed = prepare("select count(*) from articles where col2=?;");
    // In the rows inserted below col2 is the feed, col10 the date and col7 is 0. The ordering with
    // limit 1 gives the oldest row that qualifies.
    sqlite3_stmt* oldestOfFeed =
        prepare("select col1,col2,col10 from articles where col2=? and col10<? and col7=? order by col10 limit 1;");
    sqlite3_stmt* oldest =
        prepare("select col1,col2,col10 from articles where col10<? and col7=? order by col10 limit 1;");
    sqlite3_stmt* remove = prepare("delete from articles where col1=?;");
    sqlite3_stmt* insert =
        prepare("insert into articles values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);");
    const std::string title = "A headline of ordinary length for the list";
    std::string body(512, 'w');
    auto step = [](sqlite3_stmt* statement) {
        int rc = sqlite3_step(statement);
        // The reset makes the statement ready for new values and another run. The result code is
        // taken first, because it is the step's outcome that is returned.
        sqlite3_reset(statement);
        return rc;
    };
    // Deletes the one row the select finds and tells whether there was one. The id is bound to the
    // delete before the select is reset, as column values can't be read after that.
    auto removeOldest = [&](sqlite3_stmt* select) {
        if (sqlite3_step(select) == SQLITE_ROW) {
            sqlite3_bind_double(remove, 1, sqlite3_column_double(select, 0));
            sqlite3_reset(select);
            step(remove);
            return true;
        }
        sqlite3_reset(select);
        return false;
    };
    double next = 100000;
    int32_t date = 900000;
    for (auto _ : state) {
        sqlite3_exec(db, "begin;", nullptr, nullptr, nullptr);
        for (int i = 0; i < NewArticles; ++i) {
            const double id = next++;
            const double feed = perFeed ? 10 + i % LimitFeeds : 5;
            sqlite3_bind_double(find, 1, id);
            // The id is new, so no row is found and the result is dropped; the look-up is made for
            // its cost.
            step(find);
            if (perFeed) {
                sqlite3_bind_double(ofFeed, 1, feed);
                int count = 0;
                if (sqlite3_step(ofFeed) == SQLITE_ROW) {
                    count = sqlite3_column_int(ofFeed, 0);
                }
                sqlite3_reset(ofFeed);
                if (count >= StoredArticles / LimitFeeds) {
                    sqlite3_bind_double(oldestOfFeed, 1, feed);
                    // The largest 32-bit integer as the date bound lets practically any stored
                    // date qualify, so within a feed the oldest row goes whatever the new
                    // article's date.
                    sqlite3_bind_int(oldestOfFeed, 2, 2147483647);
                    sqlite3_bind_int(oldestOfFeed, 3, 0);
                    removeOldest(oldestOfFeed);
                }
            }
            int stored = 0;
            if (sqlite3_step(total) == SQLITE_ROW) {
                stored = sqlite3_column_int(total, 0);
            }
            sqlite3_reset(total);
            if (stored >= StoredArticles) {
                // Across the whole table the bound is the new article's own date, so only older
                // rows may make room for it.
                sqlite3_bind_int(oldest, 1, date);
                sqlite3_bind_int(oldest, 2, 0);
                if (!removeOldest(oldest)) {
                    // With nothing older to remove, the new article itself is left out: the insert
                    // is skipped and the table doesn't grow past its limit.
                    continue;
                }
            }
            sqlite3_bind_double(insert, 1, id);
            sqlite3_bind_double(insert, 2, feed);
            sqlite3_bind_double(insert, 3, 1);
            // Columns 4 to 9 are 0 except 5, which is 1. The 0 in column 7 matters, because the
            // trimming selects look for it and can later remove this row.
            for (int column = 4; column <= 9; ++column) {
                sqlite3_bind_int(insert, column, column == 5 ? 1 : 0);
            }
            sqlite3_bind_int(insert, 10, date++);
            // With these, each of the 20 columns is bound on every insert; a missed one would keep
            // the previous row's value, as a reset does not clear bindings.
            for (int column : {11, 12, 13, 14, 18}) {
                sqlite3_bind_text(insert, column, "", 0, SQLITE_STATIC);
            }
            sqlite3_bind_int(insert, 15, 0);
            sqlite3_bind_int(insert, 16, 0);
            // SQLITE_STATIC tells SQLite not to copy the bytes. title and body are declared
            // outside the loop and stay unchanged until the statements are finalized.
            sqlite3_bind_text(insert, 17, title.data(), static_cast<int>(title.size()), SQLITE_STATIC);
            sqlite3_bind_blob(insert, 19, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
            sqlite3_bind_int(insert, 20, 0);
            step(insert);
        }
        sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
    }
    // Finalized while the engine still exists, because the connection they belong to comes from
    // its database.
    for (sqlite3_stmt* statement : {find, total, ofFeed, oldestOfFeed, oldest, remove, insert}) {
        sqlite3_finalize(statement);
    }
}
BENCHMARK(BM_PlainSqliteStoreAtTheLimit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

class SearchDone final : public EngineListener {
public:
    void onEngineEvent(const EngineEvent& event) override {
        // Counts finished local searches and ignores other events. The count only rises, so a
        // caller can wait for it to pass a value noted earlier.
        if (event.kind == EventDone && event.code == TaskSearchLocal) {
            ++done;
        }
    }
    void onEngineMessage(int32_t, const String&) override {}
    int done = 0;
};

void BM_LocalSearch(benchmark::State& state) {
    // Declared before the engine and so destroyed after it; the pump is there for as long as the
    // engine is.
    UiThreadPump pump;
    auto engine = makeEngine("search");
    // 5000 articles of 5120 bytes are about 25 MB of text to search. Filling the table and
    // starting the engine come before the timing loop.
    fill(*engine, 5000, 5 * 1024);
    SearchDone listener;
    engine->addListener(&listener);
    engine->start();
    int round = 0;
    for (auto _ : state) {
        StringBuffer text(u"nowhere");
        // Gives "nowhere0", "nowhere1" and so on, so no text is searched twice within a run. The
        // titles and bodies don't contain it, so a match can't end the search early.
        text.append(static_cast<int32_t>(round++));
        // Noted before the post; taken afterwards, it might already include this search, and the
        // wait would then look for one more.
        int before = listener.done;
        engine->post(TaskSearchLocal, 0, 0, text.toString());
        pump.pumpUntil([&] { return listener.done > before; }, 60000);
    }
    // The listener is declared after the engine and is destroyed first, so it has to be taken off
    // before the function ends.
    engine->removeListener(&listener);
}
BENCHMARK(BM_LocalSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
