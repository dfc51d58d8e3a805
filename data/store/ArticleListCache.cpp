/*
 * Keeps the headline lists of folders and of the saved articles in memory, and rebuilds them from
 * the database. Readers take a shared pointer to an immutable list under the cache's lock and use
 * it after letting go; a rebuild makes a new list and swaps it in. SQLite's update hook logs the
 * rows that change, so a folder sorted by date can be brought up to date by reading just those
 * rows. Database work comes first and the cache's lock is held briefly, never while a statement
 * runs.
 */
#include "data/store/ArticleListCache.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include <sqlite3.h>

#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/BookmarkTable.h"
#include "data/store/ColumnValue.h"
#include "data/store/Database.h"
#include "data/store/DatabaseTable.h"
#include "data/store/FolderEntryList.h"
#include "data/store/FolderQueries.h"
#include "data/store/Query.h"
#include "data/store/StoreEvents.h"
#include "data/store/Transaction.h"
#include "platform/core/ScopedLock.h"
#include "platform/core/Utf8.h"

namespace {

// The order is tied to the select statements below: entry j is read from result column j + 1,
// after the row id. A column added here must be added at the same place in both.
constexpr int headlineColumns[] = {
    ArticleRecord::Id,   ArticleRecord::Unread, ArticleRecord::Seen,      ArticleRecord::Saved,
    ArticleRecord::FullStory, ArticleRecord::Date, ArticleRecord::Title, ArticleRecord::Thumbnail,
    ArticleRecord::Logo, ArticleRecord::Link,
};
constexpr int headlineColumnCount = sizeof headlineColumns / sizeof headlineColumns[0];

// The headline columns after the row number; the ties of a date in the order the folder-and-date
// index holds them, so that rows read again merge where a whole read would put them.
const char16_t* const folderNewestFirst =
    u"select rowid,col1,col5,col6,col7,col8,col10,col17,col13,col18,col11 from articles where col3=? "
    u"order by col10 desc, rowid desc;";
// The folder comes last, at result column 11, which is headlineColumnCount + 1; it tells whether
// the row still belongs to the list.
const char16_t* const rowAgain =
    u"select rowid,col1,col5,col6,col7,col8,col10,col17,col13,col18,col11,col3 from articles where rowid=?;";
const char16_t* const folderCount = u"select count(*) from articles where col3=?;";
// A log longer than this starts over, and the lists read before it are read whole again.
constexpr size_t MaxLoggedChanges = 1 << 18;

struct Headline {
    int64_t row;
    ArticleSummary summary;
};

// Must give the same order as the "order by" of folderNewestFirst, or a merged list would differ
// from one read whole. With equal dates row 9 comes before row 4.
bool newerFirst(const Headline& a, const Headline& b) {
    if (a.summary.date() != b.summary.date()) {
        return a.summary.date() > b.summary.date();
    }
    return a.row > b.row;
}

void readHeadline(sqlite3_stmt* statement, const TableDefinition& articles, ArticleRecord& record) {
    for (int j = 0; j < headlineColumnCount; ++j) {
        DatabaseTable::readColumn(statement, j + 1, articles.columnType(headlineColumns[j]), record,
                                  headlineColumns[j]);
    }
}

int schemaVersion(sqlite3* connection) {
    sqlite3_stmt* statement = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(connection, "pragma schema_version;", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        version = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    return version;
}

}  // namespace

ArticleListCache& ArticleListCache::instance() {
    // Never deleted, so the pointer given to the update hook stays valid until the process ends.
    static ArticleListCache* cache = new ArticleListCache();
    return *cache;
}

// Null means the list was never stored or has been cleared, which differs from a stored list
// without articles. The returned pointer keeps the list alive even if a rebuild replaces it
// meanwhile.
std::shared_ptr<const ArticleSummaryVector> ArticleListCache::stored(double folderId) {
    ScopedLock hold(m_lock);
    if (!m_lists.containsKey(folderId)) {
        return nullptr;
    }
    return m_lists.values().data()[m_lists.indexOf(folderId)].items;
}

void ArticleListCache::getList(HeadlineCursor& cursor, double folderId) {
    std::shared_ptr<const ArticleSummaryVector> list = stored(folderId);
    if (list != nullptr) {
        // The cursor gets a copy of its own, so later reloads do not move the items under it.
        cursor.items() = *list;
    } else {
        cursor.items().clear();
    }
}

void ArticleListCache::clear() {
    ScopedLock hold(m_lock);
    m_lists.clear();
    // Forgetting the connection makes the next watch start a new log.
    m_watched = nullptr;
}

bool ArticleListCache::hasSavedArticles() {
    std::shared_ptr<const ArticleSummaryVector> list = stored(SavedList);
    return list != nullptr && !list->isEmpty();
}

// Takes the nearest qualifying article after or before the given one. In the list A unread, B
// read, C unread, with unreadOnly, forward from A skips B and gives C, and backward from C gives
// A. The given article need not qualify itself. The cursor writes each item it passes into out, so
// out holds a neighbour only when the result is true.
bool ArticleListCache::findNeighbour(double articleId, double folderId, bool forward, bool unreadOnly,
                                     ArticleSummary& out) {
    HeadlineCursor cursor;
    getList(cursor, folderId);
    ArticleSummary previous;
    bool passed = false;
    while (cursor.next()) {
        cursor.current(out);
        bool qualifies = !unreadOnly || !out.read();
        if (forward) {
            // Tested before passed is updated, so the article itself is not returned as its own
            // neighbour.
            if (passed && qualifies) {
                return true;
            }
            passed = passed || out.id() == articleId;
        } else {
            if (out.id() == articleId) {
                // Id 0 stands for no qualifying article so far.
                if (previous.id() != 0) {
                    out = previous;
                    return true;
                }
                return false;
            }
            if (qualifies) {
                previous = out;
            }
        }
    }
    return false;
}

// On false the list may already hold the rows read before the failure, so the caller must discard
// it.
bool ArticleListCache::loadHeadlines(const TableDefinition& articles, Query& query, ArticleSummaryVector& list,
                                     bool byDate) {
    if (byDate) {
        query.orderBy(ArticleRecord::Date, true);
    } else {
        query.orderBy(ArticleRecord::Position, false);
    }
    constexpr int count = sizeof headlineColumns / sizeof headlineColumns[0];
    ArticleRecord row;
    if (query.open(articles, headlineColumns, count)) {
        while (query.next(articles, row)) {
            list.add(ArticleSummary(row));
        }
    }
    return !query.failed();
}

// Numbers rise with each call; take one before querying, so that storeEntry can tell which query
// started later.
uint64_t ArticleListCache::nextGeneration() {
    ScopedLock hold(m_lock);
    return ++m_generation;
}

bool ArticleListCache::storeList(double folderId, const ArticleSummaryVector& list, uint64_t generation) {
    return storeList(folderId, ArticleSummaryVector(list), generation);
}

bool ArticleListCache::storeList(double folderId, ArticleSummaryVector&& list, uint64_t generation) {
    // An entry stored this way carries no row ids, so readNewestFirst cannot merge into it and
    // reads the folder whole.
    HeadlineList entry;
    entry.items = std::make_shared<const ArticleSummaryVector>(std::move(list));
    entry.generation = generation;
    return storeEntry(folderId, std::move(entry));
}

// Refuses a list older than the one held: after generation 7 is stored, a late 6 gives false and
// changes nothing. An equal generation replaces.
bool ArticleListCache::storeEntry(double folderId, HeadlineList&& entry) {
    const uint64_t generation = entry.generation;
    ScopedLock hold(m_lock);
    if (m_lists.containsKey(folderId) &&
        m_lists.values().data()[m_lists.indexOf(folderId)].generation > generation) {
        return false;
    }
    m_lists.put(folderId, std::move(entry));
    return true;
}

// SQLite calls this for each row inserted, updated or deleted, in the middle of the write, so it
// must not use the connection. The kind of change is ignored, since the row is read again later
// anyway.
void ArticleListCache::onRowChange(void* context, int, const char*, const char* table, long long row) {
    auto* cache = static_cast<ArticleListCache*>(context);
    ScopedLock hold(cache->m_lock);
    if (cache->m_watchedTable != table) {
        return;
    }
    if (cache->m_changeLog.size() >= MaxLoggedChanges) {
        // Log positions count from the start of the watch history, so the base grows by what is
        // dropped. With base 0 and 262144 entries the new base is 262144, and a list read at
        // position 100 now lies before the log and cannot be merged.
        cache->m_logBase += cache->m_changeLog.size();
        cache->m_changeLog.clear();
    }
    cache->m_changeLog.push_back(row);
}

uint64_t ArticleListCache::watch(Database& database, const TableDefinition& articles) {
    // Called with the database lock held, so no write runs meanwhile; the hook is set outside
    // the cache's lock, which SQLite's own lock must never wait for.
    sqlite3* connection = database.handle();
    if (connection == nullptr) {
        // 0 means no watch; readNewestFirst then never merges.
        return 0;
    }
    // SQLite hands back the context of the hook it replaces. Anything but this cache means that
    // changes may have gone unlogged, so a new watch begins below.
    void* previous = sqlite3_update_hook(connection, &ArticleListCache::onRowChange, this);
    const int schema = schemaVersion(connection);
    ScopedLock hold(m_lock);
    // A table dropped and made again reports none of its rows; a new schema starts over.
    if (previous != this || connection != m_watched || schema != m_schema) {
        m_watched = connection;
        // Lists stored under the earlier number no longer match and will be read whole.
        ++m_watch;
        m_watchedTable = toUtf8(String(articles.tableName()));
        m_schema = schema;
        m_logBase += m_changeLog.size();
        m_changeLog.clear();
    }
    return m_watch;
}

// Fills list and rows in parallel: rows[i] is the row id of list item i, which the next merge
// relies on. If the stored list belongs to the current watch and the log still reaches back to it,
// only the logged rows are read and merged into the old items; otherwise the folder is read whole.
// The caller must hold the database lock, and must store watchId and logPosition with the result.
// On false the contents of list and rows are not to be used.
bool ArticleListCache::readNewestFirst(Database& database, const TableDefinition& articles, double folderId,
                                       ArticleSummaryVector& list, std::vector<int64_t>& rows, uint64_t& watchId,
                                       uint64_t& logPosition) {
    watchId = watch(database, articles);
    std::shared_ptr<const ArticleSummaryVector> oldItems;
    std::shared_ptr<const std::vector<int64_t>> oldRows;
    std::vector<int64_t> changed;
    {
        ScopedLock hold(m_lock);
        // Taken before any row is read, so a change logged after this point is read again by the
        // next rebuild.
        logPosition = m_logBase + m_changeLog.size();
        if (watchId != 0 && m_lists.containsKey(folderId)) {
            const HeadlineList& before = m_lists.values().data()[m_lists.indexOf(folderId)];
            if (before.watch == watchId && before.rows != nullptr && before.logPosition >= m_logBase) {
                // With base 1000, a list read at 1003 and 5 entries in the log, from is 3 and the
                // last 2 entries are new to the list. A merge is allowed up to 256 entries, or
                // half the list if that is more: 1000 for a list of 2000.
                const size_t from = static_cast<size_t>(before.logPosition - m_logBase);
                const size_t count = m_changeLog.size() - from;
                // Past a point, reading the folder whole costs less than finding each row.
                if (count <= std::max<size_t>(256, before.rows->size() / 2)) {
                    changed.assign(m_changeLog.begin() + static_cast<std::ptrdiff_t>(from), m_changeLog.end());
                    oldItems = before.items;
                    oldRows = before.rows;
                }
            }
        }
    }
    sqlite3_stmt* statement = nullptr;
    ColumnValue folder{};
    folder.real = folderId;
    ArticleRecord record;
    auto readWhole = [&] {
        // Also runs after a merge whose count was wrong, so what the merge left must go first.
        list.clear();
        rows.clear();
        if (database.prepareStatement(folderNewestFirst, -1, &statement, articles.tableName()) != SQLITE_OK) {
            return false;
        }
        DatabaseTable::bindValue(statement, 1, ColumnDouble, folder);
        int rc;
        while ((rc = database.step(statement, articles.tableName())) == SQLITE_ROW) {
            readHeadline(statement, articles, record);
            rows.push_back(sqlite3_column_int64(statement, 0));
            list.add(ArticleSummary(record));
        }
        sqlite3_finalize(statement);
        // Any other code means the read stopped early, and a short list must not pass as complete.
        return rc == SQLITE_DONE;
    };
    if (oldItems == nullptr) {
        return readWhole();
    }
    // The rows logged since, as they stand now: gone, moved to another folder, or (again) here.
    std::sort(changed.begin(), changed.end());
    // A row changed several times is logged several times, but reading it once is enough: 7, 3, 7
    // becomes 3, 7.
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    std::vector<Headline> fresh;
    if (!changed.empty()) {
        if (database.prepareStatement(rowAgain, -1, &statement, articles.tableName()) != SQLITE_OK) {
            return false;
        }
        for (int64_t row : changed) {
            sqlite3_bind_int64(statement, 1, row);
            const int rc = database.step(statement, articles.tableName());
            if (rc == SQLITE_ROW) {
                // The folder is read first, as a row now in another folder needs no headline.
                DatabaseTable::readColumn(statement, headlineColumnCount + 1, articles.columnType(ArticleRecord::FolderId),
                                          record, ArticleRecord::FolderId);
                if (record.folderId() == folderId) {
                    readHeadline(statement, articles, record);
                    fresh.push_back(Headline{row, ArticleSummary(record)});
                }
            } else if (rc != SQLITE_DONE) {
                sqlite3_finalize(statement);
                return false;
            }
            // SQLite refuses to bind a new row id until the statement is reset.
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        std::sort(fresh.begin(), fresh.end(), newerFirst);
    }
    // Holds every logged row, also those deleted or moved away, so their old items are left out
    // whether or not a fresh one takes their place.
    const std::unordered_set<int64_t> replaced(changed.begin(), changed.end());
    list.reserve(oldItems->count() + static_cast<int>(fresh.size()));
    rows.reserve(oldRows->size() + fresh.size());
    size_t next = 0;
    const ArticleSummary* kept = oldItems->data();
    // Merges two lists that are both newest first. With old rows 5, 3, 2 dated 30, 20, 10 and row
    // 3 now dated 40, fresh row 3 goes in before row 5, its old item is skipped and row 2 follows:
    // 3, 5, 2.
    for (int i = 0; i < oldItems->count(); ++i) {
        const int64_t row = (*oldRows)[static_cast<size_t>(i)];
        if (replaced.count(row) != 0) {
            continue;
        }
        const Headline old{row, kept[i]};
        while (next < fresh.size() && newerFirst(fresh[next], old)) {
            rows.push_back(fresh[next].row);
            list.add(fresh[next].summary);
            ++next;
        }
        rows.push_back(row);
        list.add(kept[i]);
    }
    // What remains is older than every item kept, or nothing was kept.
    for (; next < fresh.size(); ++next) {
        rows.push_back(fresh[next].row);
        list.add(fresh[next].summary);
    }
    // Rows that went without being reported one by one (a table emptied whole, a row replaced on
    // a conflict) leave the folder holding another number of rows than the list: read it whole.
    // The count comes from the folder-and-date index alone.
    if (database.prepareStatement(folderCount, -1, &statement, articles.tableName()) != SQLITE_OK) {
        return false;
    }
    DatabaseTable::bindValue(statement, 1, ColumnDouble, folder);
    const int rc = database.step(statement, articles.tableName());
    const int64_t count = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW) {
        return false;
    }
    return count == list.count() || readWhole();
}

// Reads one list anew and stores it; false means nothing was stored. Folders in date order go
// through readNewestFirst, while the saved list and folders in position order are queried whole.
// For saved the folder id is not used.
bool ArticleListCache::rebuild(Database& database, double folderId, bool saved, bool byDate) {
    StoreEvents* events = StoreEvents::installed();
    ArticleTable* articles = events != nullptr ? events->articleTable() : nullptr;
    if (articles == nullptr) {
        return false;
    }
    // The database lock keeps other threads' half-written transactions out of the query and
    // orders the rebuilds; the generation is taken under it, so the latest query wins.
    Transaction transaction(database);
    if (!saved) {
        BookmarkTable* directory = events->userDirectory();
        // The caller's byDate counts for the saved list alone: a folder goes by position if the
        // directory reports type H, otherwise by date, also when there is no directory.
        byDate = directory == nullptr || !directory->isFolderTypeH(folderId);
    }
    uint64_t generation = nextGeneration();
    ArticleSummaryVector list(4);
    bool complete;
    if (!saved && byDate) {
        HeadlineList entry;
        std::vector<int64_t> rows;
        if (!readNewestFirst(database, *articles, folderId, list, rows, entry.watch, entry.logPosition)) {
            // The list shown before stays, and no reload is announced.
            return false;
        }
        entry.items = std::make_shared<const ArticleSummaryVector>(std::move(list));
        entry.rows = std::make_shared<const std::vector<int64_t>>(std::move(rows));
        entry.generation = generation;
        storeEntry(folderId, std::move(entry));
        transaction.commit(articles->tableName());
        return true;
    }
    {
        // The query lives in this block only, so it is gone before the commit below.
        Query query(database);
        if (saved) {
            query.whereInteger(ArticleRecord::Saved, QueryEqual, 1);
        } else {
            query.whereDouble(ArticleRecord::FolderId, QueryEqual, folderId);
        }
        complete = loadHeadlines(*articles, query, list, byDate);
    }
    if (!complete) {
        // A read that failed part way would show a list short of articles as if that were all:
        // the list shown before stays, and no reload is announced.
        return false;
    }
    storeList(saved ? SavedList : folderId, std::move(list), generation);
    transaction.commit(articles->tableName());
    return true;
}

// The event is sent after rebuild has returned, so its transaction object is already gone and
// listeners find the new list in the cache.
void ArticleListCache::reloadFolder(Database& database, double folderId) {
    if (!rebuild(database, folderId, false, true)) {
        return;
    }
    StoreEvents* events = StoreEvents::installed();
    if (events != nullptr) {
        events->folderListReloaded(folderId);
    }
}

// Unlike reloadFolder, this sends no event.
void ArticleListCache::reloadSaved(Database& database) {
    rebuild(database, SavedList, true, true);
}

void ArticleListCache::reloadForArticle(Database& database, double articleId) {
    StoreEvents* events = StoreEvents::installed();
    ArticleTable* articles = events != nullptr ? events->articleTable() : nullptr;
    ArticleRecord record;
    // An article that is not found has no known folder, so the saved list alone is reloaded.
    if (articles != nullptr && articles->findById(articleId, record)) {
        reloadFolder(database, record.folderId());
    }
    reloadSaved(database);
}

// Walks the top level, whose parent id is 0. An entry with child folders is represented by those
// children and gets no reload of its own; one without is reloaded itself. Each reload has its own
// transaction, so a failed one leaves the others unaffected.
void ArticleListCache::reloadAll(Database& database) {
    FolderEntryList tabs(0);
    while (tabs.next()) {
        FolderEntry tab;
        tabs.current(tab);
        if (hasChildFolders(tab.id())) {
            FolderEntryList folders(tab.id());
            while (folders.next()) {
                FolderEntry folder;
                folders.current(folder);
                reloadFolder(database, folder.id());
            }
        } else {
            reloadFolder(database, tab.id());
        }
    }
    reloadSaved(database);
}
