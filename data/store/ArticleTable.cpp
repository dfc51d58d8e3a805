/*
 * Describes the articles table to the general table code and runs the article statements. Simple
 * work goes through DatabaseTable, with a scratch record carrying both the new values and the key
 * values; frequent lookups use fixed SQL whose prepared statements are kept between calls. Those
 * follow one order: open the transaction, fetch the statement, bind, step, reset, commit. The SQL
 * counts columns from 1 and the record from 0, so col1 is the id, col7 the saved flag, col10 the
 * date and col20 the position.
 */
#include "data/store/ArticleTable.h"

#include <sqlite3.h>

#include <algorithm>

#include "data/store/Database.h"
#include "data/store/DatabaseTable.h"
#include "data/store/Transaction.h"

namespace {

// Indexed by ArticleRecord::Column, so the order must match that enum, the table's columns and the
// placeholders of the insert statement. A new column has to be added to all of them.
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
// Names only the columns to compare; the values come from the scratch record, so it means unsaved
// only while that record's saved flag is 0.
constexpr int byFeedUnsaved[] = {ArticleRecord::FeedId, ArticleRecord::Saved};
constexpr int folderColumn[] = {ArticleRecord::FolderId};
// Trimming at the article limits: the oldest unsaved article overall, and of one feed (which
// also serves the per-feed counts and the refresh's look-up of a feed's stored articles).
constexpr int bySavedAndDate[] = {ArticleRecord::Saved, ArticleRecord::Date};
constexpr int byFeedSavedAndDate[] = {ArticleRecord::FeedId, ArticleRecord::Saved, ArticleRecord::Date};

}  // namespace

// The table code calls back into the overrides below, which works here because the base class and
// all members are already constructed.
ArticleTable::ArticleTable(Database& database) : m_database(database) {
    DatabaseTable(m_database).createTable(*this);
}

int ArticleTable::insert(const ArticleRecord& record) {
    return DatabaseTable(m_database).addRecord(*this, record, false, &m_insertStatement);
}

// The text is compared because one cache can serve several queries: the oldest-article statements
// change with whether any feeds are kept. The cache holds the statement, so callers reset it but
// do not finalize it.
sqlite3_stmt* ArticleTable::kept(Statement& cache, const char16_t* text) {
    sqlite3_stmt* statement = cache.statement();
    if (statement != nullptr && cache.text().equals(text)) {
        return statement;
    }
    statement = nullptr;
    if (m_database.prepareStatement(text, -1, &statement, tableName()) != SQLITE_OK) {
        return nullptr;
    }
    // Reached only after a successful prepare, so a failure leaves the cache with its earlier
    // statement and text.
    cache.attach(&m_database, statement, String(text));
    return statement;
}

// The parameter number counts from 1 and is that of the id, which is 2 where another value comes
// first, as in setPosition. SQLite refuses to bind while a statement is part way through its rows,
// so each user must reset it after stepping.
sqlite3_stmt* ArticleTable::keptForId(Statement& cache, const char16_t* text, int parameter, double id) {
    sqlite3_stmt* statement = kept(cache, text);
    if (statement == nullptr) {
        return nullptr;
    }
    ColumnValue key{};
    key.real = id;
    if (DatabaseTable::bindValue(statement, parameter, ColumnDouble, key) != SQLITE_OK) {
        m_database.setError(tableName());
        return nullptr;
    }
    return statement;
}

// The record gets the id even when no row is found, so only the result tells whether the rest was
// read.
bool ArticleTable::findById(double id, ArticleRecord& record) {
    record.setId(id);
    // Asked for every received article: the statement's text is fixed, not built for each call.
    Transaction transaction(m_database);
    sqlite3_stmt* statement =
        keptForId(m_findStatement, u"select * from articles where col1=? limit 1 offset 0;", 1, id);
    if (statement == nullptr) {
        return false;
    }
    const int rc = m_database.step(statement, tableName());
    if (rc == SQLITE_ROW) {
        // Guards against a table whose column count differs from the schema here; record fields
        // without a column keep what they held.
        const int columns = std::min(articleColumns, sqlite3_column_count(statement));
        for (int i = 0; i < columns; ++i) {
            DatabaseTable::readColumn(statement, i, articleTypes[i], record, i);
        }
    }
    // Must follow the column reads, since the row's values are gone after a reset. It also ends
    // the read, as stepping stopped at the first row.
    sqlite3_reset(statement);
    return rc == SQLITE_ROW && transaction.commit(tableName()) == 0;
}

// The scratch record starts with the defaults of a new one, which is why a missing row needs no
// separate case and found is not consulted.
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
    // The id is set after the column so that the key wins if the column is the id itself. The
    // length of 0 suits every column except the body, the only one that uses it.
    scratch.setColumn(column, value, 0);
    scratch.setId(id);
    const int set[] = {column};
    // Kept prepared: the writer flips flags one article at a time.
    return DatabaseTable(m_database).updateRecord(nullptr, *this, scratch, set, 1, byId, 1, nullptr,
                                                  &m_columnStatement);
}

int ArticleTable::setPosition(double id, int32_t position) {
    Transaction transaction(m_database);
    sqlite3_stmt* statement = keptForId(m_positionStatement, u"update articles set col20=? where col1=?;", 2, id);
    if (statement == nullptr) {
        return SQLITE_ERROR;
    }
    int rc = sqlite3_bind_int(statement, 1, position);
    if (rc == SQLITE_OK) {
        rc = m_database.step(statement, tableName());
    }
    sqlite3_reset(statement);
    // An update that matches no row also ends with SQLITE_DONE, so an unknown id is not an error
    // here.
    if (rc != SQLITE_DONE) {
        // Keeps the primary code of an extended one: 517 (SQLITE_BUSY_SNAPSHOT) becomes 5
        // (SQLITE_BUSY).
        return rc & 0xFF;
    }
    return transaction.commit(tableName());
}

