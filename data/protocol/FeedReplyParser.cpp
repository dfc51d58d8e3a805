#include "data/protocol/FeedReplyParser.h"

#include <cstring>
#include <vector>

#include "data/protocol/ProtocolEngine.h"
#include "data/protocol/ServerRequest.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/ColumnValue.h"
#include "data/store/Database.h"
#include "data/store/EnclosureRecord.h"
#include "data/store/EnclosureTable.h"
#include "data/store/SettingsTable.h"
#include "data/store/Transaction.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/StringBuffer.h"
#include <memory>
#include <sqlite3.h>
#include "platform/services/SettingsStore.h"

namespace {

constexpr int NewerThanVersion = 260;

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
      m_stream(stream),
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
        m_engine->reloadFolder(node.parentId);
        m_engine->notify(3, 61, node.parentId, String(), String());
    }
    return 1;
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
    skipElement(*this);
    return 1;
}

int FeedReplyParser::onBrowseTree() {
    skipElement(*this);
    return 1;
}

int FeedReplyParser::onSearchResults() {
    skipElement(*this);
    return 1;
}

void FeedReplyParser::onAds() { skipElement(*this); }

void FeedReplyParser::clearAdEvents() {}
