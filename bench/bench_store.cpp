// The store's hot paths beside plain SQLite with prepared statements: one reply page of 500
// articles with 2 KB bodies stored (a lookup by id and an insert per article, one transaction per
// feed of 50), and one folder's 500 headlines reloaded against a prepared select of the same ten
// columns into a vector.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "data/store/ArticleListCache.h"
#include "data/store/ArticleTable.h"
#include "data/store/BookmarkTable.h"
#include "data/store/Database.h"
#include "data/store/DatabaseTable.h"
#include "data/store/StoreEvents.h"
#include "data/store/Transaction.h"
#include "platform/core/Utf8.h"

namespace {

// 500 articles in feeds of 50 make ten transactions per pass. The page size has to be a multiple
// of the feed size, since the loops divide the two as integers and would leave out a remainder.
constexpr int PageSize = 500;
constexpr int FeedSize = 50;
constexpr int BodySize = 2048;
constexpr double HeadlineFolder = 7;

// A database in a temporary folder of its own, used by all four benchmarks, so that both sides
// work on the same schema and connection settings. It registers itself as the StoreEvents
// receiver, so only one should be alive at a time; each benchmark keeps its own as a local.
struct Store : StoreEvents {
    Store() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-store-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so after the call the pattern holds the
        // name of the new folder.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder = pattern;
        if (!database.openInFolder(fromUtf8(folder + "/"), String(u"PLGN"))) {
            std::abort();
        }
        articles = std::make_unique<ArticleTable>(database);
        // The directory table receives a plain pointer to the article table, so the article table
        // is created first here and released last in the destructor.
        directory = std::make_unique<BookmarkTable>(BookmarkTable::UserDirectory, database, articles.get());
        StoreEvents::install(this);
    }
    ~Store() override {
        // Unregistered before the tables go, so that StoreEvents no longer leads to them. The
        // database is closed before its folder is removed.
        StoreEvents::install(nullptr);
        directory.reset();
        articles.reset();
        database.close();
        std::filesystem::remove_all(folder);
    }
    BookmarkTable* userDirectory() override { return directory.get(); }
    ArticleTable* articleTable() override { return articles.get(); }
    void folderListReloaded(double) override {}

    std::string folder;
    Database database;
    std::unique_ptr<ArticleTable> articles;
    std::unique_ptr<BookmarkTable> directory;
};

// Made once and then shared by all articles, so building the text adds nothing to the loops. The
// sentence is repeated past 2048 bytes and cut to exactly that size.
const std::string& body() {
    static const std::string text = [] {
        std::string made;
        while (made.size() < BodySize) {
            made += "The council met late into the night to settle the harbour question. ";
        }
        made.resize(BodySize);
        return made;
    }();
    return text;
}

// Feeds follow the index in runs of 50: articles 0 to 49 belong to feed 100, 50 to 99 to feed 101,
// and the last ones to feed 109. A transaction in the store benchmarks therefore covers exactly
// one feed. Dates rise by a second per article, so the highest index is the newest.
ArticleRecord article(int i, double folder) {
    ArticleRecord record;
    record.setId(1000000 + i);
    record.setFeedId(100 + i / FeedSize);
    record.setFolderId(folder);
    record.setDate(1700000000 + i);
    record.setLink(u"http://news.example.org/story/0123456789");
    record.setAuthor(u"Desk");
    record.setThumbnail(u"http://img.example.org/t/0123456789.jpg");
    record.setTitle(u"Council approves new harbour bridge plan after long debate");
    record.setPosition(i);
    record.setBody(body().data(), static_cast<int>(body().size()));
    return record;
}

void clearArticles(Store& store) {
    sqlite3_exec(store.database.handle(), "delete from articles;", nullptr, nullptr, nullptr);
}

