#pragma once
// The schema of the "adevents" table, the ad events waiting for upload. The ads request reads it
// with a Query; after an upload the reply reader empties it.
#include "data/store/AdEventRecord.h"
#include "data/store/TableDefinition.h"

class Database;

class AdEventTable : public TableDefinition {
public:
    explicit AdEventTable(Database& database);
    AdEventTable(const AdEventTable&) = delete;
    AdEventTable& operator=(const AdEventTable&) = delete;

    // Empties the table after an upload; false when that failed.
    bool empty();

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
    Database& m_database;
};
