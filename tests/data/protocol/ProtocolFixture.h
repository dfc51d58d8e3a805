/*
 * Lets a test drive a request over a local connection and then look at what it left behind. A test
 * builds a ScriptedServer from okReply() texts, which puts the server's address in the
 * environment, and a FakeEngine, whose address it hands to a request. The request's calls come
 * back through the ProtocolEngine overrides, where some reach real SQLite tables and others are
 * appended to public vectors that the test reads afterwards. The settings and the environment
 * variable are shared by the whole process, so the order of construction matters and two such
 * tests cannot run side by side in one process.
 */
#pragma once
// Shared pieces of the protocol tests: an engine stand-in that records what the requests and
// reply handlers tell it, over a real database and file caches in the test's own folders, and
// a scripted loopback server whose address the requests are pointed at.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/engine/Engine.h"
#include "data/protocol/ProtocolEngine.h"
#include "data/store/AdEventTable.h"
#include "data/store/AdTable.h"
#include "data/store/ArticleListCache.h"
#include "data/store/BookmarkTable.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/Database.h"
#include "data/store/DatabaseTable.h"
#include "data/store/EnclosureTable.h"
#include "data/store/FileCache.h"
#include "data/store/SettingsTable.h"
#include "platform/core/StringBuffer.h"
#include "platform/core/Utf8.h"
#include "platform/services/SettingsStore.h"
#include "tests/data/engine/EngineHarness.h"
#include "tests/platform/net/LoopbackPeer.h"

namespace protocoltest {

// One call of notify(), with its texts in UTF-8 so that tests can compare them with plain
// literals.
struct Notice {
    int kind;
    int code;
    double id;
    std::string text1;
    std::string text2;
};

// One call of post(). The task is written down and not run, so a deletion or icon request seen
// here has had no effect.
struct PostedTask {
    int type;
    double id1;
    double id2;
    std::string text;
};

// Public members serve in two ways: some are preset by the test and returned as answers, others
// collect calls in the order they came. They have no lock, so a test that sends from another
// thread has to join it before reading them.
class FakeEngine : public ProtocolEngine {
public:
    FakeEngine() {
        // Every test starts from a reader with no account and the default settings, whatever
        // the test before it registered or changed.
        settings().loadDefaults(true);
        // A database of its own, so no test finds the rows of the one before.
        std::string folder = std::string(std::getenv("TOLVANE_TEST_ROOT")) + "/protocol-XXXXXX";
        // mkdtemp() replaces the six X in place, so folder holds the real name from here on.
        // TOLVANE_TEST_ROOT has to be set, because a std::string cannot be built from a null
        // pointer.
        EXPECT_NE(mkdtemp(folder.data()), nullptr);
        EXPECT_TRUE(m_database.openInFolder(fromUtf8(folder + "/"), String(u"PLGN")));
        m_state = std::make_unique<SettingsTable>(m_database);
        m_state->load();
        m_articles = std::make_unique<ArticleTable>(m_database);
        m_enclosures = std::make_unique<EnclosureTable>(m_database);
        m_ads = std::make_unique<AdTable>(m_database);
        m_adEvents = std::make_unique<AdEventTable>(m_database);
        // The user's directory is given the article table; the browse and search directories work
        // without one.
        m_directory = std::make_unique<BookmarkTable>(BookmarkTable::UserDirectory, m_database, m_articles.get());
        m_browse = std::make_unique<BookmarkTable>(BookmarkTable::BrowseDirectory, m_database, nullptr);
        m_search = std::make_unique<BookmarkTable>(BookmarkTable::SearchResults, m_database, nullptr);
        for (const char16_t* kind : {u"full", u"thumb", u"ads", u"favicon"}) {
            m_caches[toUtf8(String(kind))] = std::make_unique<FileCache>(m_database, String(kind), String(u"dat"));
        }
    }
    // This body runs before the members are destroyed, so the tables and caches are taken down on
    // a database that is already closed, and their destructors cannot rely on a query.
    ~FakeEngine() { m_database.close(); }

    bool isStopping() const override { return stopping; }
    void broadcastError(const String& text) override { errors.push_back(toUtf8(text)); }
    void onServerRefused() override { ++refusals; }
    void broadcastInfo(const String& text) override { infos.push_back(toUtf8(text)); }
    void notify(int kind, int code, double id, const String& text1, const String& text2) override {
        notices.push_back({kind, code, id, toUtf8(text1), toUtf8(text2)});
    }
    void post(int type, double id1, double id2, const String& text) override {
        tasks.push_back({type, id1, id2, toUtf8(text)});
    }
    void submit(int type, const String& text1, const String& text2, const String& text3,
                const String& text4) override {
        submitted.push_back({type, toUtf8(text1), toUtf8(text2), toUtf8(text3), toUtf8(text4)});
    }
    void postResult(int code, double id, const ParamList& values) override {
        results.push_back({code, id, values});
    }
    void reportError(int result, int operation) override { reportedErrors.push_back({result, operation}); }
    // A preset number, independent of the nodes that directory() holds.
    int userDirectoryNodeCount() override { return nodeCount; }
    UsageReport collectUsage() override { return usage; }
    Database* database() override { return &m_database; }
    SettingsTable* serverState() override { return m_state.get(); }
    // An unknown kind gives null: the lookup adds an empty entry for it.
    FileCache* fileCache(const char16_t* kind) override { return m_caches[toUtf8(String(kind))].get(); }

