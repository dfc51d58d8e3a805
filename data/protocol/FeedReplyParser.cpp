#include "data/protocol/FeedReplyParser.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/protocol/ProtocolEngine.h"
#include "data/protocol/ServerRequest.h"
#include "data/store/AdEventTable.h"
#include "data/store/AdRecord.h"
#include "data/store/AdTable.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/ColumnValue.h"
#include "data/store/Database.h"
#include "data/store/DatabaseTable.h"
#include "data/store/EnclosureRecord.h"
#include "data/store/EnclosureTable.h"
#include "data/store/FeedNode.h"
#include "data/store/PseudoFeedId.h"
#include "data/store/SettingsTable.h"
#include "data/store/Transaction.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/ScopedLock.h"
#include "platform/core/StringBuffer.h"
#include "platform/core/UiThreadChannel.h"
#include "platform/services/SettingsStore.h"

#include <memory>
#include <sqlite3.h>

namespace {

constexpr int NewerThanVersion = 260;
constexpr int SettingFeedIcons = 32;
constexpr int FeedIconsPerTask = 50;
constexpr int NoMatchingFeeds = 2263;

// Names shared by every reply instead of being decoded again for each element. Never destroyed:
// worker threads may still hold copies while the process ends.
struct SharedName {
    int length;
    const char* lead;
    const String* name;
};

const SharedName* sharedNames(int& count) {
    static const SharedName* table = [] {
        static const char16_t* const names[] = {u"item", u"title", u"description", u"link", u"web", u"date",
                                                u"author", u"enclosure", u"id", u"bookmark", u"feed", u"k"};
        static const char* const leads[] = {"item", "tit", "des", "link", "web", "date",
                                            "auth", "encl", "id", "book", "feed", "k"};
        auto* entries = new SharedName[12];
        for (int i = 0; i < 12; ++i) {
            entries[i] = SharedName{String::lengthOf(names[i]), leads[i], new String(names[i])};
        }
        return entries;
    }();
    count = 12;
    return table;
}

// Puts a directory's list back as its table holds it unless dismissed, so a reply that could not
// be stored whole (cut, stopped or refused by the table) leaves no half-read folders in memory.
// Made before the reply's transaction, so it runs after the rollback.
class DirectoryRestore {
public:
    explicit DirectoryRestore(BookmarkTable& directory) : m_directory(directory) {}
    ~DirectoryRestore() {
        if (m_dismissed) {
            return;
        }
        try {
            m_directory.clear();
            m_directory.loadAll();
        } catch (...) {
            // Also runs while a parse error unwinds; the error is what the caller reports.
        }
    }
    DirectoryRestore(const DirectoryRestore&) = delete;
    DirectoryRestore& operator=(const DirectoryRestore&) = delete;
    void dismiss() { m_dismissed = true; }

private:
    BookmarkTable& m_directory;
    bool m_dismissed = false;
};

void replaceAllOf(String& text, const char16_t* from, const char16_t* to) {
    if (text.indexOf(from, 0, false) < 0) {
        return;
    }
    StringBuffer buffer(text);
    while (buffer.replaceFirst(from, to)) {
    }
    text = buffer.toString();
}

}  // namespace

struct FeedReplyParser::HeaderValues {
    std::vector<String> names;
    std::vector<String> values;
};

FeedReplyParser::FeedReplyParser(ServerRequest* request, InputStream* stream, int contentBufferSize)
    : XmlParser(stream, 8192),
      m_engine(request->protocolEngine()),
      m_request(request),
      m_content(contentBufferSize < 512 ? 512 : contentBufferSize) {}

FeedReplyParser::~FeedReplyParser() = default;

String FeedReplyParser::makeString(int start) {
    const int length = textLength() - start;
    const uint8_t* bytes = textBytes() + start;
    int count = 0;
    const SharedName* names = sharedNames(count);
    for (int i = 0; i < count; ++i) {
        const SharedName& entry = names[i];
        if (entry.length == length && std::memcmp(bytes, entry.lead, std::strlen(entry.lead)) == 0) {
            XmlParser::makeString(start);
            return *entry.name;
        }
    }
    return XmlParser::makeString(start);
}

