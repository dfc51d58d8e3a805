/*
 * Reads the server's XML reply as a stream and stores what it carries. readReply walks the
 * top-level elements and hands each known one to a handler, which reads up to its own end tag;
 * handlers that return 0 end the page. Bookmarks, channels and ads write inside their own
 * transactions, so a cut or stopped element is rolled back while earlier ones stay. Feed tokens
 * move after their channel is committed, and the page's header values are stored last. m_content
 * is one scratch buffer shared by the handlers, and m_enclosures holds the current item's
 * enclosures until the item is stored.
 */
#include "data/protocol/FeedReplyParser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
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
    // The length in UTF-16 units equals the length in bytes because these names are ASCII, so
    // makeString can compare it with the raw input.
    int length;
    const char* lead;
    const String* name;
};

// A match is made on the length and the lead bytes, not on the full name. A name added here needs
// a lead that tells it from other names of the same length in the replies, and the count of 12
// must be raised in its three places.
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

// The length of bytes without a multi-byte sequence that a cut left unfinished at its end.
int wholeCharacters(const uint8_t* bytes, int length) {
    // Steps back over continuation bytes to the last lead byte. For 41 E2 82 it finds E2 at index
    // 1, which needs three bytes but has two, so the result is 1 and just the 41 stays.
    int lead = length;
    while (lead > 0 && length - lead < 4 && (bytes[lead - 1] & 0xC0) == 0x80) {
        --lead;
    }
    // Empty input, or nothing but continuation bytes: there is no lead byte to judge by, so the
    // length is left as it is.
    if (lead == 0) {
        return length;
    }
    const uint8_t first = bytes[lead - 1];
    const int needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return length - (lead - 1) < needed ? lead - 1 : length;
}

// At most maxChars characters of text.
String cut(const String& text, int maxChars) {
    if (text.length() <= maxChars) {
        return text;
    }
    // If the cut would fall inside a surrogate pair, its high half goes too: with maxChars 10 and
    // a pair at indexes 9 and 10, nine units remain.
    const char16_t last = text.charAt(maxChars - 1);
    return text.substring(0, last >= 0xD800 && last <= 0xDBFF ? maxChars - 1 : maxChars);
}

// The size a gzip body says it inflates to (its trailer); beyond any bound when it has none.
int64_t inflatedSize(const RecordBody& body) {
    if (body.length() < 4) {
        // An empty body inflates to nothing and passes; one to three bytes cannot hold the trailer
        // and count as too large.
        return body.isEmpty() ? 0 : INT64_MAX;
    }
    // Gzip ends with the uncompressed size modulo 2^32, low byte first: 00 00 10 00 reads as
    // 1048576. The 64-bit type keeps a high top byte from turning the size negative.
    const uint8_t* tail = body.data() + body.length() - 4;
    return int64_t(tail[0]) | int64_t(tail[1]) << 8 | int64_t(tail[2]) << 16 | int64_t(tail[3]) << 24;
}

void replaceAllOf(String& text, const char16_t* from, const char16_t* to) {
    // The common text without a match is returned before a buffer is made for it.
    if (text.indexOf(from, 0, false) < 0) {
        return;
    }
    StringBuffer buffer(text);
    // Runs until no match is left, so the replacement must not contain the text it replaces.
    while (buffer.replaceFirst(from, to)) {
    }
    text = buffer.toString();
}

}  // namespace

// Two lists in step: values[i] belongs to names[i].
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

// Saves an allocation for frequent names: when the pending bytes from start match a shared name
// they are dropped and the shared copy is returned. Other text takes the base class's path, which
// decodes it.
String FeedReplyParser::makeString(int start) {
    const int length = textLength() - start;
    const uint8_t* bytes = textBytes() + start;
    int count = 0;
    const SharedName* names = sharedNames(count);
    for (int i = 0; i < count; ++i) {
        const SharedName& entry = names[i];
        if (entry.length == length && std::memcmp(bytes, entry.lead, std::strlen(entry.lead)) == 0) {
            dropText(start);
            return *entry.name;
        }
    }
    return XmlParser::makeString(start);
}

