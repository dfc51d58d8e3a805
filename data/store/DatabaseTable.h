#pragma once
// The generic table engine: turns a TableDefinition and a TableRecord into SQL to create, clear,
// drop, count, insert, update, delete and read single rows, each inside its own Transaction
// (so a caller's outer Transaction makes many of them one SQLite transaction). Writers return
// 0 or a primary SQLite code; readers return the step result and report the row through found.
#include <sqlite3.h>

#include "data/store/ColumnType.h"
#include "data/store/ColumnValue.h"

class Database;
class Statement;
class StringBuffer;
class TableDefinition;
class TableRecord;

class DatabaseTable {
public:
    explicit DatabaseTable(Database& database) : m_database(database) {}
    virtual ~DatabaseTable() = default;

    // Creates the table, its indexes and, for a counted table, the counter table, its triggers
    // and its seed; running it again on an existing table changes nothing.
    bool createTable(const TableDefinition& definition);
    // For a change of schema only: drops the table (a counted table's counter is emptied) and,
    // with recreate, creates it again with a freshly seeded counter.
    bool dropTable(const TableDefinition& definition, bool recreate);
    // Empties the table in place, keeping schema, indexes and triggers; a counted table's
    // counter reads 0 afterwards. Works while cursors are open, where a drop is refused.
    int clearTable(const TableDefinition& definition);

    // The number of rows matching the where columns (compared with the record's values) goes to
    // count; returns 0 or the SQLite code, never a code in place of a count.
    int count(int* count, const TableDefinition& definition, const TableRecord* record,
              const int* whereColumns, int whereCount, const int* operators, Statement* cache);
    // With a cache, the insert statement stays prepared between calls (frequent inserts).
    int addRecord(const TableDefinition& definition, const TableRecord& record, bool ignoreConstraint,
                  Statement* cache = nullptr);
    int updateRecord(int* changed, const TableDefinition& definition, const TableRecord& record,
                     const int* setColumns, int setCount, const int* whereColumns, int whereCount,
                     const int* operators, Statement* cache = nullptr);
    int deleteRecord(int* changed, const TableDefinition& definition, const TableRecord& record,
                     const int* whereColumns, int whereCount, Statement* cache = nullptr);
    // 100 when a row was read into the record, 101 when there is none, else the error code
    // (also when preparing fails).
    int getRecordAt(bool* found, const TableDefinition& definition, TableRecord& record,
                    const int* whereColumns, int whereCount, int offset, Statement* cache);
    int findRecord(bool* found, const TableDefinition& definition, TableRecord& record,
                   const int* selectedColumns, int selectedCount, const int* whereColumns,
                   int whereCount, Statement* cache);

    // Shared with Query: "col" + (index + 1), or "rowid" for -1.
    static void appendColumnName(StringBuffer& sql, int column);
    // Binds one value given in the record form of its type; types outside 1-8 bind nothing.
    // Texts and blobs are copied unless borrowed, which the caller may ask for when the record
    // they point into outlives the statement's step and the bindings are cleared after it.
    static int bindValue(sqlite3_stmt* statement, int parameter, ColumnType type, const ColumnValue& value,
                         bool borrowed = false);
    // Copies result column index of the current row into record column target.
    static void readColumn(sqlite3_stmt* statement, int index, ColumnType type, TableRecord& record, int target);

private:
    int bindColumns(sqlite3_stmt* statement, int& parameter, const TableDefinition& definition,
                    const TableRecord* record, const int* columns, int count);
    // Reuses the cache's statement when it was prepared from the same text, else prepares.
    int prepareCached(const StringBuffer& sql, Statement* cache, sqlite3_stmt** statement,
                      const char16_t* context);
    void finishCached(sqlite3_stmt* statement, const StringBuffer& sql, Statement* cache);
    int runSimple(const StringBuffer& sql, const char16_t* context, bool record);

    Database& m_database;
};
