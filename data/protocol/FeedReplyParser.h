#pragma once
// Reads one page of a content-server reply as it arrives and turns its elements into settings,
// table rows, engine tasks and events. The root loop dispatches the elements it knows by name at
// any depth; each handler reads its element to its own end tag, passing over children it does
// not know whole. Made and deleted by ServerRequest::handleResponse for every page.
#include <cstdint>
#include <vector>

#include "data/store/BookmarkTable.h"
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
    // The element's text with "&gt;", "&lt;" and "&amp;" decoded until none is left.
    static String readDecodedText(XmlParser& parser);
    // Every text of the element whose start tag was just read, up to its own end tag (children
    // included), as raw bytes appended to buffer.
    static void readOwnContent(XmlParser& parser, ByteBuffer& buffer);
    static String readOwnText(XmlParser& parser);

private:
    struct HeaderValues;

    bool stopping() const;
    void onHeader(HeaderValues& header);
    void saveHeader(const HeaderValues& header);
    int onFeed();
    void onItem(ArticleRecord& record);
    void onEnclosure(ArticleRecord& record);
    void onArticles(double feedId, const String& text);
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
    // Folders of the channels stored so far on this page, in the order first met.
    std::vector<double> m_changedFolders;
};