    std::vector<FeedToken> userFeedTokens() override { return feeds; }
    // Gives an empty string for a feed that is not in the list.
    String feedToken(double feedId) override {
        for (const FeedToken& feed : feeds) {
            if (feed.id == feedId) {
                return feed.token;
            }
        }
        return String();
    }
    void setFeedToken(double feedId, const String& token) override { applyFeedToken(feedId, token); }
    // Writes no row and leaves feeds unchanged; a token becomes visible through setFeedToken() or
    // applyFeedToken(). A test that counts SQLite changes therefore sees none for tokens.
    int storeFeedToken(double, const String&) override { return 0; }
    void applyFeedToken(double feedId, const String& token) override {
        // A feed that is not in the list is passed over without a sign, so a test has to list the
        // feeds whose tokens it wants to check.
        for (FeedToken& feed : feeds) {
            if (feed.id == feedId) {
                feed.token = token;
            }
        }
    }
    // This answer and the three after it are the same for any id.
    std::vector<double> childFeeds(double) override { return children; }
    std::vector<double> browseFolderIds() override { return browseFolders; }
    String folderPath(double) override { return path; }
    String feedDisplayName(double) override { return String(u"Feed"); }
    bool findAd(double adId, String& link, String& body) override {
        // One ad is known, the one with storedAdId; for any other the two output strings stay as
        // they were.
        if (adId != storedAdId) {
            return false;
        }
        link = String(u"http://ad.example/");
        body = String(u"Buy");
        return true;
    }
    ArticleTable* articles() override { return m_articles.get(); }
    EnclosureTable* enclosures() override { return m_enclosures.get(); }
    FeedNodeInfo feedNode(double feedId) override {
        // Uses find() because the index operator would add an entry for each feed asked about. An
        // unknown feed gets a default FeedNodeInfo.
        auto found = nodes.find(feedId);
        return found != nodes.end() ? found->second : FeedNodeInfo{};
    }
    void applyDeletionNow(int type, double feedId) override { deletions.push_back({type, feedId}); }
    int storeArticle(double, ArticleRecord& record) override {
        // A refusal comes before anything is written. Note the two conventions: this method gives
        // 1 for success and 0 for failure, while addRecord() gives 0 for success. The feed id
        // argument is unused, so the record has to carry its own.
        if (failStore || record.id() == failStoreId) {
            return 0;
        }
        return DatabaseTable(m_database).addRecord(*m_articles, record, true) == 0 ? 1 : 0;
    }
    void setFeedError(double feedId, const String& text) override { feedErrors[feedId] = toUtf8(text); }
    void reloadFolder(double folderId) override { reloaded.push_back(folderId); }
    void reloadForArticle(double articleId) override { reloadedArticles.push_back(articleId); }
    BookmarkTable* directory(int kind) override {
        // Any kind other than these three gives null.
        return kind == BookmarkTable::UserDirectory     ? m_directory.get()
               : kind == BookmarkTable::BrowseDirectory ? m_browse.get()
               : kind == BookmarkTable::SearchResults   ? m_search.get()
                                                        : nullptr;
    }
    AdTable* ads() override { return m_ads.get(); }
    AdEventTable* adEvents() override { return m_adEvents.get(); }

    // The connection that the requests write through, for tests that add a trigger or a hook or
    // count changes on it.
    Database& db() { return m_database; }

    std::map<double, FeedNodeInfo> nodes;
    std::vector<std::pair<int, double>> deletions;
    std::map<double, std::string> feedErrors;
    std::vector<double> reloaded;
    std::vector<double> reloadedArticles;
    // Refuses every article, while failStoreId refuses one and lets the others of its channel be
    // written first.
    bool failStore = false;
    // An article with this id cannot be stored.
    double failStoreId = -1;
    // Both the answer of userFeedTokens() and the place where new tokens land, so a test presets
    // the old token here and reads the new one back.
    std::vector<FeedToken> feeds;
    std::vector<double> children;
    std::vector<double> browseFolders;
    String path;
    double storedAdId = -100;

