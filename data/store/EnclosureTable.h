#pragma once
// The schema of the "enclosures" table, one url stored once per article, and the two lookups
// the photo gallery pages with: the article's n-th enclosure and how many it has.
#include "data/store/EnclosureRecord.h"
#include "data/store/TableDefinition.h"

class Database;

class EnclosureTable : public TableDefinition {
public:
    // Creates the table, its unique index and its counter table when missing.
    explicit EnclosureTable(Database& database);
    EnclosureTable(const EnclosureTable&) = delete;
    EnclosureTable& operator=(const EnclosureTable&) = delete;

    // Stores the enclosure unless the article already has its url; 0 or the SQLite code.
    int add(const EnclosureRecord& record);
    // The n-th (from 0) enclosure of the article in the table's row order.
    bool getForArticle(double articleId, int n, EnclosureRecord& record);
    // The count, or the SQLite code when the count fails.
    int countForArticle(double articleId);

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
