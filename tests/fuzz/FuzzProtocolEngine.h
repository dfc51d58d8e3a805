/*
 * Gives reply parsing code an engine whose storage is real and whose remaining services are inert.
 * Parsed articles, ads and directory entries can go through the same table classes over one SQLite
 * database, while notifications, follow-up tasks and feed tokens are dropped or answered with
 * fixed values. The constructor must point the environment at the temporary folder before it opens
 * the database, and the tables come after that because they are built on it. The small request
 * class pairs this engine with a request kind for targets that need no special reply handling.
 */
#pragma once
// The engine the protocol fuzz targets and the reply bomb benchmark read replies for: a real
// database, tables and story cache in a temporary folder of their own, and no listeners, tasks
// or events. Errors are exceptions; nothing else may go wrong.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/protocol/ProtocolEngine.h"
#include "data/protocol/ServerRequest.h"
#include "data/store/AdEventTable.h"
#include "data/store/AdTable.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/BookmarkTable.h"
#include "data/store/Database.h"
#include "data/store/DatabaseTable.h"
#include "data/store/EnclosureTable.h"
#include "data/store/FileCache.h"
#include "data/store/SettingsTable.h"

namespace fuzzsupport {

// The accessors hand out plain pointers to objects this engine owns, so they are valid only while
// it lives. The fuzz targets keep one engine for the whole process, so rows stored for one input
// are still in the database for later ones.
class FuzzEngine final : public ProtocolEngine {
public:
    FuzzEngine() {
        std::string folder = "/tmp/fuzz-protocol-XXXXXX";
        // mkdtemp writes the generated name over the XXXXXX in place, so folder holds the real
        // path afterwards. A failed setup aborts at once, since no input could be judged without
        // the database.
        if (mkdtemp(folder.data()) == nullptr) {
            std::abort();
        }
        // Set before the database is opened, so that a data or configuration folder looked up
        // through these variables is the temporary one and not the user's own.
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        if (!m_database.open(String(u"PLGN"))) {
            std::abort();
        }
        m_state = std::make_unique<SettingsTable>(m_database);
        m_articles = std::make_unique<ArticleTable>(m_database);
        m_enclosures = std::make_unique<EnclosureTable>(m_database);
        m_ads = std::make_unique<AdTable>(m_database);
        m_adEvents = std::make_unique<AdEventTable>(m_database);
        m_full = std::make_unique<FileCache>(m_database, String(u"full"), String(u"txt"));
        m_full->setLimit(4096);
        m_thumb = std::make_unique<FileCache>(m_database, String(u"thumb"), String(u"png"));
        for (int kind = 0; kind < 3; ++kind) {
            // Only directory 0 is tied to the article table; directories 1 and 2 get null in its
            // place.
            m_directories[kind] = std::make_unique<BookmarkTable>(kind, m_database, kind == 0 ? m_articles.get() : nullptr);
        }
    }
    // A reply handler that asks this while it works is never told to stop early, so the input
    // alone decides how far it gets.
    bool isStopping() const override { return false; }
    void broadcastError(const String&) override {}
    void broadcastInfo(const String&) override {}
    void notify(int, int, double, const String&, const String&) override {}
    // Work that a reply would start ends here: nothing is queued, and no second request follows
    // from an input.
    void post(int, double, double, const String&) override {}
    void submit(int, const String&, const String&, const String&, const String&) override {}
    void postResult(int, double, const ParamList&) override {}
    void reportError(int, int) override {}
    int userDirectoryNodeCount() override { return 0; }
    UsageReport collectUsage() override { return {}; }
    Database* database() override { return &m_database; }
    SettingsTable* serverState() override { return m_state.get(); }
    // The story and thumbnail caches; the other kinds are written the same way.
    FileCache* fileCache(const char16_t* kind) override {
        const String name(kind);
        // Kinds other than "full" and "thumb" give null, and a caller has to cope with that.
        return name.equals(u"full") ? m_full.get() : name.equals(u"thumb") ? m_thumb.get() : nullptr;
    }
    std::vector<FeedToken> userFeedTokens() override { return {}; }
    String feedToken(double) override { return String(); }
    void setFeedToken(double, const String&) override {}
    int storeFeedToken(double, const String&) override { return 0; }
    void applyFeedToken(double, const String&) override {}
    std::vector<double> childFeeds(double) override { return {}; }
    std::vector<double> browseFolderIds() override { return {}; }
    String folderPath(double) override { return String(); }
    String feedDisplayName(double) override { return String(); }
    bool findAd(double, String&, String&) override { return false; }
    ArticleTable* articles() override { return m_articles.get(); }
    EnclosureTable* enclosures() override { return m_enclosures.get(); }
    // Every id gets this same answer, so an input does not have to name a feed that was stored
    // beforehand.
    FeedNodeInfo feedNode(double) override { return {true, 3, 0x10}; }
    void applyDeletionNow(int, double) override {}
    // Writes the record to the real article table, so odd field values reach SQLite too. The feed
    // id is ignored, and the result is 1 whatever was stored.
    int storeArticle(double, ArticleRecord& record) override {
        DatabaseTable(m_database).addRecord(*m_articles, record, true);
        return 1;
    }
    void setFeedError(double, const String&) override {}
    void reloadFolder(double) override {}
    void reloadForArticle(double) override {}
    BookmarkTable* directory(int kind) override {
        // Kinds outside 0 to 2 give null, so a kind such as 3 or -1 does not index past the array.
        return kind >= 0 && kind < 3 ? m_directories[kind].get() : nullptr;
    }
    AdTable* ads() override { return m_ads.get(); }
    AdEventTable* adEvents() override { return m_adEvents.get(); }

private:
    // Declared before the tables and caches that are built on it: members are destroyed in reverse
    // order, so the database outlives them. Moving it below them would break that.
    Database m_database;
    std::unique_ptr<SettingsTable> m_state;
    std::unique_ptr<ArticleTable> m_articles;
    std::unique_ptr<EnclosureTable> m_enclosures;
    std::unique_ptr<AdTable> m_ads;
    std::unique_ptr<AdEventTable> m_adEvents;
    std::unique_ptr<BookmarkTable> m_directories[3];
    std::unique_ptr<FileCache> m_full;
    std::unique_ptr<FileCache> m_thumb;
};

// A request of any kind with no hooks of its own.
class FuzzRequest final : public ServerRequest {
public:
    // The kind is passed straight to the base class, so a target can run the shared reply handling
    // for whichever kind it picks.
    FuzzRequest(FuzzEngine* engine, int kind) : ServerRequest(engine, kind) {}
    const char16_t* servicePath() const override { return u"/rss?"; }
};

}  // namespace fuzzsupport
