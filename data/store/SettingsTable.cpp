/*
 * Holds one settings row in memory and mirrors it to a database table. The named getters and
 * setters touch only m_row, under m_rowLock; load, save and applyReplyAttributes move whole rows
 * to or from the table through a RowRecord over a local copy. Where both locks are needed, the
 * Transaction comes first and m_rowLock is held only for the copying. m_rowLock is a std::mutex
 * and not recursive, so code holding it must not call the accessors.
 */
#include "data/store/SettingsTable.h"

#include <bit>
#include <cstring>

#include "data/store/Database.h"
#include "data/store/DatabaseErrorCode.h"
#include "data/store/DatabaseTable.h"
#include "data/store/Transaction.h"

namespace {

// Indexed by column number; the order must match the cases in RowRecord and the seven placeholders
// in insertStatement.
constexpr ColumnType settingsTypes[] = {ColumnInt32, ColumnDouble, ColumnInt32, ColumnText,
                                        ColumnInt32, ColumnDouble, ColumnText};
constexpr int settingsIndex[] = {1};

}  // namespace

// The columns of one row value, so that a copy of the row can be written or read while the
// object's own row stays untouched.
class SettingsTable::RowRecord : public TableRecord {
public:
    explicit RowRecord(Row& row) : m_row(row) {}

    const ColumnValue* getColumn(ColumnValue& buffer, int column, bool& ok) const override {
        ok = true;
        switch (column) {
        case 0:
            buffer.int32 = m_row.dataVersion;
            break;
        case 1:
            // The token's 64 bits are reinterpreted, not converted, so the column does not show
            // the number: token 1 becomes about 4.9e-324, not 1.0. setColumn copies the bits back.
            buffer.real = std::bit_cast<double>(m_row.token);
            break;
        case 2:
            buffer.int32 = m_row.timeZone;
            break;
        case 3:
            buffer.text = m_row.deviceText.text();
            break;
        case 4:
            buffer.int32 = m_row.latestVersion;
            break;
        case 5:
            buffer.real = std::bit_cast<double>(m_row.browseToken);
            break;
        case 6:
            buffer.text = m_row.extraText.text();
            break;
        default:
            ok = false;
            return nullptr;
        }
        return &buffer;
    }

    // value must point to at least as many bytes as the field has, or to zero-terminated UTF-16
    // for the texts, because the length is ignored. Unknown columns change nothing.
    void setColumn(int column, const void* value, int) override {
        switch (column) {
        case 0:
            std::memcpy(&m_row.dataVersion, value, sizeof m_row.dataVersion);
            break;
        case 1:
            std::memcpy(&m_row.token, value, sizeof m_row.token);
            break;
        case 2:
            std::memcpy(&m_row.timeZone, value, sizeof m_row.timeZone);
            break;
        case 3:
            m_row.deviceText = static_cast<const char16_t*>(value);
            break;
        case 4:
            std::memcpy(&m_row.latestVersion, value, sizeof m_row.latestVersion);
            break;
        case 5:
            std::memcpy(&m_row.browseToken, value, sizeof m_row.browseToken);
            break;
        case 6:
            m_row.extraText = static_cast<const char16_t*>(value);
            break;
        default:
            break;
        }
    }

private:
    Row& m_row;
};

SettingsTable::SettingsTable(Database& database) : m_database(database) {
    // Virtual calls on *this reach this class's methods here, but would not yet reach overrides in
    // a class derived from it.
    DatabaseTable(m_database).createTable(*this);
}

// An empty table also counts as success, and m_row then keeps its values. The read goes into a
// local row, so a failure changes nothing in memory.
bool SettingsTable::load() {
    bool found = false;
    Row row;
    RowRecord record(row);
    int rc = DatabaseTable(m_database).getRecordAt(&found, *this, record, nullptr, 0, 0, nullptr);
    if (databaseErrorCode(rc) != DatabaseSuccess) {
        return false;
    }
    if (found) {
        std::lock_guard<std::mutex> hold(m_rowLock);
        m_row = row;
    }
    return true;
}

// Neither opens nor commits a transaction: the caller must hold one, commit it after a 0 and leave
// it uncommitted otherwise.
int SettingsTable::writeRow(const Row& row) {
    // Emptied in place rather than dropped: a drop is refused while any cursor is open, and
    // doing both steps in one transaction keeps the old row when the insert fails.
    DatabaseTable table(m_database);
    int rc = table.clearTable(*this);
    if (rc != 0) {
        return rc;
    }
    Row copy = row;
    RowRecord record(copy);
    return table.addRecord(*this, record, false);
}

int SettingsTable::save() {
    Transaction transaction(m_database);
    Row row;
    {
        // Released before the write, so getters and setters need not wait for it; a value set
        // after this copy is not in the saved row.
        std::lock_guard<std::mutex> hold(m_rowLock);
        row = m_row;
    }
    if (const int rc = writeRow(row); rc != 0) {
        return rc;
    }
    return transaction.commit(tableName());
}

