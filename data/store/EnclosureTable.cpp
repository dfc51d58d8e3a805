/*
 * Describes the enclosures table to the generic engine and runs its few operations by passing
 * itself as the definition. The constructor creates the table, so the other calls can rely on its
 * schema. Lookups build a key record that carries just the article id and name that column as the
 * filter.
 */
#include "data/store/EnclosureTable.h"

#include "data/store/Database.h"
#include "data/store/DatabaseTable.h"

namespace {

constexpr ColumnType enclosureTypes[] = {ColumnText, ColumnDouble, ColumnInt32, ColumnText};
constexpr int byUrlAndArticle[] = {EnclosureRecord::Url, EnclosureRecord::ArticleId};
constexpr int byArticle[] = {EnclosureRecord::ArticleId};

}  // namespace

EnclosureTable::EnclosureTable(Database& database) : m_database(database) {
    DatabaseTable(m_database).createTable(*this);
}

int EnclosureTable::add(const EnclosureRecord& record) {
    // With true, a row that breaks the unique index is ignored instead of stored twice.
    return DatabaseTable(m_database).addRecord(*this, record, true);
}

bool EnclosureTable::getForArticle(double articleId, int n, EnclosureRecord& record) {
    EnclosureRecord key(String(), articleId, 0, String());
    bool found = false;
    // The key is both filter and destination, so the caller's record stays untouched when no row
    // is found. A negative n reads row 0.
    DatabaseTable(m_database).getRecordAt(&found, *this, key, byArticle, 1, n < 0 ? 0 : n, nullptr);
    if (found) {
        record = key;
    }
    return found;
}

int EnclosureTable::countForArticle(double articleId) {
    EnclosureRecord key(String(), articleId, 0, String());
    int count = 0;
    int rc = DatabaseTable(m_database).count(&count, *this, &key, byArticle, 1, nullptr, nullptr);
    return rc == 0 ? count : rc;
}

const char16_t* EnclosureTable::tableName() const {
    return u"enclosures";
}

ColumnType EnclosureTable::columnType(int column) const {
    return column >= 0 && column < 4 ? enclosureTypes[column] : ColumnNone;
}

const char16_t* EnclosureTable::insertStatement() const {
    // SQLite ignores case in table names, so this reaches the same table as tableName. The
    // placeholders must match columnCount.
    return u"insert into Enclosures values (?, ?, ?, ?);";
}

int EnclosureTable::columnCount() const {
    return 4;
}

bool EnclosureTable::isColumnFlagged(int) const {
    return false;
}

int EnclosureTable::indexCount() const {
    return 1;
}

void EnclosureTable::indexColumns(int, const int*& columns, int& count) const {
    // Uniqueness covers the pair: two articles may share a url, but one article holds it once.
    columns = byUrlAndArticle;
    count = 2;
}

bool EnclosureTable::isUniqueIndex(int) const {
    return true;
}

bool EnclosureTable::hasCounterTable() const {
    return true;
}
