// The engine's hot paths: posting a screenful of thumbnail tasks on the UI thread, storing a
// feed page of articles into a full table (beside plain SQLite inserts with one prepared
// statement), and a local search over a table of five-kilobyte articles.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/engine/Engine.h"
#include "data/engine/EngineQueue.h"
#include "data/engine/ServerApi.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/Database.h"
#include "data/store/DatabaseTable.h"
#include "data/store/Transaction.h"
#include "platform/core/StringBuffer.h"
#include "platform/core/UiThreadPump.h"

namespace {

// Every operation succeeds at once without a network.
class IdleServer final : public ServerApi {
public:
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

std::string freshFolder(const char* name) {
    auto folder = std::filesystem::temp_directory_path() / ("tolvane-bench-" + std::string(name) + "-" +
                                                          std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

std::unique_ptr<Engine> makeEngine(const char* name) {
    EngineSetup setup;
    setup.server = std::make_unique<IdleServer>();
    std::string folder = freshFolder(name);
    setup.databaseFolder = String(std::u16string(folder.begin(), folder.end()).c_str());
    return std::make_unique<Engine>(std::move(setup));
}

ArticleRecord article(double id, int32_t date, int bodyBytes) {
    ArticleRecord record;
    record.setId(id);
    record.setFeedId(5);
    record.setFolderId(1);
    record.setDate(date);
    record.setTitle(String(u"A headline of ordinary length for the list"));
    std::string body(static_cast<std::size_t>(bodyBytes), 'w');
    for (std::size_t i = 7; i < body.size(); i += 8) {
        body[i] = ' ';
    }
    record.setBody(body.data(), static_cast<int>(body.size()));
    return record;
}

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
        for (int i = 0; i < 500; ++i) {
            StringBuffer url(u"http://example.org/thumb/");
            url.append(static_cast<int32_t>(i));
            engine->post(TaskFetchThumbnail, 0, 80, url.toString(), String(u"thumb"));
        }
        state.PauseTiming();
        engine->queue()->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PostThumbnails)->Unit(benchmark::kMicrosecond);

void BM_StoreArticles(benchmark::State& state) {
    auto engine = makeEngine("store");
    fill(*engine, 5000, 512);
    double next = 100000;
    for (auto _ : state) {
        Transaction transaction(engine->database());
        for (int i = 0; i < 1000; ++i) {
            ArticleRecord record = article(next++, 900000, 512);
            engine->storeArticle(nullptr, record);
        }
        transaction.commit();
    }
}
BENCHMARK(BM_StoreArticles)->Unit(benchmark::kMillisecond);

// Yardstick: the same rows through one prepared insert.
void BM_PlainSqliteInsert(benchmark::State& state) {
    std::string folder = freshFolder("plain");
    sqlite3* db = nullptr;
    sqlite3_open((folder + "plain.db").c_str(), &db);
    sqlite3_exec(db, "create table t(id real primary key, feed real, date int, title text, body blob);", nullptr,
                 nullptr, nullptr);
    std::string body(512, 'w');
    double next = 1;
    for (auto _ : state) {
        sqlite3_exec(db, "begin;", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "insert into t values (?, ?, ?, ?, ?);", -1, &insert, nullptr);
        for (int i = 0; i < 1000; ++i) {
            sqlite3_bind_double(insert, 1, next++);
            sqlite3_bind_double(insert, 2, 5);
            sqlite3_bind_int(insert, 3, 900000);
            sqlite3_bind_text(insert, 4, "A headline of ordinary length for the list", -1, SQLITE_STATIC);
            sqlite3_bind_blob(insert, 5, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_PlainSqliteInsert)->Unit(benchmark::kMillisecond);

class SearchDone final : public EngineListener {
public:
    void onEngineEvent(const EngineEvent& event) override {
        if (event.kind == EventDone && event.code == TaskSearchLocal) {
            ++done;
        }
    }
    void onEngineMessage(int32_t, const String&) override {}
    int done = 0;
};

void BM_LocalSearch(benchmark::State& state) {
    UiThreadPump pump;
    auto engine = makeEngine("search");
    fill(*engine, 5000, 5 * 1024);
    SearchDone listener;
    engine->addListener(&listener);
    engine->start();
    int round = 0;
    for (auto _ : state) {
        StringBuffer text(u"nowhere");
        text.append(static_cast<int32_t>(round++));
        int before = listener.done;
        engine->post(TaskSearchLocal, 0, 0, text.toString());
        pump.pumpUntil([&] { return listener.done > before; }, 60000);
    }
    engine->removeListener(&listener);
}
BENCHMARK(BM_LocalSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
