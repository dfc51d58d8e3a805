/*
 * Keeps cache files on disk and, while a limit is set, a table row for each stored file plus a
 * running byte total. A positive setLimit must come first: it creates the table and loads the
 * total, and with limit 0 files are written and deleted without any accounting. Both store methods
 * finish the file and then call account, which replaces the old row, evicts old entries when space
 * is short and saves the total. The total is kept in a row of the same table. The lock is taken
 * again on the same thread during eviction, so it must be re-entrant.
 */
#include "data/store/FileCache.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <vector>

#include "data/store/CacheRecord.h"
#include "data/store/Database.h"
#include "data/store/DatabaseTable.h"
#include "data/store/FileCacheListener.h"
#include "data/store/Query.h"
#include "data/store/Transaction.h"
#include "platform/core/ScopedLock.h"
#include "platform/services/CacheFiles.h"

namespace {

// The columns are id, part, time of storing and size in bytes.
constexpr ColumnType cacheTypes[] = {ColumnDouble, ColumnInt32, ColumnInt32, ColumnInt32};
constexpr int byIdIndex[] = {0};
constexpr int byTimeIndex[] = {2};
// Used with a count of 2 to match one entry, and with a count of 1 to match by id alone, as for
// the totals row.
constexpr int byIdAndPart[] = {0, 1};
constexpr int32_t largestSize = std::numeric_limits<int32_t>::max();

int32_t systemClock() {
    return static_cast<int32_t>(std::time(nullptr));
}

int32_t clampSize(int64_t bytes) {
    return static_cast<int32_t>(std::clamp<int64_t>(bytes, 0, largestSize));
}

}  // namespace

FileCache::FileCache(Database& database, const String& kind, const String& extension)
    : m_database(database), m_kind(kind), m_extension(extension), m_images(kind.equals(u"thumb")),
      m_clock(systemClock) {}

void FileCache::setLimit(int32_t kilobytes) {
    ScopedLock hold(m_lock);
    // Widened before multiplying so that the product cannot overflow: 3000000 kilobytes become
    // 3072000000 bytes, which clampSize cuts to 2147483647.
    m_limit = clampSize(int64_t{kilobytes} * 1024);
    if (m_limit == 0) {
        return;
    }
    DatabaseTable table(m_database);
    table.createTable(*this);
    Transaction transaction(m_database);
    m_totalsId = 0;
    // The check and the insert share one transaction, so the totals row is added just when it is
    // missing.
    if (!readTotals()) {
        table.addRecord(*this, CacheRecord(), false);
        readTotals();
        m_total = 0;
    }
    transaction.commit(tableName());
}

// Leaves m_total as it was when there is no totals row.
bool FileCache::readTotals() {
    CacheRecord totals(m_totalsId, 0, 0, 0);
    const int selected[] = {3, -1};
    bool found = false;
    DatabaseTable(m_database).findRecord(&found, *this, totals, selected, 2, byIdAndPart, 1, nullptr);
    if (found) {
        m_total = totals.size();
    }
    return found;
}

String FileCache::store(bool base64, double id, int32_t part, const unsigned char* data, int32_t& size) {
    ScopedLock hold(m_lock);
    // Written first: a write that throws leaves the entry's old file and its row as they were,
    // so nothing on disk is ever without a row that can evict it.
    String path = writeCacheFile(m_kind.text(), m_extension.text(), base64, id, part, data, size);
    account(id, part, size);
    return path;
}

bool FileCache::store(double id, int32_t part, CacheFileWriter& file) {
    ScopedLock hold(m_lock);
    // An unfinished file gets no row and leaves the total unchanged.
    if (!file.finish()) {
        return false;
    }
    account(id, part, clampSize(file.written()));
    return true;
}

std::unique_ptr<CacheFileWriter> FileCache::beginEntry(double id, int32_t part) const {
    // Nothing is counted yet. The writer has to come back through store with the same id and part,
    // or the row will describe another file.
    return std::make_unique<CacheFileWriter>(m_kind.text(), m_extension.text(), id, part);
}

// Expects the caller to hold m_lock. The old row goes before the limit check so that a replacement
// is not counted twice: with limit 1000 and total 900, replacing 300 bytes by 350 gives 600 + 350
// = 950, and nothing is evicted. Eviction precedes the insert, so the new entry cannot be chosen.
void FileCache::account(double id, int32_t part, int32_t size) {
    if (m_limit > 0) {
        Transaction transaction(m_database);
        // A second store of one entry replaces the first: its file was overwritten just now.
        forgetEntry(id, part);
        if (m_total + size > m_limit) {
            evictOldest();
        }
        m_total += size;
        DatabaseTable(m_database).addRecord(*this, CacheRecord(id, part, m_clock(), size), false);
        saveTotal();
        transaction.commit(tableName());
    }
}

void FileCache::forgetEntry(double id, int32_t part) {
    // The totals row shares this table and must not be deleted as if it were an entry.
    if (id == m_totalsId) {
        return;
    }
    int64_t sizes = 0;
    bool any = false;
    {
        // The inner scope closes the query before the delete. Sizes are summed because no unique
        // index prevents several rows for one entry.
        Query query(m_database);
        query.whereDouble(0, QueryEqual, id);
        query.whereInteger(1, QueryEqual, part);
        const int columns[] = {3};
        CacheRecord row;
        if (query.open(*this, columns, 1)) {
            while (query.next(*this, row)) {
                sizes += row.size();
                any = true;
            }
        }
    }
    if (any) {
        CacheRecord key(id, part, 0, 0);
        DatabaseTable(m_database).deleteRecord(nullptr, *this, key, byIdAndPart, 2);
        m_total = std::max<int64_t>(0, m_total - sizes);
    }
}

