#pragma once
// What the server requests and reply handlers need from the engine that runs them: the stop
// test and the listener texts of every exchange, the events and follow-up tasks a reply
// produces, and the stores it fills. The engine's adapter implements it; tests give a fake.
#include <cstdint>
#include <vector>

#include "data/engine/ParamList.h"
#include "data/engine/UsageReport.h"
#include "platform/core/String.h"
#include "platform/net/HttpEngineHooks.h"

class AdEventTable;
class AdTable;
class ArticleRecord;
class ArticleTable;
class BookmarkTable;
class EnclosureTable;
class Database;
class FileCache;
class SettingsTable;

class ProtocolEngine : public HttpEngineHooks {
public:
    // An engine event (kind, code, first id, two texts) for the listeners on the UI thread.
    virtual void notify(int kind, int code, double id, const String& text1, const String& text2) = 0;
    // A follow-up task through the engine's ordinary posting.
    virtual void post(int type, double id1, double id2, const String& text) = 0;
    // A task filled by its sender, handed over whole (ad reports).
    virtual void submit(int type, const String& text1, const String& text2, const String& text3,
                        const String& text4) = 0;
    // A result event (kind 2) carrying values.
    virtual void postResult(int code, double id, const ParamList& values) = 0;
    // A failed table operation, reported with the operation's name.
    virtual void reportError(int result, int operation) = 0;
    // Counts of the feed directory's nodes; a new user has none.
    virtual int userDirectoryNodeCount() = 0;
    // Takes out what the usage counters held since the previous feed request.
    virtual UsageReport collectUsage() = 0;
    // The database the tables live in; null when it did not open.
    virtual Database* database() = 0;
    // The server-state row; null before the database opened.
    virtual SettingsTable* serverState() = 0;
    // The file cache of a kind ("full", "thumb", "ads", "favicon"); null when there is none.
    virtual FileCache* fileCache(const char16_t* kind) = 0;

    // The feed directory as the server operations see it.
    struct FeedToken {
        double id;
        String token;
    };
    // Every feed node of the user's directory with its token, in directory order.
    virtual std::vector<FeedToken> userFeedTokens() = 0;
    // A feed's token; empty when the feed is not in the directory.
    virtual String feedToken(double feedId) = 0;
    // The token in its own transaction: memory moves only once the row is stored.
    virtual void setFeedToken(double feedId, const String& token) = 0;
    // A channel's token in two steps: the row inside the channel's open transaction (0 or the
    // SQLite code), then memory once that transaction has committed.
    virtual int storeFeedToken(double feedId, const String& token) = 0;
    virtual void applyFeedToken(double feedId, const String& token) = 0;
    virtual std::vector<double> childFeeds(double folderId) = 0;
    // The ids of the browse directory's folder nodes.
    virtual std::vector<double> browseFolderIds() = 0;
    // The folder path of a place (a folder id) in the user's directory; empty when unknown.
    virtual String folderPath(double placeId) = 0;
    // The display name of a feed of the user's directory; empty when it is not there.
    virtual String feedDisplayName(double feedId) = 0;
    // The stored ad's link (column 7) and body text; false when no ad has the id.
    virtual bool findAd(double adId, String& link, String& body) = 0;
    // Null before the database opened.
    virtual ArticleTable* articles() = 0;

    virtual EnclosureTable* enclosures() = 0;

    // A feed node of the user's directory as a channel needs it.
    struct FeedNodeInfo {
        bool exists = false;
        double parentId = 0;
        int32_t options = 0;
    };
    virtual FeedNodeInfo feedNode(double feedId) = 0;
    // Runs a pending deletion of the writer (types 10 and 12) for a feed at once.
    virtual void applyDeletionNow(int type, double feedId) = 0;
    // Stores one article of a feed reply (trimming to the limits); 0 after a failure was reported.
    virtual int storeArticle(double feedId, ArticleRecord& record) = 0;
    // The feed node's error text (the server's "error" child of a channel), saved.
    virtual void setFeedError(double feedId, const String& text) = 0;
    // Reloads the headline lists of a folder.
    virtual void reloadFolder(double folderId) = 0;
    // Reloads the headline lists that show the article (its folder's and the Saved list).
    virtual void reloadForArticle(double articleId) = 0;

    // A feed directory by its kind (BookmarkTable::UserDirectory, BrowseDirectory,
    // SearchResults); null before the database opened.
    virtual BookmarkTable* directory(int kind) = 0;
    // The ads of the feed replies and the ad events waiting for upload; null without a database.
    virtual AdTable* ads() = 0;
    virtual AdEventTable* adEvents() = 0;
    // The reply of the running request is the server's error document: the server refused the
    // work, so sending it again would be refused again.
    virtual void onServerRefused() {}

    virtual ~ProtocolEngine() = default;

protected:
    ProtocolEngine() = default;
};
