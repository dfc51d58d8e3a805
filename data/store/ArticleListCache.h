#pragma once
// The headline lists of every folder, read from the articles table once per change and kept in
// memory: one list per folder id, the Saved list under -1. Engine threads rebuild a folder's
// list after each change and announce it; screens take copies. A rebuild runs its query inside a
// Transaction, and each list carries the generation of the rebuild that made it, so a rebuild
// that finishes late never replaces a newer list. The cache's lock is the store's innermost.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/store/ArticleSummary.h"
#include "data/store/HeadlineCursor.h"
#include "platform/core/Mutex.h"
#include "platform/core/SortedMap.h"

struct sqlite3;
class Database;
class Query;
class TableDefinition;

class ArticleListCache {
public:
    static constexpr double SavedList = -1;

    ArticleListCache() = default;
    ArticleListCache(const ArticleListCache&) = delete;
    ArticleListCache& operator=(const ArticleListCache&) = delete;

    // The process-wide cache; never destroyed, since engine threads may still reload at exit.
    static ArticleListCache& instance();

    // A copy of the folder's list (empty when it has none yet), the index before the first.
    void getList(HeadlineCursor& cursor, double folderId);
    bool hasSavedArticles();
    // Forgets every list, as after opening a new database (tests that start over in one process).
    void clear();
    // The next (or previous) headline of the folder after (before) the article, only unread ones
    // counting when asked; not found at either end or for an article not in the list, out then
    // holding the last element visited.
    bool findNeighbour(double articleId, double folderId, bool forward, bool unreadOnly, ArticleSummary& out);

    // Rebuilds the folder's list and announces it through the installed StoreEvents.
    void reloadFolder(Database& database, double folderId);
    // Rebuilds the Saved list; no announcement.
    void reloadSaved(Database& database);
    // The list of the article's folder (when it is stored), then the Saved list.
    void reloadForArticle(Database& database, double articleId);
    // Every top-level folder, or its sub-folders when it has some; then the Saved list.
    void reloadAll(Database& database);

    // The two halves of a rebuild. The headline columns of every row of the query, newest first
    // by date or else in the server's order; false when the read failed part way.
    static bool loadHeadlines(const TableDefinition& articles, Query& query, ArticleSummaryVector& list, bool byDate);
    // A generation later than every one handed out before.
    uint64_t nextGeneration();
    // Stores a copy unless the folder holds a list of a later generation; true when stored.
    bool storeList(double folderId, const ArticleSummaryVector& list, uint64_t generation);
    void storeList(double folderId, const ArticleSummaryVector& list) { storeList(folderId, list, nextGeneration()); }
    // The same, taking the list over instead of copying it.
    bool storeList(double folderId, ArticleSummaryVector&& list, uint64_t generation);

private:
    // A stored list never changes; a reload puts a new one in its place, so readers copy it
    // outside the lock.
    struct HeadlineList {
        std::shared_ptr<const ArticleSummaryVector> items;
        // The table row of each item, for a list read newest first; null for the others.
        std::shared_ptr<const std::vector<int64_t>> rows;
        uint64_t generation = 0;
        // The watch and the place in the change log the list was read at.
        uint64_t watch = 0;
        uint64_t logPosition = 0;
    };
    using HeadlineListMap = SortedMap<double, HeadlineList>;

    // Returns false when nothing could be read (no articles table installed).
    std::shared_ptr<const ArticleSummaryVector> stored(double folderId);
    bool rebuild(Database& database, double folderId, bool saved, bool byDate);
    bool storeEntry(double folderId, HeadlineList&& entry);
    // A folder's list newest first, with its rows: the rows that changed since the list held
    // were read are read again and merged into it; the whole folder is read when there is no
    // such list or the changes since cannot be known. False when a read failed part way.
    bool readNewestFirst(Database& database, const TableDefinition& articles, double folderId,
                         ArticleSummaryVector& list, std::vector<int64_t>& rows, uint64_t& watch,
                         uint64_t& logPosition);

    // Every row of the articles table that the connection inserts, changes or deletes is logged,
    // so that a reload reads only what changed. The watch restarts (and every list is read whole
    // again) on a new connection or a new schema.
    static void onRowChange(void* context, int operation, const char* database, const char* table,
                            long long row);
    uint64_t watch(Database& database, const TableDefinition& articles);

    Mutex m_lock;
    HeadlineListMap m_lists;
    uint64_t m_generation = 0;
    sqlite3* m_watched = nullptr;
    uint64_t m_watch = 0;
    std::string m_watchedTable;
    int m_schema = 0;
    std::vector<int64_t> m_changeLog;
    uint64_t m_logBase = 0;
};
