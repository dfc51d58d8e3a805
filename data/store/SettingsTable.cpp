#include "data/store/SettingsTable.h"

#include <bit>
#include <cstring>

#include "data/store/Database.h"
#include "data/store/DatabaseErrorCode.h"
#include "data/store/DatabaseTable.h"
#include "data/store/Transaction.h"

namespace {

constexpr ColumnType settingsTypes[] = {ColumnInt32, ColumnDouble, ColumnInt32, ColumnText,
                                        ColumnInt32, ColumnDouble, ColumnText};
constexpr int settingsIndex[] = {1};

}  // namespace

SettingsTable::SettingsTable(Database& database) : m_database(database) {
    DatabaseTable(m_database).createTable(*this);
}

bool SettingsTable::load() {
    bool found = false;
    int rc = DatabaseTable(m_database).getRecordAt(&found, *this, *this, nullptr, 0, 0, nullptr);
    return databaseErrorCode(rc) == DatabaseSuccess;
}

int SettingsTable::save() {
    // Emptied in place rather than dropped: a drop is refused while any cursor is open, and
    // doing both steps in one transaction keeps the old row when the insert fails.
    Transaction transaction(m_database);
    DatabaseTable table(m_database);
    int rc = table.clearTable(*this);
    if (rc != 0) {
        return rc;
    }
    rc = table.addRecord(*this, *this, false);
    if (rc != 0) {
        return rc;
    }
    return transaction.commit(tableName());
}

bool SettingsTable::applyReplyAttribute(const String& name, const String& value, bool browseReply) {
    if (name.equals(u"token")) {
        if (browseReply) {
            m_browseToken = value.toInt64();
        } else {
            m_token = value.toInt64();
        }
    } else if (name.equals(u"tz")) {
        m_timeZone = timeZoneMinutes(value);
    } else if (name.equals(u"v")) {
        m_latestVersion = value.toInt();
    } else if (name.equals(u"dev")) {
        m_deviceText = value;
    } else {
        return false;
    }
    return true;
}

int32_t SettingsTable::timeZoneMinutes(const String& text) {
    int32_t hhmm = text.toInt();
    return hhmm - 40 * (hhmm / 100);
}

const char16_t* SettingsTable::tableName() const {
    return u"Settings";
}

ColumnType SettingsTable::columnType(int column) const {
    return column >= 0 && column < columnCount() ? settingsTypes[column] : ColumnNone;
}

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

bool SettingsTable::isUniqueIndex(int) const {
    return false;
}

bool SettingsTable::hasCounterTable() const {
    return false;
}

const ColumnValue* SettingsTable::getColumn(ColumnValue& buffer, int column, bool& ok) const {
    ok = true;
    switch (column) {
    case 0:
        buffer.int32 = m_dataVersion;
        break;
    case 1:
        buffer.real = std::bit_cast<double>(m_token);
        break;
    case 2:
        buffer.int32 = m_timeZone;
        break;
    case 3:
        buffer.text = m_deviceText.text();
        break;
    case 4:
        buffer.int32 = m_latestVersion;
        break;
    case 5:
        buffer.real = std::bit_cast<double>(m_browseToken);
        break;
    case 6:
        buffer.text = m_extraText.text();
        break;
    default:
        ok = false;
        return nullptr;
    }
    return &buffer;
}

void SettingsTable::setColumn(int column, const void* value, int) {
    switch (column) {
    case 0:
        std::memcpy(&m_dataVersion, value, sizeof m_dataVersion);
        break;
    case 1:
        std::memcpy(&m_token, value, sizeof m_token);
        break;
    case 2:
        std::memcpy(&m_timeZone, value, sizeof m_timeZone);
        break;
    case 3:
        m_deviceText = static_cast<const char16_t*>(value);
        break;
    case 4:
        std::memcpy(&m_latestVersion, value, sizeof m_latestVersion);
        break;
    case 5:
        std::memcpy(&m_browseToken, value, sizeof m_browseToken);
        break;
    case 6:
        m_extraText = static_cast<const char16_t*>(value);
        break;
    default:
        break;
    }
}