    bool stopping = false;
    int nodeCount = 0;
    UsageReport usage;
    std::vector<std::string> errors;
    int refusals = 0;
    std::vector<std::string> infos;
    std::vector<Notice> notices;
    std::vector<PostedTask> tasks;
    struct Submitted {
        int type;
        std::string text1, text2, text3, text4;
    };
    std::vector<Submitted> submitted;
    struct Result {
        int code;
        double id;
        ParamList values;
    };
    std::vector<Result> results;
    // Pairs of result and operation, in that order.
    std::vector<std::pair<int, int>> reportedErrors;

private:
    // Declared before the tables and caches that are built on it, so it is constructed before them
    // and destroyed after them.
    Database m_database;
    std::unique_ptr<SettingsTable> m_state;
    std::unique_ptr<ArticleTable> m_articles;
    std::unique_ptr<EnclosureTable> m_enclosures;
    std::unique_ptr<AdTable> m_ads;
    std::unique_ptr<AdEventTable> m_adEvents;
    std::unique_ptr<BookmarkTable> m_directory;
    std::unique_ptr<BookmarkTable> m_browse;
    std::unique_ptr<BookmarkTable> m_search;
    std::map<std::string, std::unique_ptr<FileCache>> m_caches;
};

// The setup of a real engine on a database of its own (beside the fake engine's), with a presence
// source that never reports a change.
inline EngineSetup engineSetup() {
    EngineSetup setup;
    setup.presence = std::make_shared<IdlePresence>();
    std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/engine/";
    // The result is ignored because the folder may be there from an earlier call: the path is the
    // same each time, unlike the fresh folder of a FakeEngine. One level is created, so
    // XDG_DATA_HOME itself must exist.
    mkdir(folder.c_str(), 0700);
    setup.databaseFolder = fromUtf8(folder);
    return setup;
}

// A real engine that is never started: the server operations receive it as the engine's
// workers pass it, while the fake engine records what they did.
class IdleEngine {
public:
    IdleEngine() : m_engine(engineSetup()) { EXPECT_TRUE(m_engine.isOpen()); }
    Engine& operator*() { return m_engine; }

private:
    Engine m_engine;
};

// A reply of status 200 with the body and its length, plus extra header lines.
inline std::string okReply(const std::string& body, const std::string& headers = "") {
    // The length is that of the given body even when its XML is cut, so the client sees a complete
    // HTTP reply and the parser meets the early end. Each extra header line has to bring its own
    // "\r\n".
    return replyHead(200, "Content-Length: " + std::to_string(body.size()) + "\r\n" + headers) + body;
}

// Serves the bodies in order, one connection each, and points the requests at itself.
class ScriptedServer {
public:
    // The peer is declared last because its handler uses the replies and the counter: it starts
    // after they exist and is destroyed before them. The number of connections is taken from
    // m_replies, since the parameter has been moved from by then.
    explicit ScriptedServer(std::vector<std::string> replies)
        : m_replies(std::move(replies)),
          m_peer(
              [this](PeerConnection& connection) {
                  // A connection beyond the last reply is given no answer.
                  size_t index = m_next++;
                  if (index < m_replies.size()) {
                      connection.send(m_replies[index]);
                  }
              },
              static_cast<int>(m_replies.size())) {
        // Replaces an earlier value, so the server built last receives the requests; it has to be
        // built before the request is sent.
        setenv("TOLVANE_SERVER_URL", m_peer.url().c_str(), 1);
    }

    std::vector<std::string> requests() const { return m_peer.requests(); }
    // The request line's target ("/tolvfeed/rss?pl=...").
    std::string target(size_t index) const {
        // at() throws when fewer requests have arrived than the test expects. For "GET /a?b=1
        // HTTP/1.1" start is 4 and the next space is at 10, which leaves the six characters
        // "/a?b=1".
        const std::string request = requests().at(index);
        const size_t start = request.find(' ') + 1;
        return request.substr(start, request.find(' ', start) - start);
    }
    std::string body(size_t index) const {
        const std::string request = requests().at(index);
        // The 4 skips the empty line that ends the headers.
        return request.substr(request.find("\r\n\r\n") + 4);
    }

private:
    std::vector<std::string> m_replies;
    size_t m_next = 0;
    LoopbackPeer m_peer;
};

inline void registerUser(const char16_t* name, const char16_t* password) {
    // Call this after building the FakeEngine, whose constructor resets the settings and would
    // wipe the account again.
    settings().setString(0, String(name), u"10", 0);
    settings().setString(1, String(password), u"20", 0);
}

// The body with the value of one field replaced by "*" (for values that differ on every run).
inline std::string maskField(std::string body, const std::string& name) {
    // The leading & keeps the name from matching the end of a longer one; it also means that a
    // field at the very start of the body is not found. With name "t", "a=1&t=57&b=2" becomes
    // "a=1&t=*&b=2".
    const std::string key = "&" + name + "=";
    size_t at = body.find(key);
    if (at == std::string::npos) {
        return body;
    }
    at += key.size();
    size_t end = body.find('&', at);
    // The last field has no & after it, so its value runs to the end of the body.
    body.replace(at, (end == std::string::npos ? body.size() : end) - at, "*");
    return body;
}

}  // namespace protocoltest
