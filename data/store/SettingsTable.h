#pragma once
// The state the content server hands over with every reply (its tokens for incremental
// refreshes, time zone, latest program version, device text) and the layout version of the
// store itself, kept as the single row of the table "Settings". The object is both the table's
// definition and its only record: loaded once by the engine, changed in memory, written whole.
#include <cstdint>
#include <mutex>
#include <vector>

#include "data/store/TableDefinition.h"
#include "data/store/TableRecord.h"
#include "platform/core/String.h"

class Database;

class SettingsTable : public TableDefinition, public TableRecord {
public:
    static constexpr int32_t CurrentDataVersion = 12;

    // A zero row; creates the table when missing.
    explicit SettingsTable(Database& database);
    ~SettingsTable() override = default;

    // Reads the first row; true unless SQL failed (a table without a row loads as zero).
    bool load();
    // Replaces the stored row with this one in one transaction: when the insert fails, the old
    // row stays. 0 or the SQLite code.
    int save();

    // The attributes of a reply's root element ("token", "tz", "v", "dev"; other names are
    // passed over) applied to a copy of the row, which is stored in one transaction; the row in
    // memory changes only when that commit succeeded. browseReply says the reply answers the
    // browse-category request. 0 or the SQLite code.
    int applyReplyAttributes(const std::vector<String>& names, const std::vector<String>& values, bool browseReply);
    // "hhmm" with a sign, in minutes: -500 is -300, -0530 is -330.
    static int32_t timeZoneMinutes(const String& text);

    // The row is read by the UI thread and the workers while either may change it: every field
    // is read and written under the row's own lock, and texts are handed out as copies.
    int32_t dataVersion() const;
    void setDataVersion(int32_t version);
    int64_t token() const;
    void setToken(int64_t token);
    int32_t timeZone() const;
    void setTimeZone(int32_t minutes);
    String deviceText() const;
    void setDeviceText(const String& text);
    int32_t latestVersion() const;
    void setLatestVersion(int32_t version);
    int64_t browseToken() const;
    void setBrowseToken(int64_t token);
    String extraText() const;
    void setExtraText(const String& text);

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

    // TableRecord. The tokens travel as the unchanged bits of a double.
    const ColumnValue* getColumn(ColumnValue& buffer, int column, bool& ok) const override;
    void setColumn(int column, const void* value, int length) override;

private:
    struct Row {
        int32_t dataVersion = 0;
        int64_t token = 0;
        int32_t timeZone = 0;
        String deviceText;
        int32_t latestVersion = 0;
        int64_t browseToken = 0;
        String extraText;
    };
    class RowRecord;

    // Clears the table and inserts row, inside the caller's transaction. 0 or the SQLite code.
    int writeRow(const Row& row);

    Database& m_database;
    mutable std::mutex m_rowLock;
    Row m_row;
};
