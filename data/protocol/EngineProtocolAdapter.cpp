/*
 * Answers the protocol layer's service calls by forwarding them to the engine and its tables. Feed
 * and folder lookups go through userDirectory, which yields null while the engine is not open; the
 * callers here then return an empty value or do nothing. Loops over a directory's nodes hold its
 * lock, and results are copied into plain ids and strings so that callers need no lock. The engine
 * pointer is set by the constructor or by bind, and except for isStopping, onServerRefused and
 * exchanges the methods use it without a null test.
 */
#include "data/protocol/EngineProtocolAdapter.h"

#include <memory>

#include "data/engine/Engine.h"
#include "data/engine/EngineTask.h"
#include "data/engine/UsageStats.h"
#include "data/store/AdRecord.h"
#include "data/store/AdTable.h"
#include "data/store/ArticleListCache.h"
#include "data/store/BookmarkTable.h"
#include "data/store/FeedNode.h"
#include "platform/core/ScopedLock.h"

namespace {

// Null for a missing node and for a folder. The result is a bare pointer that owns nothing, so the
// caller must keep the node alive, by its own BookmarkNodePtr or by holding the directory's lock.
FeedNode* asFeed(const BookmarkNodePtr& node) {
    return node != nullptr && node->isFeed() ? dynamic_cast<FeedNode*>(node.get()) : nullptr;
}

}  // namespace

// An adapter not yet bound counts as stopping, so loops that poll this end at once instead of
// reaching for an engine.
bool EngineProtocolAdapter::isStopping() const { return m_engine == nullptr || m_engine->isStopping(); }

void EngineProtocolAdapter::onServerRefused() {
    if (m_engine != nullptr) {
        m_engine->noteServerRefusal();
    }
}

void EngineProtocolAdapter::broadcastError(const String& text) { m_engine->broadcastError(text); }

void EngineProtocolAdapter::broadcastInfo(const String& text) { m_engine->broadcastInfo(text); }

// The engine's own group, so that its stop cuts the exchanges of every request.
HttpExchangeGroup& EngineProtocolAdapter::exchanges() {
    // Before bind there is no engine group to join, so the base class's group is used.
    return m_engine != nullptr ? m_engine->exchanges() : ProtocolEngine::exchanges();
}

void EngineProtocolAdapter::notify(int kind, int code, double id, const String& text1, const String& text2) {
    // The engine's event has one more number between the id and the texts; requests have no use
    // for it and it goes out as 0.
    m_engine->notify(kind, code, id, 0, text1, text2);
}

void EngineProtocolAdapter::post(int type, double id1, double id2, const String& text) {
    m_engine->post(type, id1, id2, text);
}

void EngineProtocolAdapter::submit(int type, const String& text1, const String& text2, const String& text3,
                                   const String& text4) {
    EngineTask task(type, 0, 0, text1, text2, text3);
    // The constructor call takes three texts, so the fourth is set on the task before it is
    // submitted.
    task.text4 = text4;
    m_engine->submit(task);
}

void EngineProtocolAdapter::postResult(int code, double id, const ParamList& values) {
    m_engine->postResult(code, id, values);
}

void EngineProtocolAdapter::reportError(int result, int operation) { m_engine->reportError(result, operation); }

// The single gate to the user's directory: the pointer is fetched anew on each call, so a caller
// sees null once the engine is no longer open.
BookmarkTable* EngineProtocolAdapter::userDirectory() { return m_engine->isOpen() ? m_engine->directory() : nullptr; }

int EngineProtocolAdapter::userDirectoryNodeCount() {
    BookmarkTable* directory = userDirectory();
    return directory != nullptr ? directory->nodeCount() : 0;
}

UsageReport EngineProtocolAdapter::collectUsage() { return m_engine->usage().collect(); }

Database* EngineProtocolAdapter::database() { return m_engine->isOpen() ? &m_engine->database() : nullptr; }

SettingsTable* EngineProtocolAdapter::serverState() { return m_engine->serverState(); }

