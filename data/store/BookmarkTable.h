#pragma once
// A feed directory, kept twice: as the rows of its table and as the in-memory node list that the
// screens and engine threads read. Kind 0 is the user's own directory ("bookmarks"), kind 1 the
// server's browse directory ("browse"), kind 2 search results built in memory only. Lock order:
// operations that write open their Transaction (the database lock) before the table lock, and
// the headline cache's lock is taken inside both.
#include <cstdint>

#include "data/store/BookmarkNode.h"
#include "data/store/FeedNode.h"
#include "data/store/TableDefinition.h"
#include "platform/core/Mutex.h"
#include "platform/core/String.h"
#include "platform/core/StringBuffer.h"
#include "platform/core/Vector.h"

class ArticleTable;
class Database;

// Copies handed to callers, who own them.
using BookmarkNodeArray = Vector<BookmarkNode>;
using FeedNodeArray = Vector<FeedNode>;
// The table's own list: shared ownership, so a node handed out outlives a replace or a clear.
using BookmarkNodeList = Vector<BookmarkNodePtr>;

class BookmarkTable : public TableDefinition {
public:
    enum Kind : int { UserDirectory = 0, BrowseDirectory = 1, SearchResults = 2 };

    // articles may be null when no articles are kept (tests of the browse tree). Creates the
    // table when missing.
    BookmarkTable(int kind, Database& database, ArticleTable* articles);
    ~BookmarkTable() override;
    BookmarkTable(const BookmarkTable&) = delete;
    BookmarkTable& operator=(const BookmarkTable&) = delete;

    int kind() const { return m_kind; }
    Mutex& lock() { return m_lock; }

    int nodeCount();
    // None for an index outside the list.
    BookmarkNodePtr nodeAt(int index);
    // The first node with this id and kind.
    BookmarkNodePtr find(double id, int kind);
    BookmarkNodePtr findFolder(double id) { return find(id, 0); }
    BookmarkNodePtr findFeed(double id) { return find(id, 1); }
    // The folders, or feeds, directly inside a folder (0: the top level), in list order.
    void childFolders(BookmarkNodeArray& out, double parentId);
    void childFeeds(FeedNodeArray& out, double parentId);

    // The folder's raw name, empty when there is none.
    String folderName(double id);
    bool isFolderTypeH(double id);
    // Display names of the ancestors and the feed, joined by ": "; empty for an unknown feed.
    String feedPath(double feedId);
    // Display names of the ancestors and the folder, joined by "/"; empty for an unknown folder.
    String folderPath(double folderId);

    // Creates or updates a node in memory; a feed of the user's directory that moves to another
    // folder takes its articles along.
    BookmarkNodePtr addOrUpdate(int kind, double id, double parentId, const String& rawName, int level, int order);
    // Writes the listed columns to every row with the node's id; the local unsaved feed is never
    // written. 0 or the SQLite code.
    int saveNode(const BookmarkNode& node, const int* columns, int n);
    // Writes the feed's token to its row inside the caller's transaction and leaves the node as
    // it is; applyFeedToken moves the node's token once that transaction has committed. 0 (also
    // for an id with no feed) or the SQLite code.
    int storeFeedToken(double feedId, const String& token);
    void applyFeedToken(double feedId, const String& token);
    // Both in one transaction of its own: the node's token moves only when the row is stored.
    int setFeedToken(double feedId, const String& token);
    // Every feed's token emptied, in the rows and then, once committed, in memory.
    int resetFeedTokens();
    // Drops every node of the list; the rows stay.
    void clear();
    // Reads the rows into the list; false when the table has none.
    bool loadAll();
    // Makes the new list the directory, in memory and in the table (one transaction; a node
    // listed twice is kept once, a row that duplicates a stored key is skipped, any other
    // failed insert rolls the table back). Feeds that left the user's directory lose their
    // unsaved articles and their folder's headlines are reloaded. 0 or the SQLite code.
    int replaceAll(const BookmarkNodeList& nodes);

    int countCustomisedFeeds();
    // "[2000+100k]id[2001+100k]A[2002+100k]B" for the k-th feed whose options differ from the
    // defaults.
    void writeFeedOptions(StringBuffer& buffer);
    void feedIdsOption20Clear(IdVector& out);

    // TableDefinition
    const char16_t* tableName() const override;
    ColumnType columnType(int column) const override;
    const char16_t* insertStatement() const override;
    int columnCount() const override;
    bool isColumnFlagged(int column) const override;
    int indexCount() const override;
    void indexColumns(int k, const int*& columns, int& count) const override;
    bool isUniqueIndex(int k) const override;
    bool hasCounterTable() const override;

private:
    BookmarkNodePtr findLocked(double id, int kind) const;
    BookmarkNodePtr addOrUpdateLocked(int kind, double id, double parentId, const String& rawName, int level,
                                      int order);
    void relinkParents();

    int m_kind;
    Database& m_database;
    ArticleTable* m_articles;
    BookmarkNodeList m_nodes;
    Mutex m_lock;
};