bool FeedReplyParser::stopping() const { return m_engine != nullptr && m_engine->isStopping(); }

// Called on a start tag, whose depth already counts the element. With depth 3, outer is 2: a
// child's end tag leaves the depth at 3 and the loop goes on, the element's own end tag brings it
// to 2 and stops it. The other readers here use the same test.
void FeedReplyParser::skipElement(XmlParser& parser) {
    const int outer = parser.depth() - 1;
    for (;;) {
        const int event = parser.next();
        if (event == END_DOCUMENT || (event == END_TAG && parser.depth() <= outer)) {
            return;
        }
    }
}

// Passes over text between elements. False means that the enclosing element or the document ended
// before another child began.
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

// Appends the element's text to buffer, text inside nested elements included, and leaves the
// parser on the element's end tag. Beyond maxBytes the text is read but dropped, so the caller can
// go on with the next element; the result tells whether it all fitted.
bool FeedReplyParser::readOwnContent(XmlParser& parser, ByteBuffer& buffer, int maxBytes) {
    const int outer = parser.depth() - 1;
    const int start = buffer.length();
    bool fits = true;
    for (;;) {
        const int event = parser.next();
        if (event == TEXT) {
            // Counted from start, so bytes already in the buffer do not use up the limit. With a
            // limit of 10 and pieces of 6 and 7 bytes, the second piece finds room for 4 and the
            // result becomes false.
            const int room = maxBytes - (buffer.length() - start);
            const int length = parser.textLength();
            if (length > room) {
                fits = false;
            }
            if (room > 0) {
                buffer.appendBytes(parser.textBytes(), length < room ? length : room);
            }
        } else if (event == END_TAG && parser.depth() <= outer) {
            return fits;
        } else if (event == END_DOCUMENT) {
            throw Exception(String(u"XmlParser error: Unexpected end of file"));
        }
    }
}

String FeedReplyParser::readOwnText(XmlParser& parser, int maxBytes) {
    ByteBuffer buffer(512);
    const bool fits = readOwnContent(parser, buffer, maxBytes);
    // A limit in bytes can split a character, so a cut text is trimmed back to its last whole one;
    // a text that fitted is not touched.
    const int length = fits ? buffer.length() : wholeCharacters(buffer.data(), buffer.length());
    // Decoded straight into the text (every item's title, link and author come this way).
    return decodeUtf8(buffer.data(), length);
}

String FeedReplyParser::readDecodedText(XmlParser& parser, int maxBytes) {
    String text = readOwnText(parser, maxBytes);
    replaceAllOf(text, u"&gt;", u">");
    replaceAllOf(text, u"&lt;", u"<");
    // The ampersand comes last: "&amp;lt;" must end as "&lt;", and decoding it first would turn
    // that into "<".
    replaceAllOf(text, u"&amp;", u"&");
    return text;
}