void storePageOurs(benchmark::State& state) {
    Store store;
    // The records are built before the loop, so only looking up and storing them is timed.
    std::vector<ArticleRecord> page;
    for (int i = 0; i < PageSize; ++i) {
        page.push_back(article(i, 1));
    }
    DatabaseTable table(store.database);
    for (auto _ : state) {
        state.PauseTiming();
        clearArticles(store);
        state.ResumeTiming();
        for (int feed = 0; feed < PageSize / FeedSize; ++feed) {
            // Lives for one turn of the loop, so each feed has its own transaction, ended before
            // the next begins. For feed 3 it covers articles 150 to 199.
            Transaction transaction(store.database);
            for (int i = feed * FeedSize; i < (feed + 1) * FeedSize; ++i) {
                ArticleRecord existing;
                // The table was just emptied, so the look-up finds nothing and each article is
                // inserted; the look-up is still part of the measured work.
                if (!store.articles->findById(page[i].id(), existing)) {
                    store.articles->insert(page[i]);
                }
            }
            transaction.commit();
        }
    }
    state.SetItemsProcessed(state.iterations() * PageSize);
}

void storePagePlain(benchmark::State& state) {
    Store store;
    sqlite3* db = store.database.handle();
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "select * from articles where col1=? limit 1;", -1, &find, nullptr);
    sqlite3_prepare_v2(db, "insert into articles values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);", -1, &insert,
                       nullptr);
    std::vector<ArticleRecord> page;
    for (int i = 0; i < PageSize; ++i) {
        page.push_back(article(i, 1));
    }
    auto text = [&](int column, const String& value) {
        // SQLite takes the length in bytes, hence two per UTF-16 unit. SQLITE_TRANSIENT makes it
        // copy the text before returning, which the temporary String passed for column 14 needs.
        sqlite3_bind_text16(insert, column, value.text(), value.length() * 2, SQLITE_TRANSIENT);
    };
    for (auto _ : state) {
        state.PauseTiming();
        clearArticles(store);
        state.ResumeTiming();
        for (int feed = 0; feed < PageSize / FeedSize; ++feed) {
            sqlite3_exec(db, "begin transaction;", nullptr, nullptr, nullptr);
            for (int i = feed * FeedSize; i < (feed + 1) * FeedSize; ++i) {
                const ArticleRecord& r = page[i];
                sqlite3_bind_double(find, 1, r.id());
                bool found = sqlite3_step(find) == SQLITE_ROW;
                if (found) {
                    // Column indexes of a result start at 0, so 18 is col19, the body. It is read
                    // before the reset, because the reset invalidates the pointer.
                    benchmark::DoNotOptimize(sqlite3_column_blob(find, 18));
                }
                sqlite3_reset(find);
                if (found) {
                    continue;
                }
                // Parameters are numbered from 1 in the order of the table's columns, as the
                // insert names none. A value bound to the wrong number would land in another
                // column without an error.
                sqlite3_bind_double(insert, 1, r.id());
                sqlite3_bind_double(insert, 2, r.feedId());
                sqlite3_bind_double(insert, 3, r.folderId());
                sqlite3_bind_int(insert, 4, r.slot());
                sqlite3_bind_int(insert, 5, r.unread());
                sqlite3_bind_int(insert, 6, r.seen());
                sqlite3_bind_int(insert, 7, r.saved());
                sqlite3_bind_int(insert, 8, r.fullStory());
                sqlite3_bind_int(insert, 9, r.relevance());
                sqlite3_bind_int(insert, 10, r.date());
                text(11, r.link());
                text(12, r.author());
                text(13, r.thumbnail());
                text(14, String());
                sqlite3_bind_int(insert, 15, 0);
                sqlite3_bind_int(insert, 16, r.compressed() ? 1 : 0);
                text(17, r.title());
                text(18, r.logo());
                sqlite3_bind_blob(insert, 19, r.body().data(), r.body().length(), SQLITE_TRANSIENT);
                sqlite3_bind_int(insert, 20, r.position());
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
        }
    }
    // Both statements are finalised before the function returns, since the destructor of the store
    // then closes the database.
    sqlite3_finalize(find);
    sqlite3_finalize(insert);
    state.SetItemsProcessed(state.iterations() * PageSize);
}