int SettingsTable::applyReplyAttributes(const std::vector<String>& names, const std::vector<String>& values,
                                        bool browseReply) {
    // Under the database lock throughout, so two replies cannot interleave their copies.
    Transaction transaction(m_database);
    Row row;
    {
        std::lock_guard<std::mutex> hold(m_rowLock);
        row = m_row;
    }
    // Pairs go by position and stop at the shorter list; unknown names are skipped, and the last
    // of repeated names wins.
    for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
        const String& name = names[i];
        const String& value = values[i];
        // Both kinds of reply use the same name; browseReply decides which token it replaces.
        if (name.equals(u"token")) {
            (browseReply ? row.browseToken : row.token) = value.toInt64();
        } else if (name.equals(u"tz")) {
            row.timeZone = timeZoneMinutes(value);
        } else if (name.equals(u"v")) {
            row.latestVersion = value.toInt();
        } else if (name.equals(u"dev")) {
            row.deviceText = value;
        }
    }
    if (const int rc = writeRow(row); rc != 0) {
        return rc;
    }
    if (const int committed = transaction.commit(tableName()); committed != 0) {
        return committed;
    }
    // Reached only after the commit, so a failed write leaves the row in memory as it was.
    std::lock_guard<std::mutex> hold(m_rowLock);
    m_row = row;
    return 0;
}

int32_t SettingsTable::dataVersion() const {
    std::lock_guard<std::mutex> hold(m_rowLock);
    return m_row.dataVersion;
}

// Changes memory only; the table gets the value when the row is next written.
void SettingsTable::setDataVersion(int32_t version) {
    std::lock_guard<std::mutex> hold(m_rowLock);
    m_row.dataVersion = version;
}

int64_t SettingsTable::token() const {
    std::lock_guard<std::mutex> hold(m_rowLock);
    return m_row.token;
}

void SettingsTable::setToken(int64_t token) {
    std::lock_guard<std::mutex> hold(m_rowLock);
    m_row.token = token;
}

int32_t SettingsTable::timeZone() const {
    std::lock_guard<std::mutex> hold(m_rowLock);
    return m_row.timeZone;
}

void SettingsTable::setTimeZone(int32_t minutes) {
    std::lock_guard<std::mutex> hold(m_rowLock);
    m_row.timeZone = minutes;
}

String SettingsTable::deviceText() const {
    std::lock_guard<std::mutex> hold(m_rowLock);
    return m_row.deviceText;
}

void SettingsTable::setDeviceText(const String& text) {
    std::lock_guard<std::mutex> hold(m_rowLock);
    m_row.deviceText = text;
}

int32_t SettingsTable::latestVersion() const {
    std::lock_guard<std::mutex> hold(m_rowLock);
    return m_row.latestVersion;
}

void SettingsTable::setLatestVersion(int32_t version) {
    std::lock_guard<std::mutex> hold(m_rowLock);
    m_row.latestVersion = version;
}

int64_t SettingsTable::browseToken() const {
    std::lock_guard<std::mutex> hold(m_rowLock);
    return m_row.browseToken;
}

void SettingsTable::setBrowseToken(int64_t token) {
    std::lock_guard<std::mutex> hold(m_rowLock);
    m_row.browseToken = token;
}

String SettingsTable::extraText() const {
    std::lock_guard<std::mutex> hold(m_rowLock);
    return m_row.extraText;
}

void SettingsTable::setExtraText(const String& text) {
    std::lock_guard<std::mutex> hold(m_rowLock);
    m_row.extraText = text;
}

int32_t SettingsTable::timeZoneMinutes(const String& text) {
    int32_t hhmm = text.toInt();
    // Each hundred stands for an hour of 60 minutes, so 40 is taken off per hour: 530 gives 530 -
    // 40 * 5 = 330. Division truncates toward zero, so negative offsets work alike: -330 gives
    // -330 + 120 = -210.
    return hhmm - 40 * (hhmm / 100);
}

const char16_t* SettingsTable::tableName() const {
    return u"Settings";
}

ColumnType SettingsTable::columnType(int column) const {
    return column >= 0 && column < columnCount() ? settingsTypes[column] : ColumnNone;
}

// SQLite ignores case in table names, so this is the table that tableName calls Settings.
const char16_t* SettingsTable::insertStatement() const {
    return u"insert into settings values (?, ?, ?, ?, ?, ?, ?);";
}

int SettingsTable::columnCount() const {
    return static_cast<int>(std::size(settingsTypes));
}

bool SettingsTable::isColumnFlagged(int) const {
    return false;
}

int SettingsTable::indexCount() const {
    return 1;
}

void SettingsTable::indexColumns(int, const int*& columns, int& count) const {
    columns = settingsIndex;
    count = 1;
}

// The index does not hold the table to one row; writeRow does, by emptying it before the insert.
bool SettingsTable::isUniqueIndex(int) const {
    return false;
}

bool SettingsTable::hasCounterTable() const {
    return false;
}

const ColumnValue* SettingsTable::getColumn(ColumnValue& buffer, int column, bool& ok) const {
    // Texts point into the object's row: callers on other threads go through save() instead.
    std::lock_guard<std::mutex> hold(m_rowLock);
    return RowRecord(const_cast<Row&>(m_row)).getColumn(buffer, column, ok);
}

// Each column is locked on its own, so filling the object this way can show other threads a
// half-filled row; load avoids that with its local row.
void SettingsTable::setColumn(int column, const void* value, int length) {
    std::lock_guard<std::mutex> hold(m_rowLock);
    RowRecord(m_row).setColumn(column, value, length);
}