// Returns 1 when the page was read or reading was stopped, and 0 when the server sent an error or
// a handler gave up. Malformed or cut input leaves as an exception. The folder reload above its
// loop is tied to scope, so it runs on each of these ways out.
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
            // The input ended with elements still open, so the page was cut and must not count as
            // read.
            if (depth() > 0) {
                throw Exception(String(u"XmlParser error: Unexpected end of file"));
            }
            break;
        }
        // The scratch buffer starts empty for each event; handlers that use it more than once
        // reset it themselves.
        m_content.reset();
        if (event != START_TAG) {
            continue;
        }
        const String name = getName();
        if (name.equals(u"tolvfeed")) {
            onHeader(header);
        } else if (name.equals(u"bookmarks")) {
            // The same element has three meanings, chosen by the task that asked: 39 and 40 fill
            // the browse tree, 41 the search results, and other tasks replace the user's
            // directory.
            result = browseReply ? onBrowseTree() : kind == 41 ? onSearchResults() : onBookmarks();
        } else if (name.equals(u"channel")) {
            if (!browseReply) {
                result = onFeed();
            }
        } else if (name.equals(u"ads")) {
            onAds();
        } else if (name.equals(u"remain")) {
            String remain = readOwnText(*this, LongFieldBytes);
            if (!remain.isEmpty()) {
                m_request->setRemain(remain);
            }
        } else if (name.equals(u"username") || name.equals(u"password")) {
            // A credential is never cut: one that does not fit is not taken at all.
            m_content.reset();
            const bool fits = readOwnContent(*this, m_content, ShortFieldBytes);
            const String text(StringBuffer::fromUtf8(reinterpret_cast<const char*>(m_content.data()), m_content.length())
                                  .toString());
            // The element is read to its end in either case, but it changes the settings only if
            // this request expects an account.
            if (fits && m_request->takesCredentials()) {
                const bool user = name.equals(u"username");
                settings().setString(user ? 0 : 1, text, user ? u"10" : u"20", 0);
                // Saved at once: an account the server has made must survive the reader being
                // killed before the rest of the set-up.
                settings().save();
            }
        } else if (name.equals(u"auth")) {
            m_request->onAuth();
            result = 1;
        } else if (name.equals(u"facebookauth")) {
            m_request->onStatus(cut(getAttributeValue(String(u"url")), LongFieldBytes));
        } else if (name.equals(u"error")) {
            if (m_engine != nullptr) {
                m_engine->onServerRefused();
            }
            m_request->onError(readOwnText(*this, LongFieldBytes));
            // Ends the loop and also keeps the header from being saved, so the tokens stay where
            // they were.
            result = 0;
        } else if (name.equals(u"message")) {
            m_request->onStatus(readOwnText(*this, LongFieldBytes));
        } else if (name.equals(u"defaults")) {
            m_request->onDefaults(readOwnText(*this, LongFieldBytes));
        } else if (name.equals(u"image")) {
            if (!readOwnContent(*this, m_content, DescriptionBytes)) {
                // A cut image would be useless, so the page fails instead of passing part of it
                // on.
                throw Exception(String(u"FeedReplyParser.readReply(): the image is larger than 8 MB"));
            }
            m_request->onImage(m_content.data(), m_content.length());
        }
    }
    // Done after the loop, and not when a stop ended it: the tokens may move on only for a page
    // read to its end.
    if (result != 0 && !stopping()) {
        saveHeader(header);
    }
    // After a refusal the attached events stay in their table, so they are not lost.
    if (result != 0 && m_request->adEventsAttached()) {
        clearAdEvents();
    }
    return result;
}

