#pragma once
// The reader's engine as the requests and reply handlers see it: every ProtocolEngine service
// answered by the Engine's own tables, caches, events and queues. It is made before the engine
// (the engine owns the server operations that hold it) and bound to it before any worker runs.
#include "data/protocol/ProtocolEngine.h"

class Engine;
class FeedNode;

class EngineProtocolAdapter final : public ProtocolEngine {
public:
    EngineProtocolAdapter() = default;
    explicit EngineProtocolAdapter(Engine& engine) : m_engine(&engine) {}
    ~EngineProtocolAdapter() override = default;
    EngineProtocolAdapter(const EngineProtocolAdapter&) = delete;
    EngineProtocolAdapter& operator=(const EngineProtocolAdapter&) = delete;

    // Called once, before the engine starts its workers.
    void bind(Engine& engine) { m_engine = &engine; }

    bool isStopping() const override;
    void onServerRefused() override;
    void broadcastError(const String& text) override;
    void broadcastInfo(const String& text) override;
    HttpExchangeGroup& exchanges() override;
    void notify(int kind, int code, double id, const String& text1, const String& text2) override;
    void post(int type, double id1, double id2, const String& text) override;
    void submit(int type, const String& text1, const String& text2, const String& text3,
                const String& text4) override;
    void postResult(int code, double id, const ParamList& values) override;
    void reportError(int result, int operation) override;
    int userDirectoryNodeCount() override;
    UsageReport collectUsage() override;
    Database* database() override;
    SettingsTable* serverState() override;
    FileCache* fileCache(const char16_t* kind) override;
    std::vector<FeedToken> userFeedTokens() override;
    String feedToken(double feedId) override;
    void setFeedToken(double feedId, const String& token) override;
    int storeFeedToken(double feedId, const String& token) override;
    void applyFeedToken(double feedId, const String& token) override;
    std::vector<double> childFeeds(double folderId) override;
    std::vector<double> browseFolderIds() override;
    String folderPath(double placeId) override;
    String feedDisplayName(double feedId) override;
    bool findAd(double adId, String& link, String& body) override;
    ArticleTable* articles() override;
    EnclosureTable* enclosures() override;
    FeedNodeInfo feedNode(double feedId) override;
    void applyDeletionNow(int type, double feedId) override;
    int storeArticle(double feedId, ArticleRecord& record) override;
    void setFeedError(double feedId, const String& text) override;
    void reloadFolder(double folderId) override;
    void reloadForArticle(double articleId) override;
    BookmarkTable* directory(int kind) override;
    AdTable* ads() override;
    AdEventTable* adEvents() override;

private:
    BookmarkTable* userDirectory();

    Engine* m_engine = nullptr;
};