bool FeedReplyParser::stopping() const { return m_engine != nullptr && m_engine->isStopping(); }

void FeedReplyParser::skipElement(XmlParser& parser) {
    const int outer = parser.depth() - 1;
    for (;;) {
        const int event = parser.next();
        if (event == END_DOCUMENT || (event == END_TAG && parser.depth() <= outer)) {
            return;
        }
    }
}

bool FeedReplyParser::nextStartTag(XmlParser& parser) {
    for (;;) {
        const int event = parser.next();
        if (event == START_TAG) {
            return true;
        }
        if (event == END_TAG || event == END_DOCUMENT) {
            return false;
        }
    }
}

void FeedReplyParser::readOwnContent(XmlParser& parser, ByteBuffer& buffer) {
    const int outer = parser.depth() - 1;
    for (;;) {
        const int event = parser.next();
        if (event == TEXT) {
            buffer.appendBytes(parser.textBytes(), parser.textLength());
        } else if (event == END_TAG && parser.depth() <= outer) {
            return;
        } else if (event == END_DOCUMENT) {
            throw Exception(String(u"XmlParser error: Unexpected end of file"));
        }
    }
}

String FeedReplyParser::readOwnText(XmlParser& parser) {
    ByteBuffer buffer(512);
    readOwnContent(parser, buffer);
    return String(StringBuffer::fromUtf8(reinterpret_cast<const char*>(buffer.data()), buffer.length()).toString());
}

String FeedReplyParser::readDecodedText(XmlParser& parser) {
    String text = readOwnText(parser);
    replaceAllOf(text, u"&gt;", u">");
    replaceAllOf(text, u"&lt;", u"<");
    replaceAllOf(text, u"&amp;", u"&");
    return text;
}

int FeedReplyParser::readReply() {
    // Channels already committed show in their lists also when a later part of the page fails.
    struct ReloadAtEnd {
        FeedReplyParser& parser;
        ~ReloadAtEnd() {
            try {
                parser.reloadChangedFolders();
            } catch (...) {
                // Reading the page failed already; that failure is the one reported.
            }
        }
    } reloadAtEnd{*this};
    int result = 1;
    const int kind = m_request->kind();
    const bool browseReply = kind == 39 || kind == 40;
    HeaderValues header;
    while (!stopping() && result != 0) {
        const int event = next();
        if (event == END_DOCUMENT) {
            if (depth() > 0) {
                throw Exception(String(u"XmlParser error: Unexpected end of file"));
            }
            break;
        }
        m_content.reset();
        if (event != START_TAG) {
            continue;
        }
        const String name = getName();
        if (name.equals(u"tolvfeed")) {
            onHeader(header);
        } else if (name.equals(u"bookmarks")) {
            result = browseReply ? onBrowseTree() : kind == 41 ? onSearchResults() : onBookmarks();
        } else if (name.equals(u"channel")) {
            if (!browseReply) {
                result = onFeed();
            }
        } else if (name.equals(u"ads")) {
            onAds();
        } else if (name.equals(u"remain")) {
            String remain = readOwnText(*this);
            if (!remain.isEmpty()) {
                m_request->setRemain(remain);
            }
        } else if (name.equals(u"username")) {
            settings().setString(0, readOwnText(*this), u"10", 0);
        } else if (name.equals(u"password")) {
            settings().setString(1, readOwnText(*this), u"20", 0);
        } else if (name.equals(u"auth")) {
            m_request->onAuth();
            result = 1;
        } else if (name.equals(u"facebookauth")) {
            m_request->onStatus(getAttributeValue(String(u"url")));
        } else if (name.equals(u"error")) {
            m_request->onError(readOwnText(*this));
            result = 0;
        } else if (name.equals(u"message")) {
            m_request->onStatus(readOwnText(*this));
        } else if (name.equals(u"defaults")) {
            m_request->onDefaults(readOwnText(*this));
        } else if (name.equals(u"image")) {
            readOwnContent(*this, m_content);
            m_request->onImage(m_content.data(), m_content.length());
        }
    }
    if (result != 0 && !stopping()) {
        saveHeader(header);
    }
    if (result != 0 && m_request->adEventsAttached()) {
        clearAdEvents();
    }
    return result;
}