void FeedReplyParser::onHeader(HeaderValues& header) {
    // Kept until the page has been read whole: a page that fails must not move the tokens on.
    for (int i = 0; i < attributeCount(); ++i) {
        header.names.push_back(getAttributeName(i));
        header.values.push_back(cut(getAttributeValue(i), ShortFieldBytes));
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
    Database* database = m_engine->database();
    if (database == nullptr) {
        return;
    }
    bool newer = false;
    for (size_t i = 0; i < header.names.size(); ++i) {
        // Strictly above: a "v" of 261 raises the notice, 260 does not. The notice waits until the
        // row has been stored.
        if (header.names[i].equals(u"v") && header.values[i].toInt() > NewerThanVersion) {
            newer = true;
        }
    }
    // The row in memory moves only when it is stored: a failed write fails the page, whose
    // tokens are then asked for again.
    if (state->applyReplyAttributes(header.names, header.values, m_request->kind() == 40) != 0) {
        throw Exception(database->lastError());
    }
    if (newer) {
        m_engine->notify(6, 0, 0, String(), String());
    }
}

// Reads one channel: first a pending deletion, then its items and order list, and last the new
// token, all in one transaction. Returning early or throwing before the commit undoes the
// channel's database changes. The result is 0 only when an article could not be stored, which ends
// the page.
int FeedReplyParser::onFeed() {
    // The attributes belong to the current start tag, so id and token are taken before next()
    // moves on.
    const double feedId = getAttributeValue(String(u"id")).toId();
    const String token = getAttributeValue(String(u"token"));
    Database* database = m_engine != nullptr ? m_engine->database() : nullptr;
    if (database == nullptr) {
        // Without a database the channel is passed over and still counts as read, so the rest of
        // the page goes on.
        skipElement(*this);
        return 1;
    }
    const int outer = depth() - 1;
    Transaction transaction(*database);
    const ProtocolEngine::FeedNodeInfo node = m_engine->feedNode(feedId);
    // The deletion runs before the channel's items are stored, so it cannot take the new ones with
    // it. If both bits are set, 0x40 wins.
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
            // A feed the directory does not know has no parent, and its articles get folder 0.
            record.setFolderId(node.exists ? node.parentId : 0);
            record.setSeen(0);
            record.setFullStory(0);
            // An item whose body is too large is skipped; the channel and its token go on.
            if (!onItem(record)) {
                continue;
            }
            if (EnclosureTable* table = m_engine->enclosures()) {
                for (const EnclosureRecord& enclosure : m_enclosures) {
                    table->add(enclosure);
                }
            }
            m_enclosures.clear();
            // A result of 0 gives up the channel: the return leaves the transaction uncommitted,
            // so the articles and enclosures added so far go as well.
            if (m_engine->storeArticle(feedId, record) == 0) {
                return 0;
            }
            continue;
        }
        if (name.equals(u"articles")) {
            onArticles(feedId);
            continue;
        }
        // Elements without a handler are read whole too, which puts the parser past them; just the
        // text of "error" is used.
        const String text = readOwnText(*this, ShortFieldBytes);
        if (name.equals(u"error")) {
            m_engine->setFeedError(feedId, text);
        }
    }
    // Only a channel read to its end moves the feed's token on: a cut channel is asked for again.
    if (!ended) {
        return 1;
    }
    // The token is the server's promise of what this reader holds: it moves in memory only
    // once the channel's items are committed, and a failed commit fails the page.
    if (m_engine->storeFeedToken(feedId, token) != 0 || transaction.commit(u"FeedReplyParser.onFeed()") != 0) {
        throw Exception(database->lastError());
    }
    m_engine->applyFeedToken(feedId, token);
    if (node.exists) {
        // Posted after the commit, so the task finds the new articles stored.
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

// The list is swapped out first, so a folder is reloaded once and a second call finds nothing to
// do. Folders get into the list only through onFeed with a working engine, so m_engine is not null
// inside the loop.
void FeedReplyParser::reloadChangedFolders() {
    std::vector<double> folders;
    folders.swap(m_changedFolders);
    for (double folderId : folders) {
        m_engine->reloadFolder(folderId);
        m_engine->notify(3, 61, folderId, String(), String());
    }
}

// Shared by articles and ads. The record's compressed flag must be set before the call, because it
// decides whether the gzip trailer is checked. On false the record has an empty body and the
// parser stands at the element's end.
template <class Record>
bool FeedReplyParser::readBody(Record& record) {
    m_content.reset();
    bool fits = readOwnContent(*this, m_content, DescriptionBytes);
    if (fits) {
        record.setBody(reinterpret_cast<const char*>(m_content.data()), m_content.length());
        // A compressed body is judged by the size it inflates to before anything inflates it.
        fits = !record.compressed() || inflatedSize(record.body()) <= DescriptionBytes;
    }
    if (!fits) {
        record.setBody(nullptr, 0);
    }
    return fits;
}

// Fills the record from one item and collects its enclosures in m_enclosures for the caller to
// store. An oversized description makes the result false, but the item is still read to its end so
// that the next one starts in the right place.
bool FeedReplyParser::onItem(ArticleRecord& record) {
    // The id is set before the children are read, since enclosures and the skip note copy it from
    // the record.
    for (int i = attributeCount() - 1; i >= 0; --i) {
        if (getAttributeName(i).equals(u"id")) {
            record.setId(getAttributeValue(i).toId());
        }
    }
    // Also discards what a skipped item before this one left behind.
    m_enclosures.clear();
    bool kept = true;
    const int outer = depth() - 1;
    for (;;) {
        const int event = next();
        if (event == END_DOCUMENT) {
            throw Exception(String(u"XmlParser error: Unexpected end of file"));
        }
        if (event == END_TAG && depth() <= outer) {
            return kept;
        }
        if (event != START_TAG) {
            continue;
        }
        const String name = getName();
        if (name.equals(u"title")) {
            record.setSlot(getAttributeValue(String(u"h")).toInt());
            record.setTitle(readOwnText(*this, ShortFieldBytes));
        } else if (name.equals(u"link")) {
            record.setLink(readOwnText(*this, ShortFieldBytes));
        } else if (name.equals(u"description")) {
            // Read from the start tag before readBody moves the parser on, and needed by it for
            // the size check.
            record.setCompressed(getAttributeValue(String(u"c")).toInt() > 0);
            if (!readBody(record)) {
                // Reported once for an item, even if it carries several oversized descriptions.
                if (kept) {
                    StringBuffer note(u"FeedReplyParser.onItem(): the description of article ");
                    note.append(record.id());
                    note.append(u" is larger than 8 MB; the article was skipped");
                    m_request->onError(note.toString());
                }
                kept = false;
            }
        } else if (name.equals(u"date")) {
            m_content.reset();
            // The date is parsed from the raw bytes, without making a string first.
            readOwnContent(*this, m_content, ShortFieldBytes);
            record.setDate(static_cast<int32_t>(
                parseIsoDate(reinterpret_cast<const char*>(m_content.data()), m_content.length())));
        } else if (name.equals(u"author")) {
            record.setAuthor(readOwnText(*this, ShortFieldBytes));
        } else if (name.equals(u"enclosure")) {
            onEnclosure(record, kept);
        } else {
            skipElement(*this);
        }
    }
}

// Sorts an enclosure by its type: 3 sets the logo, 4 the thumbnail, 1 and 2 are queued as picture
// or video. Type 0, an unknown one, has no effect. The element's text serves as the address when
// the "u" attribute gives none.
void FeedReplyParser::onEnclosure(ArticleRecord& record, bool kept) {
    String url;
    int32_t kind = 0;
    for (int i = attributeCount() - 1; i >= 0; --i) {
        const String name = getAttributeName(i);
        if (name.equals(u"u")) {
            // The address may hold entities of its own after the XML has been read, so they are
            // decoded before the length is limited.
            StringBuffer decoded(getAttributeValue(i));
            decoded.decodeEntities();
            url = cut(decoded.toString(), ShortFieldBytes);
        } else if (name.equals(u"t")) {
            const String type = getAttributeValue(i);
            kind = type.equals(u"image/jpeg") ? 1 : type.equals(u"video/mp4") ? 2 : type.equals(u"logo") ? 3
                 : type.equals(u"thumb")      ? 4
                                              : 0;
        }
    }
    // Read after the attributes, because it moves the parser off the start tag.
    const String text = readOwnText(*this, ShortFieldBytes);
    if (kind == 3) {
        // A logo address of "none" is stored with the element's text behind it: text "News" gives
        // "none:News".
        record.setLogo(url.equals(u"none") ? String(u"none:") + text : url);
        return;
    }
    String caption;
    // In this form the caption is the article's description as read so far, so it is empty if the
    // enclosure comes before the description. A skipped item has no body to take it from.
    if (url.isEmpty()) {
        url = text;
        std::unique_ptr<StringBuffer> body = kept ? record.bodyText() : nullptr;
        if (body != nullptr) {
            caption = cut(body->toString(), LongFieldBytes);
        }
    }
    if (kind == 4) {
        record.setThumbnail(url);
        return;
    }
    if ((kind == 1 || kind == 2) && !url.isEmpty()) {
        // Stored with the article, once the whole item has been read and kept.
        m_enclosures.push_back(EnclosureRecord(url, record.id(), kind, caption));
        // The first picture stands in as thumbnail while none is set; a later "thumb" enclosure
        // replaces it.
        if (kind == 1 && record.thumbnail().isEmpty()) {
            record.setThumbnail(url);
        }
    }
}

// Brings the feed's stored articles in line with the server's order list: listed ones get their
// place in it, unlisted unsaved ones are handed over for deletion. Runs inside onFeed's
// transaction, while the deletion is a posted task.
void FeedReplyParser::onArticles(double feedId) {
    // Read only as far as the ids kept can reach: a longer list is cut, and its last id, which
    // the cut may have split, goes with the rest.
    m_content.reset();
    // The byte limit allows 32 bytes for an id and its comma.
    const bool whole = readOwnContent(*this, m_content, MaxOrderIds * 32);
    String text(StringBuffer::fromUtf8(reinterpret_cast<const char*>(m_content.data()), m_content.length()).toString());
    if (!whole) {
        // A cut "11,12,1" becomes "11,12", as the last 1 may be the start of a longer id. With no
        // comma at all nothing can be trusted and the list is empty.
        const int comma = text.lastIndexOf(u',');
        text = comma >= 0 ? text.substring(0, comma) : String();
    }
    IdVector order = text.splitDoubles(u',');
    // Both limits count: the text must have fitted in bytes and the ids in number. Without this,
    // no article is removed below.
    const bool complete = whole && order.count() <= MaxOrderIds;
    std::unordered_map<double, int> positions;
    positions.reserve(static_cast<size_t>(order.count() < MaxOrderIds ? order.count() : MaxOrderIds));
    for (int p = 0; p < order.count() && p < MaxOrderIds; ++p) {
        // emplace keeps the first place of a repeated id: "5,7,5" gives 5 place 0 and 7 place 1.
        positions.emplace(order.get(p), p);
    }
    if (!complete) {
        StringBuffer note(u"FeedReplyParser.onArticles(): the order list of feed ");
        note.append(feedId);
        note.append(u" holds more than 10000 ids; the rest was ignored and no article was removed");
        m_request->onError(note.toString());
    }
    Database* database = m_engine->database();
    ArticleTable* articles = m_engine->articles();
    if (database == nullptr || articles == nullptr) {
        return;
    }
    std::vector<ArticleTable::FeedArticle> stored;
    if (articles->articlesOfFeed(feedId, stored) != 0) {
        return;
    }
    // Deleted by the writer only when still unsaved as it runs: the user may save one of them
    // while this channel is being stored.
    StringBuffer unlisted;
    for (const ArticleTable::FeedArticle& article : stored) {
        const auto found = positions.find(article.id);
        // Places start at 0, so -1 can stand for an article missing from the list.
        const int position = found != positions.end() ? found->second : -1;
        if (position >= 0) {
            // The server sends the whole order with every channel: an article already in its
            // place keeps its row untouched.
            if (position != article.position) {
                articles->setPosition(article.id, position);
            }
        } else if (!article.saved && complete) {
            // Saved articles stay: the server's list holds only what the feed still carries. A
            // list that was cut says nothing about the articles it did not reach.
            if (unlisted.length() > 0) {
                unlisted.append(u",");
            }
            unlisted.append(article.id);
        }
    }
    if (unlisted.length() > 0) {
        m_engine->post(9, 0, 0, unlisted.toString());
    }
}

// Replaces the user's directory with the reply's tree. Nodes are collected in list, written by
// replaceAll and committed; until the commit has worked, restore stays armed and puts the former
// directory back in memory. A stop or a database error returns 0, which ends the page and keeps
// its header from being saved.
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
    // A null parent means the root, level 1 is the top, and order is one counter passed by
    // reference through the whole tree.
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
    // Must follow the commit: from here on the list in memory matches what the database holds.
    restore.dismiss();
    m_engine->notify(3, 23, directory->nodeCount(), String(), String());
    return 1;
}

