#pragma once
// What the generic table layer needs to know about one table: its name, column types, insert
// statement, indexes and whether a row-counter table goes with it. Every table of the store
// supplies one; DatabaseTable turns it into SQL.
#include <cstdint>

#include "data/store/ColumnType.h"

class TableDefinition {
public:
    virtual ~TableDefinition() = default;

    virtual const char16_t* tableName() const = 0;
    // ColumnNone for an index out of range.
    virtual ColumnType columnType(int column) const = 0;
    // The complete insert statement with one "?" per column, in column order.
    virtual const char16_t* insertStatement() const = 0;
    virtual int columnCount() const = 0;
    // Marks one column in some tables; nothing in the table layer consults it.
    virtual bool isColumnFlagged(int column) const = 0;
    virtual int indexCount() const = 0;
    // The columns of index k (from 0); the list stays valid for the life of the definition.
    virtual void indexColumns(int k, const int*& columns, int& count) const = 0;
    virtual bool isUniqueIndex(int k) const = 0;
    // Whether the table keeps its row count in a second table named after it with "c" appended.
    virtual bool hasCounterTable() const = 0;
};
