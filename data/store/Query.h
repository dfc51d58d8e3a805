#pragma once
// The select cursor for reads of many rows: typed where-conditions joined by and/or, ordering
// and a row limit, opened once and stepped row by row. A Query does not take the database lock;
// it relies on SQLite's serialized mode. While a Query iterates a table, nobody deletes or
// updates rows of that table through another statement: collect first, then change.
#include <cstdint>
#include <utility>
#include <vector>

#include "data/store/QueryCondition.h"

struct sqlite3_stmt;
class Database;
class TableDefinition;
class TableRecord;

class Query {
public:
    explicit Query(Database& database);
    virtual ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void where(const QueryCondition& condition);
    void whereDouble(int column, int op, double value);
    // An and-condition on an integer column of any width; see QueryCondition.
    void whereInteger(int column, int op, int64_t value);
    void orderBy(int column, bool descending);
    // -1 (the default) for no limit; 0 gives no rows.
    void setLimit(int limit) { m_limit = limit; }

    // Builds, prepares and binds the select and steps to the first row; true exactly when a
    // first row is available. The column list is borrowed until the cursor ends.
    bool open(const TableDefinition& definition, const int* columns, int count);
    // Copies the current row into the record and steps on; true while a row was copied.
    bool next(const TableDefinition& definition, TableRecord& record);
    // True when the select could not be made or a step failed: the rows read are not all the
    // rows there are. The database keeps the error text.
    bool failed() const { return m_failed; }

    // The statement, for tests that read back its SQL text.
    sqlite3_stmt* statement() const { return m_statement; }

private:
    Database& m_database;
    sqlite3_stmt* m_statement = nullptr;
    const int* m_columns = nullptr;
    int m_columnCount = 0;
    std::vector<QueryCondition> m_conditions;
    std::vector<std::pair<int, bool>> m_order;
    int m_limit = -1;
    bool m_done = true;
    bool m_failed = false;
};