int ArticleTable::updateStored(const ArticleRecord& record) {
    // Record column numbers, counted from 0. Left out are 0 to 2 (id, feed, folder) and 4 to 8
    // (the flags and the relevance), so a refresh cannot undo what the reader did. The count
    // passed below must match the list.
    static const int updated[] = {3, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    return DatabaseTable(m_database).updateRecord(nullptr, *this, record, updated, 12, byId, 1, nullptr,
                                                  &m_updateStatement);
}

int ArticleTable::moveFeedArticles(double feedId, double folderId) {
    // One record serves both sides of the update: its folder is the new value, its feed the key.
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

// Only the feed is compared, so saved articles count too.
int ArticleTable::countOfFeed(double feedId, int& count) {
    ArticleRecord scratch;
    scratch.setFeedId(feedId);
    return DatabaseTable(m_database).count(&count, *this, &scratch, byFeed, 1, nullptr, &m_feedCountStatement);
}

int ArticleTable::articlesOfFeed(double feedId, std::vector<FeedArticle>& articles) {
    articles.clear();
    // The lock guards the kept statement, which every worker's refresh shares.
    Transaction transaction(m_database);
    const char16_t* text = u"select col1, col7, col20 from articles where col2 = ?";
    sqlite3_stmt* statement = kept(m_feedArticlesStatement, text);
    if (statement == nullptr) {
        return SQLITE_ERROR;
    }
    sqlite3_bind_double(statement, 1, feedId);
    int rc;
    while ((rc = m_database.step(statement, u"FeedReplyParser.onArticles()")) == SQLITE_ROW) {
        articles.push_back({sqlite3_column_double(statement, 0), sqlite3_column_int(statement, 1) != 0,
                            sqlite3_column_int(statement, 2)});
    }
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) {
        // A list cut short by an error could make stored articles look absent, so none of it is
        // returned.
        articles.clear();
        return rc & 0xFF;
    }
    return transaction.commit(tableName());
}

// Takes candidates by rising date and deletes the first whose feed is not kept. With articles
// dated 100 (feed 7) and 200 (feed 9), a limit of 300 and feed 7 kept, the one of feed 9 goes;
// with a limit of 200 nothing does, as the date must be below it. deletedFeed is set before the
// delete, so it counts only when the result is true.
bool ArticleTable::deleteOldestUnprotected(int32_t dateLimit, double feedId, double& deletedFeed,
                                           const IdVector& keep) {
    // Runs for every article stored at a limit: both statements stay prepared, and the oldest
    // candidate comes from the (saved, date) or (feed, saved, date) index without sorting. The
    // lock is held from the choice to the delete so that no other writer slips in between.
    Transaction transaction(m_database);
    const bool ofFeed = feedId != 0;
    // Without kept feeds the first candidate is the answer.
    const bool first = keep.isEmpty();
    const char16_t* text = ofFeed ? (first ? u"select col1,col2,col10 from articles where col2=? and col10<? and "
                                             u"col7=? order by col10 limit 1;"
                                           : u"select col1,col2,col10 from articles where col2=? and col10<? and "
                                             u"col7=? order by col10;")
                                  : (first ? u"select col1,col2,col10 from articles where col10<? and col7=? "
                                             u"order by col10 limit 1;"
                                           : u"select col1,col2,col10 from articles where col10<? and col7=? "
                                             u"order by col10;");
    sqlite3_stmt* statement = kept(ofFeed ? m_oldestOfFeedStatement : m_oldestStatement, text);
    if (statement == nullptr) {
        return false;
    }
    sqlite3_reset(statement);
    // The numbering shifts with the query: feed 1, date 2, saved 3 for one feed, but date 1, saved
    // 2 for all.
    int parameter = 1;
    if (ofFeed) {
        sqlite3_bind_double(statement, parameter++, feedId);
    }
    sqlite3_bind_int(statement, parameter++, dateLimit);
    sqlite3_bind_int(statement, parameter, 0);
    double victim = 0;
    // A separate flag, so that the id value 0 need not stand for no article.
    bool chosen = false;
    while (m_database.step(statement, tableName()) == SQLITE_ROW) {
        const double rowFeed = sqlite3_column_double(statement, 1);
        if (!keep.contains(rowFeed)) {
            victim = sqlite3_column_double(statement, 0);
            deletedFeed = rowFeed;
            chosen = true;
            break;
        }
    }
    // Closes the open read before the delete changes the same table.
    sqlite3_reset(statement);
    if (!chosen) {
        return false;
    }
    ArticleRecord scratch;
    scratch.setId(victim);
    if (DatabaseTable(m_database).deleteRecord(nullptr, *this, scratch, byId, 1, &m_deleteStatement) != 0) {
        return false;
    }
    return transaction.commit(tableName()) == 0;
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

// Must agree with the cases of indexColumns, which are numbered 0 to 4, with 0 handled by its
// default.
int ArticleTable::indexCount() const {
    return 5;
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
    case 3:
        columns = bySavedAndDate;
        count = 2;
        break;
    // The date comes last because the trimming query fixes feed and saved flag: within such a pair
    // the index entries already run by date.
    case 4:
        columns = byFeedSavedAndDate;
        count = 3;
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