FileCache* EngineProtocolAdapter::fileCache(const char16_t* kind) {
    const String name(kind);
    // The kinds are compared as text, and an unknown kind gives null, which the caller has to
    // expect.
    if (name.equals(u"full")) {
        return m_engine->fullCache();
    }
    if (name.equals(u"thumb")) {
        return m_engine->thumbCache();
    }
    if (name.equals(u"ads")) {
        return m_engine->adsCache();
    }
    if (name.equals(u"favicon")) {
        return m_engine->faviconCache();
    }
    return nullptr;
}

std::vector<ProtocolEngine::FeedToken> EngineProtocolAdapter::userFeedTokens() {
    std::vector<FeedToken> feeds;
    BookmarkTable* directory = userDirectory();
    if (directory == nullptr) {
        return feeds;
    }
    // Held over the count and the walk together, so the indexes stay valid and the nodes stay in
    // the list while their tokens are copied.
    ScopedLock hold(directory->lock());
    const int count = directory->nodeCount();
    for (int i = 0; i < count; ++i) {
        if (FeedNode* feed = asFeed(directory->nodeAt(i))) {
            feeds.push_back({feed->id(), feed->token()});
        }
    }
    return feeds;
}

String EngineProtocolAdapter::feedToken(double feedId) {
    BookmarkTable* directory = userDirectory();
    if (directory == nullptr) {
        return String();
    }
    ScopedLock hold(directory->lock());
    // The temporary node pointer is gone after this statement; the lock, held until the token is
    // copied, is what the bare pointer relies on.
    FeedNode* feed = asFeed(directory->findFeed(feedId));
    return feed != nullptr ? feed->token() : String();
}

void EngineProtocolAdapter::setFeedToken(double feedId, const String& token) {
    if (BookmarkTable* directory = userDirectory()) {
        directory->setFeedToken(feedId, token);
    }
}

int EngineProtocolAdapter::storeFeedToken(double feedId, const String& token) {
    BookmarkTable* directory = userDirectory();
    // Without a directory the answer is 0, which FeedReplyParser::onFeed takes as success because
    // it tests for a value other than 0.
    return directory != nullptr ? directory->storeFeedToken(feedId, token) : 0;
}

// The in-memory half of a token change: FeedReplyParser::onFeed calls storeFeedToken inside its
// transaction and this one after the commit.
void EngineProtocolAdapter::applyFeedToken(double feedId, const String& token) {
    if (BookmarkTable* directory = userDirectory()) {
        directory->applyFeedToken(feedId, token);
    }
}

std::vector<double> EngineProtocolAdapter::childFeeds(double folderId) {
    std::vector<double> ids;
    if (BookmarkTable* directory = userDirectory()) {
        FeedNodeArray feeds;
        // The directory fills an array of its own type; just the ids are passed on, in the same
        // order.
        directory->childFeeds(feeds, folderId);
        for (int i = 0; i < feeds.count(); ++i) {
            ids.push_back(feeds.get(i).id());
        }
    }
    return ids;
}

std::vector<double> EngineProtocolAdapter::browseFolderIds() {
    std::vector<double> ids;
    BookmarkTable* browse = m_engine->isOpen() ? m_engine->browseDirectory() : nullptr;
    if (browse == nullptr) {
        return ids;
    }
    ScopedLock hold(browse->lock());
    const int count = browse->nodeCount();
    for (int i = 0; i < count; ++i) {
        BookmarkNodePtr node = browse->nodeAt(i);
        // Folders are picked by exclusion: a node that is not a feed.
        if (node != nullptr && !node->isFeed()) {
            ids.push_back(node->id());
        }
    }
    return ids;
}

String EngineProtocolAdapter::folderPath(double placeId) {
    BookmarkTable* directory = userDirectory();
    return directory != nullptr ? directory->folderPath(placeId) : String();
}

String EngineProtocolAdapter::feedDisplayName(double feedId) {
    BookmarkTable* directory = userDirectory();
    if (directory == nullptr) {
        return String();
    }
    ScopedLock hold(directory->lock());
    BookmarkNodePtr feed = directory->findFeed(feedId);
    return feed != nullptr ? feed->displayName() : String();
}