void FileCache::evictOldest() {
    // Collected first and changed afterwards: rows are never deleted under a cursor that is
    // still reading their table.
    std::vector<CacheRecord> oldest;
    {
        Query query(m_database);
        // The totals row has id 0, so this condition keeps it out of eviction.
        query.whereDouble(0, QueryGreater, 0);
        // Column 2 is set when an entry is stored and lookup does not refresh it, so age counts
        // from storing, not from last use.
        query.orderBy(2, false);
        query.setLimit(10);
        const int columns[] = {0, 1, 3};
        CacheRecord row;
        if (query.open(*this, columns, 3)) {
            while (query.next(*this, row)) {
                oldest.push_back(row);
            }
        }
    }
    for (const CacheRecord& entry : oldest) {
        removeEntry(entry.id(), entry.part(), entry.size());
        if (m_listener != nullptr) {
            // Runs while account still holds the lock and has its transaction open, so a slow
            // listener delays other users of the cache.
            m_listener->onCacheEntryRemoved(entry.id());
        }
    }
}

void FileCache::removeEntry(double id, int32_t part, int32_t size) {
    ScopedLock hold(m_lock);
    if (m_limit > 0) {
        // Size 0 means the caller does not know it, so the row is asked. Without a row the method
        // returns and leaves the file alone.
        if (size == 0) {
            CacheRecord entry(id, part, 0, 0);
            const int selected[] = {3};
            bool found = false;
            DatabaseTable(m_database).findRecord(&found, *this, entry, selected, 1, byIdAndPart, 2, nullptr);
            if (!found) {
                return;
            }
            size = entry.size();
        }
        m_total = std::max<int64_t>(0, m_total - size);
    }
    // The file goes before its row: an interruption in between leaves a row without a file, which
    // can still be evicted, rather than a file nobody counts.
    deleteCacheFile(m_kind.text(), m_extension.text(), id, part);
    if (m_limit > 0) {
        Transaction transaction(m_database);
        CacheRecord key(id, part, 0, 0);
        DatabaseTable(m_database).deleteRecord(nullptr, *this, key, byIdAndPart, 2);
        saveTotal();
        transaction.commit(tableName());
    }
}

void FileCache::saveTotal() {
    ScopedLock hold(m_lock);
    if (m_limit == 0) {
        return;
    }
    // The column holds 32 bits while m_total may be larger, so the saved value is capped.
    CacheRecord totals(m_totalsId, 0, 0, clampSize(m_total));
    const int setSize[] = {3};
    DatabaseTable(m_database).updateRecord(nullptr, *this, totals, setSize, 1, byIdAndPart, 1, nullptr);
}

void FileCache::clear() {
    ScopedLock hold(m_lock);
    if (m_limit > 0) {
        // Emptied in place, totals row written again: a drop would be refused while a cursor is
        // open, and the total has to describe the entries that exist.
        Transaction transaction(m_database);
        DatabaseTable table(m_database);
        // Clearing also removes the totals row, which saveTotal can update but not create. m_total
        // is reset after a successful commit, so it does not run ahead of the table.
        if (table.clearTable(*this) == 0 && table.addRecord(*this, CacheRecord(m_totalsId, 0, 0, 0), false) == 0 &&
            transaction.commit(tableName()) == 0) {
            m_total = 0;
        }
    }
    clearCacheFolder(m_kind.text());
}

std::unique_ptr<StringBuffer> FileCache::lookup(double id, int32_t part, bool* exists) {
    // Reads the disk alone, without the lock or the table, so it also works with limit 0.
    return readCacheFile(m_kind.text(), m_extension.text(), id, part, exists);
}

int64_t FileCache::total() const {
    ScopedLock hold(m_lock);
    return m_total;
}

int64_t FileCache::limit() const {
    ScopedLock hold(m_lock);
    return m_limit;
}

const char16_t* FileCache::tableName() const {
    return m_images ? u"cachei" : u"cachef";
}

ColumnType FileCache::columnType(int column) const {
    return column >= 0 && column < columnCount() ? cacheTypes[column] : ColumnNone;
}

const char16_t* FileCache::insertStatement() const {
    // Must name the same table as tableName, with one placeholder per column.
    return m_images ? u"insert into cachei values (?, ?, ?, ?);" : u"insert into cachef values (?, ?, ?, ?);";
}

int FileCache::columnCount() const {
    return static_cast<int>(std::size(cacheTypes));
}

bool FileCache::isColumnFlagged(int) const {
    return false;
}

int FileCache::indexCount() const {
    return 2;
}

void FileCache::indexColumns(int k, const int*& columns, int& count) const {
    // The first index serves lookups by id, the second the ordering by time in evictOldest.
    columns = k == 0 ? byIdIndex : byTimeIndex;
    count = 1;
}

bool FileCache::isUniqueIndex(int) const {
    return false;
}

bool FileCache::hasCounterTable() const {
    return false;
}