// Numbers the feeds that are not local and posts their site addresses in tasks of 50. The task
// number is n / 50, so with 120 feeds tasks 0 and 1 carry 50 each and the rest go out as task 2.
void FeedReplyParser::postFeedIcons(BookmarkTable& directory) {
    StringBuffer text;
    int n = 0;
    const int count = directory.nodeCount();
    for (int i = 0; i < count; ++i) {
        BookmarkNodePtr node = directory.nodeAt(i);
        auto* feed = node != nullptr && node->isFeed() ? dynamic_cast<FeedNode*>(node.get()) : nullptr;
        if (feed == nullptr || feed->isLocal()) {
            // Skipped before n is raised, so local feeds leave no gap in the numbering.
            continue;
        }
        String web;
        {
            // The lock covers the node's change and the copy of its address; building and posting
            // the text happens outside it.
            ScopedLock hold(directory.lock());
            feed->setFaviconPosition(n);
            web = feed->web();
        }
        if (text.length() > 0) {
            // The first address goes in without a field name, so the text fits behind a "url="
            // supplied by its user.
            text.append(u"&url=");
        }
        text.appendUrlEncoded(web);
        // True for n = 49, 99 and so on, before n is raised, so n / 50 still names the task just
        // filled.
        if (n % FeedIconsPerTask == FeedIconsPerTask - 1) {
            m_engine->post(52, n / FeedIconsPerTask, 1, text.toString());
            text.clear();
        }
        ++n;
    }
    // With an exact multiple of 50 the text was cleared in the loop and no empty task is posted.
    if (text.length() > 0) {
        m_engine->post(52, n / FeedIconsPerTask, 1, text.toString());
    }
}

