#pragma once
// The schema of the "articles" table and the lookups and updates that only articles need: by
// id, one flag column, moving a feed's articles to another folder, deleting a vanished feed's
// unsaved articles and making room by deleting the oldest unsaved article.
#include <cstdint>
#include <vector>

#include "data/store/ArticleRecord.h"
#include "data/store/Statement.h"
#include "data/store/TableDefinition.h"
#include "platform/core/Vector.h"

class Database;
struct sqlite3_stmt;

class ArticleTable : public TableDefinition {
public:
    // Creates the table, its indexes and its row counter when missing.
    explicit ArticleTable(Database& database);
    ArticleTable(const ArticleTable&) = delete;
    ArticleTable& operator=(const ArticleTable&) = delete;

    Database& database() const { return m_database; }

    // The article store's insert, its statement kept prepared. 0 or the SQLite code.
    int insert(const ArticleRecord& record);
    // The whole row lands in the record.
    bool findById(double id, ArticleRecord& record);
    // One column of the row into value, in the record form of its type; a missing row gives
    // the value a new record has (unread 1, everything else 0).
    void getColumnById(ColumnValue& value, double id, int column);
    // value points at the column's value in the record form of its type. 0 or the SQLite code;
    // an id that is not stored changes nothing and returns 0.
    int setColumnById(double id, int column, const void* value);
    // The article's place in its feed's order list (setColumnById of the position, its statement
    // kept for the refresh, which sets it for every stored article of each channel).
    int setPosition(double id, int32_t position);
    // A received article that is stored already: its slot, date, texts, body and position from
    // the record (id, feed, folder and the reader's flags stay). 0 or the SQLite code.
    int updateStored(const ArticleRecord& record);
    // Moves every article of the feed to the folder; the number of rows changed.
    int moveFeedArticles(double feedId, double folderId);
    // Deletes the feed's unsaved articles (saved ones stay reachable through the Saved list);
    // true when the delete ran.
    bool deleteByFeed(double feedId);
    // The number of stored articles of the feed, its statement kept prepared. 0 or the SQLite code.
    int countOfFeed(double feedId, int& count);
    struct FeedArticle {
        double id;
        bool saved;
        int32_t position;
    };
    // Every stored article of the feed with its saved flag and position, its statement kept
    // prepared (a refresh asks once per channel). 0 or the SQLite code.
    int articlesOfFeed(double feedId, std::vector<FeedArticle>& articles);
    // Deletes the oldest unsaved article dated before dateLimit, of feedId alone unless it is
    // 0, skipping articles of the feeds in keep; deletedFeed receives its feed id.
    bool deleteOldestUnprotected(int32_t dateLimit, double feedId, double& deletedFeed, const IdVector& keep);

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
    // The cache's statement, prepared from text when it holds none or another text; none when
    // preparing fails (the error text is in the database).
    sqlite3_stmt* kept(Statement& cache, const char16_t* text);
    // kept, with the article id bound to the parameter.
    sqlite3_stmt* keptForId(Statement& cache, const char16_t* text, int parameter, double id);

    Database& m_database;
    // The lookup by id runs for every stored article; used only under the database lock.
    Statement m_findStatement;
    Statement m_insertStatement;
    // Trimming runs once per article stored at a limit.
    Statement m_feedCountStatement;
    Statement m_feedArticlesStatement;
    Statement m_oldestStatement;
    Statement m_oldestOfFeedStatement;
    Statement m_deleteStatement;
    Statement m_columnStatement;
    Statement m_updateStatement;
    Statement m_positionStatement;
};