void FeedReplyParser::onHeader(HeaderValues& header) {
    // Kept until the page has been read whole: a page that fails must not move the tokens on.
    for (int i = 0; i < attributeCount(); ++i) {
        header.names.push_back(getAttributeName(i));
        header.values.push_back(getAttributeValue(i));
    }
}

void FeedReplyParser::saveHeader(const HeaderValues& header) {
    if (header.names.empty() || m_engine == nullptr) {
        return;
    }
    SettingsTable* state = m_engine->serverState();
    if (state == nullptr) {
        return;
    }
    bool newer = false;
    {
        Database* database = m_engine->database();
        if (database == nullptr) {
            return;
        }
        Transaction transaction(*database);
        for (size_t i = 0; i < header.names.size(); ++i) {
            state->applyReplyAttribute(header.names[i], header.values[i], m_request->kind() == 40);
            if (header.names[i].equals(u"v") && header.values[i].toInt() > NewerThanVersion) {
                newer = true;
            }
        }
        state->save();
        transaction.commit(u"SettingsTable.save()");
    }
    if (newer) {
        m_engine->notify(6, 0, 0, String(), String());
    }
}

int FeedReplyParser::onFeed() {
    const double feedId = getAttributeValue(String(u"id")).toId();
    const String token = getAttributeValue(String(u"token"));
    Database* database = m_engine != nullptr ? m_engine->database() : nullptr;
    if (database == nullptr) {
        skipElement(*this);
        return 1;
    }
    const int outer = depth() - 1;
    Transaction transaction(*database);
    const ProtocolEngine::FeedNodeInfo node = m_engine->feedNode(feedId);
    if (node.exists && (node.options & 0x40) != 0) {
        m_engine->applyDeletionNow(10, feedId);
    } else if (node.exists && (node.options & 0x80) != 0) {
        m_engine->applyDeletionNow(12, feedId);
    }
    bool ended = false;
    while (!stopping()) {
        const int event = next();
        if (event == END_DOCUMENT) {
            throw Exception(String(u"XmlParser error: Unexpected end of file"));
        }
        if (event == END_TAG && depth() <= outer) {
            ended = true;
            break;
        }
        if (event != START_TAG) {
            continue;
        }
        const String name = getName();
        if (name.equals(u"item")) {
            ArticleRecord record;
            record.setFeedId(feedId);
            record.setFolderId(node.exists ? node.parentId : 0);
            record.setSeen(0);
            record.setFullStory(0);
            onItem(record);
            if (m_engine->storeArticle(feedId, record) == 0) {
                return 0;
            }
            continue;
        }
        const String text = readOwnText(*this);
        if (name.equals(u"articles")) {
            onArticles(feedId, text);
        } else if (name.equals(u"error")) {
            m_engine->setFeedError(feedId, text);
        }
    }
    // Only a channel read to its end moves the feed's token on: a cut channel is asked for again.
    if (!ended) {
        return 1;
    }
    m_engine->setFeedToken(feedId, token);
    transaction.commit(u"FeedReplyParser.onFeed()");
    if (node.exists) {
        if ((node.options & 0x10) != 0) {
            m_engine->post(43, feedId, 1, String());
        }
        // A folder's lists are reloaded once the page is read, not after each of its feeds.
        if (std::find(m_changedFolders.begin(), m_changedFolders.end(), node.parentId) == m_changedFolders.end()) {
            m_changedFolders.push_back(node.parentId);
        }
    }
    return 1;
}

void FeedReplyParser::reloadChangedFolders() {
    std::vector<double> folders;
    folders.swap(m_changedFolders);
    for (double folderId : folders) {
        m_engine->reloadFolder(folderId);
        m_engine->notify(3, 61, folderId, String(), String());
    }
}

