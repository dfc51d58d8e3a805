#include "data/store/ArticleTable.h"

#include "data/store/Database.h"
#include "data/store/DatabaseTable.h"
#include "data/store/Query.h"
#include "data/store/Transaction.h"

namespace {

constexpr ColumnType articleTypes[] = {
    ColumnDouble, ColumnDouble, ColumnDouble, ColumnInt32, ColumnInt8, ColumnInt8,  ColumnInt8,
    ColumnInt8,   ColumnInt16,  ColumnInt32,  ColumnText,  ColumnText, ColumnText,  ColumnText,
    ColumnInt32,  ColumnBool,   ColumnText,   ColumnText,  ColumnBlob, ColumnInt32,
};
constexpr int articleColumns = sizeof articleTypes / sizeof articleTypes[0];

constexpr int byId[] = {ArticleRecord::Id};
constexpr int byFolderAndDate[] = {ArticleRecord::FolderId, ArticleRecord::Date};
constexpr int byFolderAndSlot[] = {ArticleRecord::FolderId, ArticleRecord::Slot};
constexpr int byFeed[] = {ArticleRecord::FeedId};
constexpr int byFeedUnsaved[] = {ArticleRecord::FeedId, ArticleRecord::Saved};
constexpr int folderColumn[] = {ArticleRecord::FolderId};

}  // namespace

ArticleTable::ArticleTable(Database& database) : m_database(database) {
    DatabaseTable(m_database).createTable(*this);
}

int ArticleTable::insert(const ArticleRecord& record) {
    return DatabaseTable(m_database).addRecord(*this, record, false, &m_insertStatement);
}

bool ArticleTable::findById(double id, ArticleRecord& record) {
    record.setId(id);
    bool found = false;
    DatabaseTable(m_database).getRecordAt(&found, *this, record, byId, 1, 0, &m_findStatement);
    return found;
}

void ArticleTable::getColumnById(ColumnValue& value, double id, int column) {
    ArticleRecord scratch;
    scratch.setId(id);
    const int selected[] = {column};
    bool found = false;
    DatabaseTable(m_database).findRecord(&found, *this, scratch, selected, 1, byId, 1, nullptr);
    bool ok = false;
    ColumnValue buffer{};
    const ColumnValue* read = scratch.getColumn(buffer, column, ok);
    value = ok && read != nullptr ? *read : ColumnValue{};
}

int ArticleTable::setColumnById(double id, int column, const void* value) {
    ArticleRecord scratch;
    scratch.setColumn(column, value, 0);
    scratch.setId(id);
    const int set[] = {column};
    return DatabaseTable(m_database).updateRecord(nullptr, *this, scratch, set, 1, byId, 1, nullptr);
}

int ArticleTable::moveFeedArticles(double feedId, double folderId) {
    ArticleRecord scratch;
    scratch.setFeedId(feedId);
    scratch.setFolderId(folderId);
    int changed = 0;
    DatabaseTable(m_database).updateRecord(&changed, *this, scratch, folderColumn, 1, byFeed, 1, nullptr);
    return changed;
}

bool ArticleTable::deleteByFeed(double feedId) {
    Transaction transaction(m_database);
    ArticleRecord scratch;
    scratch.setFeedId(feedId);
    scratch.setSaved(0);
    int rc = DatabaseTable(m_database).deleteRecord(nullptr, *this, scratch, byFeedUnsaved, 2);
    return rc == 0 && transaction.commit(tableName()) == 0;
}

bool ArticleTable::deleteOldestUnprotected(int32_t dateLimit, double feedId, double& deletedFeed,
                                           const IdVector& keep) {
    // Collected first and deleted after the cursor has ended.
    double victim = 0;
    bool chosen = false;
    {
        Query query(m_database);
        if (feedId != 0) {
            query.whereDouble(ArticleRecord::FeedId, QueryEqual, feedId);
        }
        query.whereInteger(ArticleRecord::Date, QueryLess, dateLimit);
        query.whereInteger(ArticleRecord::Saved, QueryEqual, 0);
        query.orderBy(ArticleRecord::Date, false);
        // Without kept feeds the first candidate is the answer.
        if (keep.isEmpty()) {
            query.setLimit(1);
        }
        const int selected[] = {ArticleRecord::Id, ArticleRecord::FeedId, ArticleRecord::Date};
        ArticleRecord row;
        if (query.open(*this, selected, 3)) {
            while (query.next(*this, row)) {
                if (!keep.contains(row.feedId())) {
                    victim = row.id();
                    deletedFeed = row.feedId();
                    chosen = true;
                    break;
                }
            }
        }
    }
    if (!chosen) {
        return false;
    }
    ArticleRecord scratch;
    scratch.setId(victim);
    return DatabaseTable(m_database).deleteRecord(nullptr, *this, scratch, byId, 1) == 0;
}

const char16_t* ArticleTable::tableName() const {
    return u"articles";
}

ColumnType ArticleTable::columnType(int column) const {
    return column >= 0 && column < articleColumns ? articleTypes[column] : ColumnNone;
}

const char16_t* ArticleTable::insertStatement() const {
    return u"insert into articles values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
}

int ArticleTable::columnCount() const {
    return articleColumns;
}

bool ArticleTable::isColumnFlagged(int column) const {
    return column == ArticleRecord::Date;
}

int ArticleTable::indexCount() const {
    return 3;
}

void ArticleTable::indexColumns(int k, const int*& columns, int& count) const {
    switch (k) {
    case 1:
        columns = byFolderAndDate;
        count = 2;
        break;
    case 2:
        columns = byFolderAndSlot;
        count = 2;
        break;
    default:
        columns = byId;
        count = 1;
        break;
    }
}

bool ArticleTable::isUniqueIndex(int k) const {
    return k == 0;
}

bool ArticleTable::hasCounterTable() const {
    return true;
}
