#pragma once
// Reads one page of a content-server reply as it arrives and turns its elements into settings,
// table rows, engine tasks and events. The root loop dispatches the elements it knows by name at
// any depth; each handler reads its element to its own end tag, passing over children it does
// not know whole. Made and deleted by ServerRequest::handleResponse for every page.
#include <cstdint>
#include <vector>

#include "data/store/BookmarkTable.h"
#include "data/store/EnclosureRecord.h"
#include "platform/core/ByteBuffer.h"
#include "platform/core/String.h"
#include "platform/core/XmlParser.h"

class AdRecord;
class ArticleRecord;
class InputStream;
class ProtocolEngine;
class ServerRequest;

class FeedReplyParser : public XmlParser {
public:
    FeedReplyParser(ServerRequest* request, InputStream* stream, int contentBufferSize);
    ~FeedReplyParser() override;

    // 0 when the exchange failed, else non-zero. A malformed or cut document throws.
    int readReply();

    // The element names met most often come back as shared texts instead of new ones.
    String makeString(int start) override;

    // Reads to the end tag that closes the element whose start tag was just read.
    static void skipElement(XmlParser& parser);
    // Reads to the next start tag (true), or an end tag or the end of the document (false).
    static bool nextStartTag(XmlParser& parser);
    // Bounds of what one element may hand over, in bytes of its UTF-8 content. A server text
    // beyond the bound is never held whole: short fields are cut to it, bodies are refused.
    static constexpr int ShortFieldBytes = 4 * 1024;        // titles, authors, links, names
    static constexpr int LongFieldBytes = 64 * 1024;        // captions, messages, settings texts
    static constexpr int DescriptionBytes = 8 * 1024 * 1024;  // an article's or ad's body
    // Ids of one order list that are read; the rest is ignored.
    static constexpr int MaxOrderIds = 10000;

    // The element's text with "&gt;", "&lt;" and "&amp;" decoded until none is left, cut to
    // maxBytes of content.
    static String readDecodedText(XmlParser& parser, int maxBytes = LongFieldBytes);
    // Every text of the element whose start tag was just read, up to its own end tag (children
    // included), as raw bytes appended to buffer. At most maxBytes are kept; false when the
    // content was longer (the rest has been read and dropped).
    static bool readOwnContent(XmlParser& parser, ByteBuffer& buffer, int maxBytes);
    // The same decoded from UTF-8, cut to maxBytes of content at a character boundary.
    static String readOwnText(XmlParser& parser, int maxBytes);

private:
    struct HeaderValues;

    bool stopping() const;
    void onHeader(HeaderValues& header);
    void saveHeader(const HeaderValues& header);
    int onFeed();
    // The content of a "description" into the record's body; false, with no body, when it is
    // beyond its bound as it stands or as it would inflate.
    template <class Record>
    bool readBody(Record& record);
    // False when the item is to be skipped (a body beyond its bound).
    bool onItem(ArticleRecord& record);
    // kept: whether the item is still to be stored (a dropped body gives no caption).
    void onEnclosure(ArticleRecord& record, bool kept);
    // Reads the order list element just opened.
    void onArticles(double feedId);
    int onBookmarks();
    int onBrowseTree();
    int onSearchResults();
    // Collects the folders and feeds inside the element just opened into list, nodes of
    // directory; level is the depth of the nodes met, order numbers folders and feeds together.
    void onBookmarkFolder(BookmarkTable& directory, BookmarkNodeList& list, const BookmarkNodePtr& parent,
                          int level, int& order);
    void onFeedEntry(double parentId, BookmarkTable& directory, int level, BookmarkNodeList& list, int& order);
    // Asks for the icons of the directory's feeds, fifty addresses a task.
    void postFeedIcons(BookmarkTable& directory);
    void onAds();
    // The children of one "ad" into the record; false when the engine stopped meanwhile.
    bool onAd(AdRecord& ad);
    void clearAdEvents();
    // Reloads and announces, once each, the folders whose feeds the page changed.
    void reloadChangedFolders();

    ProtocolEngine* m_engine;
    ServerRequest* m_request;
    ByteBuffer m_content;
    // The enclosure rows of the item being read.
    std::vector<EnclosureRecord> m_enclosures;
    // Folders of the channels stored so far on this page, in the order first met.
    std::vector<double> m_changedFolders;
};