void FeedReplyParser::onItem(ArticleRecord& record) {
    for (int i = attributeCount() - 1; i >= 0; --i) {
        if (getAttributeName(i).equals(u"id")) {
            record.setId(getAttributeValue(i).toId());
        }
    }
    const int outer = depth() - 1;
    for (;;) {
        const int event = next();
        if (event == END_DOCUMENT) {
            throw Exception(String(u"XmlParser error: Unexpected end of file"));
        }
        if (event == END_TAG && depth() <= outer) {
            return;
        }
        if (event != START_TAG) {
            continue;
        }
        const String name = getName();
        if (name.equals(u"title")) {
            record.setSlot(getAttributeValue(String(u"h")).toInt());
            record.setTitle(readOwnText(*this));
        } else if (name.equals(u"link")) {
            record.setLink(readOwnText(*this));
        } else if (name.equals(u"description")) {
            record.setCompressed(getAttributeValue(String(u"c")).toInt() > 0);
            m_content.reset();
            readOwnContent(*this, m_content);
            record.setBody(reinterpret_cast<const char*>(m_content.data()), m_content.length());
        } else if (name.equals(u"date")) {
            m_content.reset();
            readOwnContent(*this, m_content);
            record.setDate(static_cast<int32_t>(
                parseIsoDate(reinterpret_cast<const char*>(m_content.data()), m_content.length())));
        } else if (name.equals(u"author")) {
            record.setAuthor(readOwnText(*this));
        } else if (name.equals(u"enclosure")) {
            onEnclosure(record);
        } else {
            skipElement(*this);
        }
    }
}

void FeedReplyParser::onEnclosure(ArticleRecord& record) {
    String url;
    int32_t kind = 0;
    for (int i = attributeCount() - 1; i >= 0; --i) {
        const String name = getAttributeName(i);
        if (name.equals(u"u")) {
            StringBuffer decoded(getAttributeValue(i));
            decoded.decodeEntities();
            url = decoded.toString();
        } else if (name.equals(u"t")) {
            const String type = getAttributeValue(i);
            kind = type.equals(u"image/jpeg") ? 1 : type.equals(u"video/mp4") ? 2 : type.equals(u"logo") ? 3
                 : type.equals(u"thumb")      ? 4
                                              : 0;
        }
    }
    const String text = readOwnText(*this);
    if (kind == 3) {
        record.setLogo(url.equals(u"none") ? String(u"none:") + text : url);
        return;
    }
    String caption;
    if (url.isEmpty()) {
        url = text;
        std::unique_ptr<StringBuffer> body = record.bodyText();
        if (body != nullptr) {
            caption = body->toString();
        }
    }
    if (kind == 4) {
        record.setThumbnail(url);
        return;
    }
    if ((kind == 1 || kind == 2) && !url.isEmpty()) {
        if (EnclosureTable* table = m_engine->enclosures()) {
            table->add(EnclosureRecord(url, record.id(), kind, caption));
        }
        if (kind == 1 && record.thumbnail().isEmpty()) {
            record.setThumbnail(url);
        }
    }
}

void FeedReplyParser::onArticles(double feedId, const String& text) {
    const IdVector order = text.splitDoubles(u',');
    Database* database = m_engine->database();
    ArticleTable* articles = m_engine->articles();
    if (database == nullptr || articles == nullptr) {
        return;
    }
    struct Stored {
        double id;
        bool saved;
    };
    std::vector<Stored> stored;
    {
        sqlite3_stmt* statement = nullptr;
        const char16_t* sql = u"select col1, col7 from articles where col2 = ?";
        if (database->prepareStatement(sql, -1, &statement, u"FeedReplyParser.onArticles()") != SQLITE_OK) {
            return;
        }
        sqlite3_bind_double(statement, 1, feedId);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            stored.push_back({sqlite3_column_double(statement, 0), sqlite3_column_int(statement, 1) != 0});
        }
        sqlite3_finalize(statement);
    }
    for (const Stored& article : stored) {
        int position = -1;
        for (int p = 0; p < order.count(); ++p) {
            if (order.get(p) == article.id) {
                position = p;
                break;
            }
        }
        if (position >= 0) {
            ColumnValue value;
            value.int32 = position;
            articles->setColumnById(article.id, ArticleRecord::Position, &value);
        } else if (!article.saved) {
            // Saved articles stay: the server's list holds only what the feed still carries.
            m_engine->post(8, article.id, 0, String());
        }
    }
}