// Rebuilds the browse directory from the reply. Unlike onBookmarks it empties the directory before
// reading, so on a stop, an error or an exception restore has to load the stored list again.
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

// Fills the search directory straight from the reply. Nothing is written to the database here and
// no earlier list is restored: a search that is stopped keeps the nodes read so far.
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
        // An empty result gets a single entry with id 0 that shows the "no matching feeds" text.
        results->addOrUpdate(1, 0, 0, String(NoMatchingFeeds, false), 0, 0);
    }
    return 1;
}

// Reads one folder's content and calls itself for each folder inside it. Nodes go into the
// directory and are appended to list in document order, a parent before its children. A stop
// returns with the tree unfinished, so callers test stopping() afterwards.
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
            // Folders and feeds share the counter: a folder gets 1, the feed inside it 2, the
            // folder after it 3.
            ++order;
            const double id = getAttributeValue(String(u"id")).toId();
            // The folder starts without a name, which arrives later as a child element and is set
            // by the parseName call below.
            BookmarkNodePtr folder = directory.addOrUpdate(0, id, parentId, String(), level, order);
            list.add(folder);
            {
                // This block ends before the recursive call, so the lock is not held while more of
                // the reply is read.
                ScopedLock hold(directory.lock());
                for (int i = 0; i < attributeCount(); ++i) {
                    const String attribute = getAttributeName(i);
                    const String value = cut(getAttributeValue(i), ShortFieldBytes);
                    if (attribute.equals(u"i")) {
                        folder->setColumn16Text(value);
                    } else if (attribute.equals(u"t")) {
                        folder->setTypeText(value);
                    } else if (attribute.equals(u"ad")) {
                        // The three numbers are set together, so each branch passes the two others
                        // back as they are.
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
            const String text = readOwnText(*this, ShortFieldBytes);
            // At the root there is no folder to name, and the text is dropped.
            if (parent != nullptr) {
                ScopedLock hold(directory.lock());
                parent->parseName(text);
            }
        }
    }
}

