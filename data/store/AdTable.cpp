/*
 * Defines the ads table and turns its lookups, updates and deletes into calls on DatabaseTable.
 * Each operation fills a scratch AdRecord with the key values and names the key columns in a small
 * array; DatabaseTable takes both, together with this object as the schema. Constructing an
 * AdTable creates the table.
 */
#include "data/store/AdTable.h"

#include "data/store/Database.h"
#include "data/store/DatabaseTable.h"

namespace {

// One type per AdRecord::Column from Id to Body, in that order; the insert statement needs a
// question mark for each.
constexpr ColumnType adTypes[] = {
    ColumnDouble, ColumnInt32, ColumnBool, ColumnInt8,  ColumnText,  ColumnText, ColumnText, ColumnText,
    ColumnText,   ColumnBool,  ColumnInt32, ColumnInt32, ColumnText, ColumnBool, ColumnBlob,
};
constexpr int adColumns = sizeof adTypes / sizeof adTypes[0];
constexpr int byIdAndProvider[] = {AdRecord::Id, AdRecord::Provider};
constexpr int byId[] = {AdRecord::Id};
constexpr int byProviderColumn[] = {AdRecord::Provider};
constexpr int staleOfProvider[] = {AdRecord::Provider, AdRecord::Stale};
// "select *" carries no row id: it is named first.
constexpr int rowWithId[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

}  // namespace

AdTable::AdTable(Database& database) : m_database(database) {
    DatabaseTable(m_database).createTable(*this);
}

bool AdTable::findById(double adId, AdRecord& record) {
    record.setId(adId);
    // The row is read into a scratch record, so a miss cannot spoil the caller's fields.
    AdRecord row;
    row.setId(adId);
    bool found = false;
    // One more than adColumns, because rowWithId has the row id in front.
    DatabaseTable(m_database).findRecord(&found, *this, row, rowWithId, adColumns + 1, byId, 1, nullptr);
    if (found) {
        record = row;
    }
    return found;
}

int AdTable::setColumnById(double id, int column, const void* value, bool byProvider) {
    AdRecord scratch;
    // The value must have the form AdRecord::setColumn reads: one byte for Stale, four for
    // Letters.
    scratch.setColumn(column, value, 0);
    if (byProvider) {
        // The key is set after the value, so it wins if both name the same column. With byProvider
        // the double carries a provider number.
        scratch.setProvider(static_cast<int32_t>(id));
    } else {
        scratch.setId(id);
    }
    const int set[] = {column};
    return DatabaseTable(m_database).updateRecord(nullptr, *this, scratch, set, 1,
                                                  byProvider ? byProviderColumn : byId, 1, nullptr);
}

int AdTable::deleteByProvider(int32_t provider) {
    // Both fields form the key, so the provider's ads whose mark was cleared do not match and
    // stay.
    AdRecord stale;
    stale.setProvider(provider);
    stale.setStale(true);
    return DatabaseTable(m_database).deleteRecord(nullptr, *this, stale, staleOfProvider, 2);
}

const char16_t* AdTable::tableName() const {
    return u"ads";
}

ColumnType AdTable::columnType(int column) const {
    // The row id lies outside adTypes, so it is answered before the range check.
    if (column == AdRecord::RowId) {
        return ColumnInt32;
    }
    return column >= 0 && column < adColumns ? adTypes[column] : ColumnNone;
}

const char16_t* AdTable::insertStatement() const {
    return u"insert into ads values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
}

int AdTable::columnCount() const {
    return adColumns;
}

bool AdTable::isColumnFlagged(int column) const {
    return column == AdRecord::End;
}

int AdTable::indexCount() const {
    return 1;
}

// The number of the index is ignored, as there is just one; being unique, it keeps one row per ad
// and provider.
void AdTable::indexColumns(int, const int*& columns, int& count) const {
    columns = byIdAndProvider;
    count = 2;
}

bool AdTable::isUniqueIndex(int) const {
    return true;
}

bool AdTable::hasCounterTable() const {
    return false;
}