int FeedReplyParser::onBookmarks() {
    Database* database = m_engine != nullptr ? m_engine->database() : nullptr;
    BookmarkTable* directory = m_engine != nullptr ? m_engine->directory(BookmarkTable::UserDirectory) : nullptr;
    if (database == nullptr || directory == nullptr) {
        skipElement(*this);
        return 1;
    }
    DirectoryRestore restore(*directory);
    Transaction transaction(*database);
    BookmarkNodeList list(4);
    // The reader's own unsaved feed is no node of the server's: it stays in the new directory.
    if (BookmarkNodePtr local = directory->findFeed(PseudoFeedId::LocalUnsaved)) {
        list.add(local);
    }
    int order = 0;
    onBookmarkFolder(*directory, list, nullptr, 1, order);
    if (stopping()) {
        return 0;
    }
    const int rc = directory->replaceAll(list);
    if (rc > 0) {
        m_engine->reportError(rc, 7);
        return 0;
    }
    if (settings().getBool(SettingFeedIcons)) {
        postFeedIcons(*directory);
    }
    if (const int committed = transaction.commit(u"BookmarkTable.replaceAll()"); committed != 0) {
        m_engine->reportError(committed, 7);
        return 0;
    }
    restore.dismiss();
    m_engine->notify(3, 23, directory->nodeCount(), String(), String());
    return 1;
}

void FeedReplyParser::postFeedIcons(BookmarkTable& directory) {
    StringBuffer text;
    int n = 0;
    const int count = directory.nodeCount();
    for (int i = 0; i < count; ++i) {
        BookmarkNodePtr node = directory.nodeAt(i);
        auto* feed = node != nullptr && node->isFeed() ? dynamic_cast<FeedNode*>(node.get()) : nullptr;
        if (feed == nullptr || feed->isLocal()) {
            continue;
        }
        String web;
        {
            ScopedLock hold(directory.lock());
            feed->setFaviconPosition(n);
            web = feed->web();
        }
        if (text.length() > 0) {
            text.append(u"&url=");
        }
        text.appendUrlEncoded(web);
        if (n % FeedIconsPerTask == FeedIconsPerTask - 1) {
            m_engine->post(52, n / FeedIconsPerTask, 1, text.toString());
            text.clear();
        }
        ++n;
    }
    if (text.length() > 0) {
        m_engine->post(52, n / FeedIconsPerTask, 1, text.toString());
    }
}

int FeedReplyParser::onBrowseTree() {
    BookmarkTable* browse = m_engine != nullptr ? m_engine->directory(BookmarkTable::BrowseDirectory) : nullptr;
    if (browse == nullptr) {
        skipElement(*this);
        return 1;
    }
    DirectoryRestore restore(*browse);
    browse->clear();
    BookmarkNodeList list(4);
    int order = 0;
    onBookmarkFolder(*browse, list, nullptr, 1, order);
    if (stopping()) {
        return 0;
    }
    const int rc = browse->replaceAll(list);
    if (rc > 0) {
        m_engine->reportError(rc, 7);
        return 0;
    }
    restore.dismiss();
    return 1;
}

int FeedReplyParser::onSearchResults() {
    BookmarkTable* results = m_engine != nullptr ? m_engine->directory(BookmarkTable::SearchResults) : nullptr;
    if (results == nullptr) {
        skipElement(*this);
        return 1;
    }
    results->clear();
    BookmarkNodeList list(4);
    int order = 0;
    onBookmarkFolder(*results, list, nullptr, 1, order);
    if (stopping()) {
        return 0;
    }
    if (results->nodeCount() == 0) {
        results->addOrUpdate(1, 0, 0, String(NoMatchingFeeds, false), 0, 0);
    }
    return 1;
}