// Puts all 500 articles into the one folder that the reload benchmarks read, in a single
// transaction and before their timed loops.
void fillHeadlines(Store& store) {
    Transaction transaction(store.database);
    DatabaseTable table(store.database);
    for (int i = 0; i < PageSize; ++i) {
        table.addRecord(*store.articles, article(i, HeadlineFolder), false);
    }
    transaction.commit();
}

void reloadOurs(benchmark::State& state) {
    Store store;
    fillHeadlines(store);
    // One cache serves all iterations, so the loop measures repeated reloads of the same folder.
    ArticleListCache cache;
    for (auto _ : state) {
        cache.reloadFolder(store.database, HeadlineFolder);
    }
    HeadlineCursor cursor;
    cache.getList(cursor, HeadlineFolder);
    // Checked after the loop to keep it out of the timing. It catches both a reload that found too
    // little and one that added to the earlier list instead of replacing it.
    if (cursor.count() != PageSize) {
        state.SkipWithError("wrong headline count");
    }
    state.SetItemsProcessed(state.iterations() * PageSize);
}

// The members follow the column order of the select in reloadPlain, which fills them by position;
// changing one order means changing the other.
struct PlainHeadline {
    double id;
    int unread, seen, saved, full, date;
    std::u16string title, thumbnail, logo, link;
};

std::u16string column16(sqlite3_stmt* statement, int index) {
    // The text is fetched before its size, as the first call may convert the value to UTF-16 and
    // the size then refers to that form. The result is a copy, because the pointer is only good
    // until the next step or reset. A NULL column becomes an empty string.
    const char16_t* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, index));
    int bytes = sqlite3_column_bytes16(statement, index);
    return text != nullptr ? std::u16string(text, bytes / 2) : std::u16string();
}

void reloadPlain(benchmark::State& state) {
    Store store;
    fillHeadlines(store);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(store.database.handle(),
                       "select col1,col5,col6,col7,col8,col10,col17,col13,col18,col11 from articles where col3=? "
                       "order by col10 desc;",
                       -1, &select, nullptr);
    for (auto _ : state) {
        // Created inside the loop, so allocating and freeing the list counts towards the time.
        std::vector<PlainHeadline> list;
        sqlite3_bind_double(select, 1, HeadlineFolder);
        while (sqlite3_step(select) == SQLITE_ROW) {
            list.push_back({sqlite3_column_double(select, 0), sqlite3_column_int(select, 1),
                            sqlite3_column_int(select, 2), sqlite3_column_int(select, 3),
                            sqlite3_column_int(select, 4), sqlite3_column_int(select, 5), column16(select, 6),
                            column16(select, 7), column16(select, 8), column16(select, 9)});
        }
        // Returns the statement to its start, so that the next iteration can bind and run it
        // again.
        sqlite3_reset(select);
        // Keeps the compiler from dropping the list as unused work.
        benchmark::DoNotOptimize(list.data());
    }
    sqlite3_finalize(select);
    state.SetItemsProcessed(state.iterations() * PageSize);
}

}  // namespace

// The names given here are the ones main passes to printRatio, so the two places have to agree.
BENCHMARK(storePageOurs)->Name("store/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(storePagePlain)->Name("store/sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK(reloadOurs)->Name("reload/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(reloadPlain)->Name("reload/sqlite")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRate ratio, ours to plain SQLite (goal: >= 0.5):\n");
    reporter.printRatio("store a 500-article page", "store/ours", "store/sqlite");
    reporter.printRatio("reload a 500-headline list", "reload/ours", "reload/sqlite");
    benchmark::Shutdown();
    return 0;
}
