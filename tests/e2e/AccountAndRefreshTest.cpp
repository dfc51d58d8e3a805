// A fresh account, its first refresh and the refreshes after it, against the stand-in server.
#include <map>
#include <set>

#include "EndToEndHarness.h"
#include "data/protocol/EngineProtocolAdapter.h"
#include "data/store/ArticleListCache.h"
#include "data/store/HeadlineCursor.h"
#include "data/store/SettingsTable.h"
#include "tests/support/FuzzSeeds.h"

namespace e2e {
namespace {

// Item ids per channel id of a reply document, read with plain string search.
std::map<double, std::set<double>> channelItems(const std::string& document) {
    // A channel is entered in the map even when it has no item, so callers must treat an empty set
    // like a missing key.
    std::map<double, std::set<double>> items;
    size_t at = 0;
    while ((at = document.find("<channel id=\"", at)) != std::string::npos) {
        // 13 is the length of the searched text, so at now stands on the first digit, and
        // std::stod stops at the closing quote. Stepping past the match also keeps the next search
        // from finding it again.
        at += 13;
        const double channel = std::stod(document.substr(at));
        const size_t end = document.find("</channel>", at);
        std::set<double>& ids = items[channel];
        // find gives npos, the largest size_t, when no item is left, so the comparison with end
        // stops the loop both at the next channel and at the end of the document.
        for (size_t item = document.find("<item id=\"", at); item < end; item = document.find("<item id=\"", item)) {
            item += 10;
            ids.insert(std::stod(document.substr(item)));
        }
    }
    return items;
}

// Asks the server anew on each call and reads its first account, the one these tests create.
std::vector<double> accountFeeds(StandInProcess& server) {
    std::vector<double> feeds;
    JsonValue accounts = server.read("accounts");
    for (const JsonValue& feed : accounts["accounts"][0]["feeds"].items()) {
        feeds.push_back(feed.asNumber());
    }
    return feeds;
}

TEST_F(EndToEnd, FreshAccountIsMadeFromAnEncryptedHashWithoutEverSendingThePassword) {
    createAccount(u"reader@mail.sample.test");

    JsonValue accounts = server->read("accounts");
    ASSERT_EQ(accounts["accounts"].size(), 1u);
    const std::string name = accounts["accounts"][0]["name"].asString();
    EXPECT_EQ(toUtf8(settings().getString(0)), name);
    EXPECT_EQ(accounts["accounts"][0]["email"].asString(), "reader@mail.sample.test");
    EXPECT_FALSE(settings().getString(1).isEmpty()) << "the password the server chose is kept";
    // The account is announced by name only.
    bool announced = false;
    for (const EngineEvent& event : listener.events) {
        announced = announced || (event.kind == EventDone && event.code == TaskCreateUser && toUtf8(event.text1) == name);
    }
    EXPECT_TRUE(announced);

    std::vector<JsonValue> created = requestsTo("/tolvfeed/newUser");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]["checks"]["hash"].asString(), "matches-unique")
        << "the server decrypts \"hash\" with its private key and finds the request's unique text";
    // formField gives an empty text both for a missing field and for an empty one.
    EXPECT_EQ(formField(created[0], "password"), "");
    JsonValue all = server->requests();
    ASSERT_GT(all.size(), 1u) << "the new account's folders are added after it";
    for (const JsonValue& request : all.items()) {
        SCOPED_TRACE(request["path"].asString());
        EXPECT_FALSE(request["plainPasswordSeen"].asBool());
        // newUser is left out, because the password is chosen in its reply and cannot be proved
        // yet.
        if (request["path"].asString() != "/tolvfeed/newUser") {
            EXPECT_EQ(request["checks"]["epw"].asString(), "ok") << "every later request proves the password";
        }
    }
    EXPECT_EQ(accountFeeds(*server).size(), 11u) << "the sample tabs were added to the account";
}

// The database as the engine left it (its write-ahead log included), for the damaged-database
// fuzz target to start from.
void saveDatabaseSeed(Engine& engine) {
    // With flags 0 SQLite returns a copy of the whole database in memory of its own, which the
    // caller frees with sqlite3_free. It gives null when it cannot, and then no seed is saved.
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(engine.database().handle(), "main", &size, 0);
    if (image != nullptr) {
        testsupport::saveFuzzSeed("database", image, static_cast<std::size_t>(size));
        sqlite3_free(image);
    }
}