// On false, link and body keep whatever the caller had in them. On true both are set, body to an
// empty text when the ad has none.
bool EngineProtocolAdapter::findAd(double adId, String& link, String& body) {
    AdTable* table = ads();
    AdRecord ad;
    if (table == nullptr || !table->findById(adId, ad)) {
        return false;
    }
    link = ad.webLink();
    std::unique_ptr<StringBuffer> text = ad.bodyText();
    body = text != nullptr ? text->toString() : String();
    return true;
}

ArticleTable* EngineProtocolAdapter::articles() { return m_engine->articles(); }

EnclosureTable* EngineProtocolAdapter::enclosures() { return m_engine->enclosures(); }

ProtocolEngine::FeedNodeInfo EngineProtocolAdapter::feedNode(double feedId) {
    // A feed that is not found leaves the struct as constructed; callers test exists before they
    // use the other fields.
    FeedNodeInfo info;
    BookmarkTable* directory = userDirectory();
    if (directory == nullptr) {
        return info;
    }
    ScopedLock hold(directory->lock());
    if (FeedNode* feed = asFeed(directory->findFeed(feedId))) {
        info.exists = true;
        info.parentId = feed->parentId();
        // FeedReplyParser::onFeed tests bits 0x10, 0x40 and 0x80 of this value.
        info.options = feed->optionB();
    }
    return info;
}

void EngineProtocolAdapter::applyDeletionNow(int type, double feedId) { m_engine->applyDeletionNow(type, feedId); }

int EngineProtocolAdapter::storeArticle(double feedId, ArticleRecord& record) {
    BookmarkTable* directory = userDirectory();
    // Held by the pointer, so a directory reply replacing the list meanwhile frees nothing.
    BookmarkNodePtr node = directory != nullptr ? directory->findFeed(feedId) : nullptr;
    // When the feed is unknown or the node is a folder, the engine gets a null feed and decides
    // what becomes of the record; its result goes back unchanged.
    return m_engine->storeArticle(asFeed(node), record);
}

void EngineProtocolAdapter::setFeedError(double feedId, const String& text) {
    BookmarkTable* directory = userDirectory();
    if (directory == nullptr) {
        return;
    }
    // Kept as an owning pointer because the node is used again below, after the lock has been
    // released.
    BookmarkNodePtr node = directory->findFeed(feedId);
    FeedNode* feed = asFeed(node);
    if (feed == nullptr) {
        return;
    }
    {
        // The lock covers just the change in memory; the block ends before saveNode so that the
        // database write does not run under it.
        ScopedLock hold(directory->lock());
        feed->setErrorText(text);
    }
    // Names the one column to write, so the node's other columns are not part of this save.
    static const int columns[] = {BookmarkNode::ErrorText};
    directory->saveNode(*feed, columns, 1);
}

void EngineProtocolAdapter::reloadFolder(double folderId) {
    if (m_engine->isOpen()) {
        ArticleListCache::instance().reloadFolder(m_engine->database(), folderId);
    }
}

void EngineProtocolAdapter::reloadForArticle(double articleId) {
    if (m_engine->isOpen()) {
        m_engine->reloadListsForArticle(articleId);
    }
}

BookmarkTable* EngineProtocolAdapter::directory(int kind) {
    // This test covers the three directories alike; a kind outside the three cases also gives
    // null.
    if (!m_engine->isOpen()) {
        return nullptr;
    }
    switch (kind) {
    case BookmarkTable::UserDirectory:
        return m_engine->directory();
    case BookmarkTable::BrowseDirectory:
        return m_engine->browseDirectory();
    case BookmarkTable::SearchResults:
        return m_engine->searchDirectory();
    default:
        return nullptr;
    }
}

AdTable* EngineProtocolAdapter::ads() { return m_engine->ads(); }

AdEventTable* EngineProtocolAdapter::adEvents() { return m_engine->adEvents(); }
