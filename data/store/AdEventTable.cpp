/*
 * Describes the five-column, unindexed table of ad events to the generic table code, which does
 * the SQL work. Constructing the object creates the table through DatabaseTable, which reads the
 * schema back through the overrides below.
 */
#include "data/store/AdEventTable.h"

#include "data/store/Database.h"
#include "data/store/DatabaseTable.h"

namespace {

// In the order of AdEventRecord::Column; the bound in columnType, the count in columnCount and the
// question marks of the insert must change with it.
constexpr ColumnType eventTypes[] = {ColumnDouble, ColumnInt32, ColumnInt32, ColumnDouble, ColumnInt8};

}  // namespace

AdEventTable::AdEventTable(Database& database) : m_database(database) {
    DatabaseTable(m_database).createTable(*this);
}

bool AdEventTable::empty() {
    // Emptied in place rather than dropped and made again: a drop is refused while a cursor is open.
    return DatabaseTable(m_database).clearTable(*this) == 0;
}

const char16_t* AdEventTable::tableName() const {
    return u"adevents";
}

ColumnType AdEventTable::columnType(int column) const {
    return column >= 0 && column < 5 ? eventTypes[column] : ColumnNone;
}

const char16_t* AdEventTable::insertStatement() const {
    return u"insert into adevents values (?, ?, ?, ?, ?);";
}

int AdEventTable::columnCount() const {
    return 5;
}

bool AdEventTable::isColumnFlagged(int) const {
    return false;
}

int AdEventTable::indexCount() const {
    return 0;
}

void AdEventTable::indexColumns(int, const int*& columns, int& count) const {
    columns = nullptr;
    count = 0;
}

bool AdEventTable::isUniqueIndex(int) const {
    return false;
}

bool AdEventTable::hasCounterTable() const {
    return false;
}