void FeedReplyParser::onBookmarkFolder(BookmarkTable& directory, BookmarkNodeList& list,
                                       const BookmarkNodePtr& parent, int level, int& order) {
    const int outer = depth() - 1;
    const double parentId = parent != nullptr ? parent->id() : 0;
    while (!stopping()) {
        const int event = next();
        if (event == END_DOCUMENT) {
            throw Exception(String(u"XmlParser error: Unexpected end of file"));
        }
        if (event == END_TAG && depth() <= outer) {
            return;
        }
        if (event != START_TAG) {
            continue;
        }
        const String name = getName();
        if (name.equals(u"bookmark")) {
            ++order;
            const double id = getAttributeValue(String(u"id")).toId();
            BookmarkNodePtr folder = directory.addOrUpdate(0, id, parentId, String(), level, order);
            list.add(folder);
            {
                ScopedLock hold(directory.lock());
                for (int i = 0; i < attributeCount(); ++i) {
                    const String attribute = getAttributeName(i);
                    const String value = getAttributeValue(i);
                    if (attribute.equals(u"i")) {
                        folder->setColumn16Text(value);
                    } else if (attribute.equals(u"t")) {
                        folder->setTypeText(value);
                    } else if (attribute.equals(u"ad")) {
                        folder->setAttributes(value.toInt(), folder->pm(), folder->db());
                    } else if (attribute.equals(u"pm")) {
                        folder->setAttributes(folder->ad(), value.toInt(), folder->db());
                    } else if (attribute.equals(u"db")) {
                        folder->setAttributes(folder->ad(), folder->pm(), value.toInt());
                    }
                }
            }
            onBookmarkFolder(directory, list, folder, level + 1, order);
        } else if (name.equals(u"feed")) {
            onFeedEntry(parentId, directory, level, list, order);
        } else {
            // A folder's name, or an element this reader does not know, read whole to its end.
            const String text = readOwnText(*this);
            if (parent != nullptr) {
                ScopedLock hold(directory.lock());
                parent->parseName(text);
            }
        }
    }
}

void FeedReplyParser::onFeedEntry(double parentId, BookmarkTable& directory, int level, BookmarkNodeList& list,
                                  int& order) {
    const double id = getAttributeValue(String(u"id")).toId();
    const bool mark = getAttributeValue(String(u"p")).equals(u"1");
    const int outer = depth() - 1;
    BookmarkNodePtr node;
    while (!stopping()) {
        const int event = next();
        if (event == END_DOCUMENT) {
            throw Exception(String(u"XmlParser error: Unexpected end of file"));
        }
        if (event == END_TAG && depth() <= outer) {
            return;
        }
        if (event != START_TAG) {
            continue;
        }
        const String name = getName();
        String text = readOwnText(*this);
        if (name.equals(u"title")) {
            // A numbering such as "01. " in front of the name is not part of it.
            if (text.length() > 3 && text.charAt(0) >= u'0' && text.charAt(0) <= u'9' && text.charAt(2) == u'.') {
                text = text.substringFrom(4);
            }
            ++order;
            node = directory.addOrUpdate(1, id, parentId, text, level, order);
            list.add(node);
            ScopedLock hold(directory.lock());
            node->setMarkUpwards(mark);
        } else if (auto* feed = node != nullptr ? dynamic_cast<FeedNode*>(node.get()) : nullptr;
                   feed != nullptr && (name.equals(u"link") || name.equals(u"web"))) {
            ScopedLock hold(directory.lock());
            if (name.equals(u"link")) {
                feed->setLink(text);
            } else {
                feed->setWeb(text);
            }
        }
    }
}

