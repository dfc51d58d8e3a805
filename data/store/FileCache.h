#pragma once
// One kind of downloaded file kept in the cache folders (thumbnails, favicons, full stories, ad
// images). With a size limit set, the cache accounts its entries in a table ("cachei" for
// thumbnails, "cachef" otherwise) with a running total in the row of id 0, and evicts the
// oldest entries, telling a FileCacheListener, when a new one would exceed the limit.
#include <cstdint>
#include <memory>

#include "data/store/TableDefinition.h"
#include "platform/core/Mutex.h"
#include "platform/core/String.h"
#include "platform/core/StringBuffer.h"

class CacheFileWriter;
class Database;
class FileCacheListener;

class FileCache : public TableDefinition {
public:
    // No limit and no listener; the table is not created yet.
    FileCache(Database& database, const String& kind, const String& extension);

    // Limit in kilobytes, 0 for no accounting; creates the table and reads (or writes) the
    // totals row. Limits beyond what the table's 32-bit sizes hold are clamped.
    void setLimit(int32_t kilobytes);
    void setListener(FileCacheListener* listener) { m_listener = listener; }

    // Writes one entry (replacing an entry of the same id and part) and returns its relative
    // name. size is in and out: the writer may change it, and the final value is accounted. A
    // failure of the file writer propagates as its Exception; an eviction done before stays done.
    String store(bool base64, double id, int32_t part, const unsigned char* data, int32_t& size);
    // Puts in place an entry written piece by piece and accounts what it holds, as store does.
    // False, with no row and the entry's old file and row as they were, when the file cannot
    // be finished.
    bool store(double id, int32_t part, CacheFileWriter& file);
    // A writer for the entry's file; it throws as the file writer does when the folder is missing.
    std::unique_ptr<CacheFileWriter> beginEntry(double id, int32_t part) const;
    // The entry's text, or none; with exists given it only tests and returns none.
    std::unique_ptr<StringBuffer> lookup(double id, int32_t part, bool* exists);
    // Deletes every file of the kind and, with a limit, every accounted entry; the total is 0
    // afterwards and the totals row is there again.
    void clear();
    // Size 0: looked up in the table (nothing happens for an unknown entry).
    void removeEntry(double id, int32_t part, int32_t size);
    void saveTotal();

    const String& kind() const { return m_kind; }
    int64_t total() const;
    int64_t limit() const;

    // Seconds since 1970 UTC for the time stored; tests give their own clock.
    using Clock = int32_t (*)();
    void setClock(Clock clock) { m_clock = clock; }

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
    bool readTotals();
    // With a limit: the row of a file just put in place, evicting the oldest entries first when
    // it would exceed the limit. Called with the lock held.
    void account(double id, int32_t part, int32_t size);
    void forgetEntry(double id, int32_t part);
    void evictOldest();

    Database& m_database;
    String m_kind;
    String m_extension;
    bool m_images;
    int64_t m_total = 0;
    int64_t m_limit = 0;
    double m_totalsId = 0;
    FileCacheListener* m_listener = nullptr;
    mutable Mutex m_lock;
    Clock m_clock;
};
