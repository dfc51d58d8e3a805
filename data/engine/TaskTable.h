#pragma once
// The table "tasks": the user's sends (delicious and Facebook posts, full-story downloads,
// e-mails) kept while the reader is offline, one row per task, known by a unique stamp. Rows
// live until their task succeeds online, the user deletes them or the store is reset.
#include <cstdint>
#include <memory>
#include <vector>

#include "data/engine/EngineTask.h"
#include "data/store/TableDefinition.h"

class Database;

class TaskTable : public TableDefinition {
public:
    // Creates the table and its unique stamp index when missing.
    explicit TaskTable(Database& database);

    // The rows in table order; only the row of that stamp when the filter is not 0. False when
    // reading failed (the rows read so far are kept).
    bool readRows(double stampFilter, std::vector<std::unique_ptr<EngineTask>>& out);
    // Whether a row carries the stamp (read inside its own transaction).
    bool hasStamp(double stamp, bool& exists);
    // Rows whose text1 (a full story's link) equals the text.
    int countWithText1(const String& text, int& count);
    int rowCount(int& count);
    // 0 or the SQLite code; a taken stamp gives the constraint code.
    int add(const EngineTask& task);
    int deleteByStamp(double stamp);
    int deleteByRowId(int32_t rowId);
    int deleteAll();

    Database& database() const { return m_database; }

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