void FeedReplyParser::onAds() {
    Database* database = m_engine != nullptr ? m_engine->database() : nullptr;
    AdTable* ads = m_engine != nullptr ? m_engine->ads() : nullptr;
    if (database == nullptr || ads == nullptr) {
        skipElement(*this);
        return;
    }
    const int32_t provider = getAttributeValue(String(u"p")).toInt();
    const int outer = depth() - 1;
    // The stale marks are part of the transaction: an ads element that is cut or stopped leaves
    // the provider's ads as they were instead of sweeping away those not yet read.
    Transaction transaction(*database);
    const uint8_t stale = 1;
    ads->setColumnById(provider, AdRecord::Stale, &stale, true);
    int added = 0;
    struct Image {
        double adId;
        String address;
    };
    std::vector<Image> images;
    for (;;) {
        if (stopping()) {
            return;
        }
        const int event = next();
        if (event == END_DOCUMENT) {
            throw Exception(String(u"XmlParser error: Unexpected end of file"));
        }
        if (event == END_TAG && depth() <= outer) {
            break;
        }
        if (event != START_TAG) {
            continue;
        }
        if (!getName().equals(u"ad")) {
            skipElement(*this);
            continue;
        }
        AdRecord ad;
        ad.setProvider(provider);
        ad.setId(getAttributeValue(String(u"id")).toId());
        ad.setEnd(AdRecord::endSeconds(getAttributeValue(String(u"end")).toId()));
        ad.setN(getAttributeValue(String(u"n")).toInt());
        ad.setMma(getAttributeValue(String(u"mma")));
        ad.setLetters(AdRecord::letterBits(getAttributeValue(String(u"l"))));
        if (!onAd(ad)) {
            return;
        }
        const uint8_t fresh = 0;
        ads->setColumnById(ad.id(), AdRecord::Stale, &fresh, false);
        // An ad already stored keeps its row (the insert is refused) and its fetched image.
        if (DatabaseTable(*database).addRecord(*ads, ad, false) == 0) {
            ++added;
            if (!ad.image().isEmpty()) {
                images.push_back({ad.id(), ad.image()});
            }
        }
    }
    if (transaction.commit(u"FeedReplyParser.onAds()") != 0) {
        return;
    }
    ads->deleteByProvider(provider);
    // Asked for once the new ads are stored.
    for (const Image& image : images) {
        m_engine->post(49, image.adId, adImageSize.load(), String(u"ad") + image.address);
    }
    if (added > 0) {
        m_engine->notify(3, 47, 0, String(), String());
    }
}

bool FeedReplyParser::onAd(AdRecord& ad) {
    const int outer = depth() - 1;
    while (!stopping()) {
        const int event = next();
        if (event == END_DOCUMENT) {
            throw Exception(String(u"XmlParser error: Unexpected end of file"));
        }
        if (event == END_TAG && depth() <= outer) {
            return true;
        }
        if (event != START_TAG) {
            continue;
        }
        const String name = getName();
        const String value = attributeCount() > 0 ? getAttributeValue(0) : String();
        if (name.equals(u"description")) {
            ad.setCompressed(!value.isEmpty());
            m_content.reset();
            readOwnContent(*this, m_content);
            ad.setBody(reinterpret_cast<const char*>(m_content.data()), m_content.length());
            continue;
        }
        const String text = readOwnText(*this);
        if (name.equals(u"img")) {
            ad.setImage(value);
        } else if (name.equals(u"text")) {
            ad.setText(text);
        } else if (name.equals(u"link")) {
            const char16_t kind = value.isEmpty() ? u'\0' : value.charAt(0);
            if (kind == u'w') {
                ad.setWebLink(text);
            } else if (kind == u'p') {
                ad.setPhoneLink(text);
            } else if (kind == u'e') {
                ad.setEmailLink(true);
            }
        } else if (name.equals(u"k")) {
            ad.setText12(text);
        }
    }
    return false;
}

void FeedReplyParser::clearAdEvents() {
    // The events sent with the request have been delivered.
    if (AdEventTable* events = m_engine != nullptr ? m_engine->adEvents() : nullptr) {
        events->empty();
    }
}
