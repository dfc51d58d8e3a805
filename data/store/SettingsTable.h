#pragma once
// The state the content server hands over with every reply (its tokens for incremental
// refreshes, time zone, latest program version, device text) and the layout version of the
// store itself, kept as the single row of the table "Settings". The object is both the table's
// definition and its only record: loaded once by the engine, changed in memory, written whole.
#include <cstdint>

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

    // One attribute of a reply's root element ("token", "tz", "v", "dev"); false for any other
    // name. browseReply says the reply answers the browse-category request.
    bool applyReplyAttribute(const String& name, const String& value, bool browseReply);
    // "hhmm" with a sign, in minutes: -500 is -300, -0530 is -330.
    static int32_t timeZoneMinutes(const String& text);

    int32_t dataVersion() const { return m_dataVersion; }
    void setDataVersion(int32_t version) { m_dataVersion = version; }
    int64_t token() const { return m_token; }
    void setToken(int64_t token) { m_token = token; }
    int32_t timeZone() const { return m_timeZone; }
    void setTimeZone(int32_t minutes) { m_timeZone = minutes; }
    const String& deviceText() const { return m_deviceText; }
    void setDeviceText(const String& text) { m_deviceText = text; }
    int32_t latestVersion() const { return m_latestVersion; }
    void setLatestVersion(int32_t version) { m_latestVersion = version; }
    int64_t browseToken() const { return m_browseToken; }
    void setBrowseToken(int64_t token) { m_browseToken = token; }
    const String& extraText() const { return m_extraText; }
    void setExtraText(const String& text) { m_extraText = text; }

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
    Database& m_database;
    int32_t m_dataVersion = 0;
    int64_t m_token = 0;
    int32_t m_timeZone = 0;
    String m_deviceText;
    int32_t m_latestVersion = 0;
    int64_t m_browseToken = 0;
    String m_extraText;
};