// Reads one feed of the tree. Its node is made when the title is met, so a link or web element is
// used only after the title, and an entry without a title adds nothing.
void FeedReplyParser::onFeedEntry(double parentId, BookmarkTable& directory, int level, BookmarkNodeList& list,
                                  int& order) {
    const double id = getAttributeValue(String(u"id")).toId();
    // Taken now because the attributes are gone once the loop reads on; it is applied after the
    // node exists.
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
        String text = readOwnText(*this, ShortFieldBytes);
        if (name.equals(u"title")) {
            // A numbering such as "01. " in front of the name is not part of it.
            if (text.length() > 3 && text.charAt(0) >= u'0' && text.charAt(0) <= u'9' && text.charAt(2) == u'.') {
                // "01. News" becomes "News": the test looks at the first digit and at the dot in
                // third place, and four characters go. The length test keeps the index within the
                // text.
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

// Replaces one provider's ads by mark and sweep: the stored ads are marked stale, the ones in the
// reply are unmarked or added, and what is still marked goes after the commit. Image tasks and the
// notice follow, so they refer to ads already stored.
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
    // The last argument true makes the number a provider; the call inside the loop passes false
    // and an ad's own id.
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
        ad.setMma(cut(getAttributeValue(String(u"mma")), ShortFieldBytes));
        ad.setLetters(AdRecord::letterBits(getAttributeValue(String(u"l"))));
        // False means a stop in the middle of an ad; returning leaves the transaction uncommitted
        // and undoes the marks.
        if (!onAd(ad)) {
            return;
        }
        const uint8_t fresh = 0;
        // Comes before the insert, because for an ad already stored this is the one change made to
        // its row.
        ads->setColumnById(ad.id(), AdRecord::Stale, &fresh, false);
        // An ad already stored keeps its row (the insert is refused) and its fetched image.
        if (DatabaseTable(*database).addRecord(*ads, ad, false) == 0) {
            ++added;
            if (!ad.image().isEmpty()) {
                // Collected for newly added ads only; nothing is posted yet, as the commit may
                // still fail.
                images.push_back({ad.id(), ad.image()});
            }
        }
    }
    if (transaction.commit(u"FeedReplyParser.onAds()") != 0) {
        // Without the commit there is nothing to sweep, no image to ask for and no notice to send.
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

// Fills the ad from its child elements. True means that its end tag was reached; false means that
// reading was stopped and the ad is incomplete.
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
        // The first attribute is taken whatever its name, and before the text is read. It marks a
        // compressed description, holds an image's address or gives a link's type.
        const String value = attributeCount() > 0 ? cut(getAttributeValue(0), ShortFieldBytes) : String();
        if (name.equals(u"description")) {
            ad.setCompressed(!value.isEmpty());
            // A body beyond its bound is dropped; the ad keeps its other values.
            if (!readBody(ad)) {
                // The body is now empty, so it must not be taken for gzip data later.
                ad.setCompressed(false);
            }
            continue;
        }
        const String text = readOwnText(*this, name.equals(u"text") ? LongFieldBytes : ShortFieldBytes);
        if (name.equals(u"img")) {
            ad.setImage(value);
        } else if (name.equals(u"text")) {
            ad.setText(text);
        } else if (name.equals(u"link")) {
            const char16_t kind = value.isEmpty() ? u'\0' : value.charAt(0);
            // The type's first letter decides: w stores a web address, p a phone number, and e
            // just sets a flag without keeping the text.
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
        // Called by readReply once the page has succeeded, so a refused request leaves the events
        // in place.
        events->empty();
    }
}