TEST_F(EndToEnd, RefreshStoresEverySampleFeedAndAnnouncesItsHeadlineLists) {
    createAccount();
    saveDatabaseSeed(*engine);
    const std::vector<double> feeds = accountFeeds(*server);
    ASSERT_FALSE(feeds.empty());
    // What the server has for those feeds, asked the same way (ten items a feed) in one page.
    const std::string form = "&maxitems=10&maxsize=100000";
    // Sent as raw HTTP, so Content-Length has to be computed from the body: 27 bytes for this
    // form. The server's own answer serves as the expected value instead of a list written in the
    // test.
    const std::string guest = StandInProcess::bodyOf(server->exchange(
        "POST /tolvfeed/rss?pl=wm HTTP/1.0\r\nContent-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form));
    const std::map<double, std::set<double>> expected = channelItems(guest);
    // Events from making the account must go, or an old list announcement could satisfy the folder
    // check below.
    listener.events.clear();

    ASSERT_TRUE(run(TaskRefresh)) << listener.allMessages();
    EXPECT_EQ(listener.allMessages(), "");

    int withItems = 0;
    for (double feed : feeds) {
        SCOPED_TRACE("feed " + std::to_string(static_cast<long long>(feed)));
        auto sent = expected.find(feed);
        // Feeds the server has nothing for cannot be checked; the count after the loop makes sure
        // that not too many were passed over.
        if (sent == expected.end() || sent->second.empty()) {
            continue;
        }
        ++withItems;
        // std::to_string writes a double with six decimals, 101.000000 for 101, and SQLite still
        // compares it by value. In articles, col1 is the article id, col2 the feed and col3 the
        // folder.
        const std::string ofFeed = "select count(*) from articles where col2 = " + std::to_string(feed);
        if (feed == 301) {
            // Stock quotes keep one article per slot: the newest quote replaces the older ones.
            EXPECT_GT(queryNumber(ofFeed), 0);
            continue;
        }
        // Equality catches a lost article and a doubled one alike; the loop then confirms the ids
        // themselves.
        EXPECT_EQ(queryNumber(ofFeed), static_cast<double>(sent->second.size()));
        for (double id : sent->second) {
            EXPECT_EQ(queryNumber("select count(*) from articles where col1 = " + std::to_string(id)), 1) << id;
        }
        EXPECT_EQ(queryNumber("select count(*) from bookmarks where col1 = " + std::to_string(feed)), 1);
    }
    EXPECT_GE(withItems, 9) << "every sample feed with items arrived";
    EXPECT_GT(queryNumber("select count(*) from enclosures"), 0) << "logos, thumbnails and photos";
    EXPECT_GT(queryNumber("select count(*) from ads"), 0) << "the ads inside the feed reply";

    // Each folder holding a feed had its headline list rebuilt and announced.
    std::set<double> announced;
    for (const EngineEvent& event : listener.events) {
        if (event.kind == EventDone && event.code == CodeListReloaded) {
            announced.insert(event.id1);
        }
    }
    // The folders are taken from the stored articles, not from the events, so a folder that was
    // filled but never announced shows up.
    sqlite3_stmt* folders = nullptr;
    sqlite3_prepare_v2(engine->database().handle(), "select distinct col3 from articles", -1, &folders, nullptr);
    int folderCount = 0;
    while (sqlite3_step(folders) == SQLITE_ROW) {
        const double folder = sqlite3_column_double(folders, 0);
        ++folderCount;
        EXPECT_TRUE(announced.count(folder)) << "folder " << folder;
        HeadlineCursor list;
        ArticleListCache::instance().getList(list, folder);
        EXPECT_GT(list.count(), 0) << "folder " << folder;
    }
    sqlite3_finalize(folders);
    // Also fails when the query above yields nothing, in which case the loop checked nothing.
    EXPECT_GE(folderCount, 5);
    saveDatabaseSeed(*engine);
}

TEST_F(EndToEnd, SecondRefreshSendsTheStoredTokensAndReceivesOnlyWhatIsNew) {
    createAccount();
    ASSERT_TRUE(run(TaskRefresh)) << listener.allMessages();
    const double stored = queryNumber("select count(*) from articles");
    ASSERT_GT(stored, 0);

    // The tokens as the feed directory holds them after the first refresh.
    EngineProtocolAdapter view(*engine);
    for (const ProtocolEngine::FeedToken& feed : view.userFeedTokens()) {
        EXPECT_TRUE(feed.id < 0 || !feed.token.isEmpty()) << feed.id;
    }
    // Remembered so that the later comparison proves the last request belongs to the second
    // refresh.
    const size_t firstRequests = requestsTo("/tolvfeed/rss").size();

    JsonValue published = server->control("publish", R"({"feed": 101, "title": "Ferry timetable changes", )"
                                                      R"("description": "Two sailings more on Saturdays."})");
    ASSERT_TRUE(run(TaskRefresh)) << listener.allMessages();

    std::vector<JsonValue> refreshes = requestsTo("/tolvfeed/rss");
    ASSERT_GT(refreshes.size(), firstRequests);
    const std::string tokens = formField(refreshes.back(), "tokens");
    SCOPED_TRACE("tokens sent: " + tokens);
    char serverToken[32];
    std::snprintf(serverToken, sizeof serverToken, "-1,%lld;",
                  static_cast<long long>(engine->serverState()->token()));
    // rfind from position 0 can match at the start alone, so 0 means the list begins with this
    // pair. The token is read after the refresh, so the check rests on the second reply leaving it
    // as it was sent.
    EXPECT_EQ(tokens.rfind(serverToken, 0), 0u) << "the list opens with the server's own token";
    for (const ProtocolEngine::FeedToken& feed : view.userFeedTokens()) {
        if (feed.id == 101 || feed.id < 0) {
            continue;  // moved on by the second reply; the local pseudo feeds are never sent
        }
        const std::string pair = std::to_string(static_cast<long long>(feed.id)) + "," + toUtf8(feed.token) + ";";
        EXPECT_NE(tokens.find(pair), std::string::npos) << pair;
    }

    EXPECT_EQ(queryNumber("select count(*) from articles"), stored + 1) << "only the new article came";
    // The id the server gave the published item is also the article's id in the store, filed under
    // feed 101.
    const double id = published["id"].asNumber();
    EXPECT_EQ(queryNumber("select count(*) from articles where col1 = " + std::to_string(id) + " and col2 = 101"), 1);
}

}  // namespace
}  // namespace e2e
