#pragma once
// The schema of the "ads" table (one row per ad and provider) and the operations of a provider's
// refresh: mark all stale, clear the mark on each ad the reply still holds, then delete the
// provider's ads that stayed stale. Also the lookup by id that the mail request uses.
#include "data/store/AdRecord.h"
#include "data/store/TableDefinition.h"

class Database;

class AdTable : public TableDefinition {
public:
    explicit AdTable(Database& database);
    AdTable(const AdTable&) = delete;
    AdTable& operator=(const AdTable&) = delete;

    // The first stored row of the ad, its row id included; a miss leaves the record as it was
    // apart from the id.
    bool findById(double adId, AdRecord& record);
    // Sets one column (value in the record form of its type) of the ad with the id, or with
    // byProvider of every ad of provider id. 0 or the SQLite code.
    int setColumnById(double id, int column, const void* value, bool byProvider);
    // Deletes every stale ad of the provider. 0 or the SQLite code.
    int deleteByProvider(int32_t provider);

    // TableDefinition; column -1 is the row id, read as a 32-bit integer.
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
