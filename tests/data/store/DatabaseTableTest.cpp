// The generic table engine: the statements it issues, the row counter, the eight column types,
// constraint handling, and errors kept apart from results.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>

#include "data/store/DatabaseTable.h"
#include "data/store/Query.h"
#include "data/store/Statement.h"
#include "data/store/Transaction.h"
#include "tests/data/store/StoreFixture.h"

using namespace storetest;

namespace {

// Drives the generic table engine over two table layouts, one shaped like articles with a row
// counter and one with a column of each type. A test first calls createTable, then fills a
// PlainRecord by zero-based column index and names the columns to compare, set or select through
// small arrays of those same indexes. DatabaseTable objects are made afresh for each call, so what
// carries over is the database with its last error text and, where one is passed, a Statement
// cache. Results come back through out parameters, and the return value is the SQLite code.
std::vector<ColumnType> articleTypes() {
    std::vector<ColumnType> types(10, ColumnInt32);
    types[0] = ColumnDouble;
    types[4] = ColumnText;
    return types;
}

class DatabaseTableTest : public StoreTest {
protected:
    // Index columns are zero-based here but one-based in the SQL, so {2, 9} becomes an index on
    // col3 and col10. The flag beside each list makes the index unique, and the last argument asks
    // for the counter table and its triggers.
    PlainTable m_articles{u"articles", articleTypes(), {{{0}, true}, {{2, 9}, false}, {{2, 3}, false}}, true};
    // The order of the types fixes the positions used by the round-trip test, so a type added in
    // the middle would shift every row.at index there.
    PlainTable m_allTypes{u"every",
                          {ColumnInt32, ColumnInt64, ColumnInt16, ColumnInt8, ColumnBool, ColumnDouble,
                           ColumnText, ColumnBlob},
                          {{{0}, true}}};

    int addArticle(double id, int folder = 1) {
        PlainRecord row(m_articles);
        row.at(0).real = id;
        row.at(2).integer = folder;
        return DatabaseTable(m_database).addRecord(m_articles, row, false);
    }

    int countArticles() {
        // Starts at a value no count can have, so a call that leaves it untouched is noticed.
        int count = -1;
        EXPECT_EQ(DatabaseTable(m_database).count(&count, m_articles, nullptr, nullptr, 0, nullptr, nullptr), 0);
        return count;
    }
};

TEST_F(DatabaseTableTest, CreateTableIssuesTheDocumentedSequenceAndIsHarmlessTwice) {
    StatementTrace trace;
    trace.attach(connection());
    ASSERT_TRUE(DatabaseTable(m_database).createTable(m_articles));
    // The counter is inserted as 0 and then set from a real count, so rows already in the table
    // would be included. Everything runs inside one transaction, so table, triggers and counter
    // appear together or not at all.
    EXPECT_EQ(trace.take(),
              (std::vector<std::string>{
                  "begin transaction;",
                  "create table if not exists articles(col1 REAL,col2 NUMERIC,col3 NUMERIC,col4 NUMERIC,"
                  "col5 TEXT,col6 NUMERIC,col7 NUMERIC,col8 NUMERIC,col9 NUMERIC,col10 NUMERIC);",
                  "create unique index if not exists articles_1 on articles (col1);",
                  "create index if not exists articles_2 on articles (col3,col10);",
                  "create index if not exists articles_3 on articles (col3,col4);",
                  "create table if not exists articlesc(col1 NUMERIC);",
                  "create trigger if not exists ta after insert on articles begin update articlesc set "
                  "col1=col1+1; end;",
                  "create trigger if not exists td after delete on articles begin update articlesc set "
                  "col1=col1-1; end;",
                  "insert into articlesc values(0);",
                  "update articlesc set col1=(select count(*) from articles);",
                  "commit;",
              }));
    EXPECT_TRUE(m_database.lastError().isEmpty()) << toUtf8(m_database.lastError());

    ASSERT_EQ(addArticle(1), 0);
    // Throws away the statements of the insert, leaving only the second createTable in the trace.
    trace.take();
    ASSERT_TRUE(DatabaseTable(m_database).createTable(m_articles));
    std::vector<std::string> again = trace.take();
    // Begin, the table, three indexes, a look at the counter table and the commit make seven.
    // Finding the counter already there skips the triggers and the seeding, which would otherwise
    // add a second counter row.
    ASSERT_EQ(again.size(), 7u);
    EXPECT_EQ(again[5], "select * from articlesc;");
    EXPECT_EQ(again[6], "commit;");
    EXPECT_EQ(scalar("select count(*) from articlesc;"), 1);
    EXPECT_EQ(countArticles(), 1);
    trace.detach(connection());
}

TEST_F(DatabaseTableTest, CounterStaysRightAcrossInsertDeleteClearAndDrop) {
    ASSERT_TRUE(DatabaseTable(m_database).createTable(m_articles));
    for (double id : {1.0, 2.0, 3.0}) {
        ASSERT_EQ(addArticle(id), 0);
    }
    StatementTrace trace;
    trace.attach(connection());
    EXPECT_EQ(countArticles(), 3);
    // A count without a filter reads the single counter row instead of scanning articles, so it is
    // only as right as the triggers keep it.
    EXPECT_EQ(trace.take()[1], "select col1 from articlesc;");
    trace.detach(connection());

    PlainRecord key(m_articles);
    key.at(0).real = 2;
    const int byId[] = {0};
    int changed = -1;
    EXPECT_EQ(DatabaseTable(m_database).deleteRecord(&changed, m_articles, key, byId, 1), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(countArticles(), 2);

    EXPECT_EQ(DatabaseTable(m_database).clearTable(m_articles), 0);
    EXPECT_EQ(countArticles(), 0);
    ASSERT_EQ(addArticle(4), 0);
    // Clearing must leave the insert trigger working: the counter goes to 0 and the next row
    // brings it to 1.
    EXPECT_EQ(countArticles(), 1);

    // A real drop (a change of schema) comes back with a seeded, maintained counter.
    ASSERT_EQ(addArticle(5), 0);
    EXPECT_TRUE(DatabaseTable(m_database).dropTable(m_articles, true));
    EXPECT_EQ(countArticles(), 0);
    ASSERT_EQ(addArticle(6), 0);
    ASSERT_EQ(addArticle(7), 0);
    EXPECT_EQ(countArticles(), 2);
    // Compares with a real count, because a counter rebuilt without its triggers would have stayed
    // at 0.
    EXPECT_EQ(scalar("select count(*) from articles;"), 2);
}

TEST_F(DatabaseTableTest, EveryColumnTypeRoundTrips) {
    ASSERT_TRUE(DatabaseTable(m_database).createTable(m_allTypes));
    struct Case {
        int64_t int32, int64, int16, int8, boolean;
        double real;
        std::u16string text;
        std::vector<unsigned char> blob;
        // what comes back for the narrow integers
        int64_t int16Back, int8Back;
    };
    // The values sit where a wrong conversion would be visible. 2^53 + 1 cannot be held exactly by
    // a double; 0x12345 keeps its low 16 bits and returns as 0x2345; 200 in eight signed bits
    // returns as 200 - 256 = -56. The blob with zero bytes would be cut short if handled as a C
    // string, and the last text needs a surrogate pair.
    const Case cases[] = {
        {1, (int64_t{1} << 53) + 1, -2, -3, 1, 3.25, u"caf\u00e9 \u2603", {0, 1, 0, 2, 0}, -2, -3},
        {std::numeric_limits<int32_t>::min(), std::numeric_limits<int64_t>::min(), 0x12345, 200, 0, -0.5,
         u"", {}, 0x2345, -56},
        {std::numeric_limits<int32_t>::max(), std::numeric_limits<int64_t>::max(), 32767, 127, 1, 1e300,
         u"\U0001F600", {0}, 32767, 127},
    };
    int key = 0;
    for (const Case& c : cases) {
        PlainRecord row(m_allTypes);
        row.at(0).integer = c.int32;
        row.at(1).integer = c.int64;
        row.at(2).integer = c.int16;
        row.at(3).integer = c.int8;
        row.at(4).integer = c.boolean;
        row.at(5).real = c.real;
        row.at(6).text = c.text;
        row.at(7).blob = c.blob;
        ASSERT_EQ(DatabaseTable(m_database).addRecord(m_allTypes, row, false), 0) << toUtf8(m_database.lastError());

        // A fresh record with only the key set, so every other value compared below must have come
        // from the database.
        PlainRecord back(m_allTypes);
        back.at(0).integer = c.int32;
        const int byKey[] = {0};
        bool found = false;
        EXPECT_EQ(DatabaseTable(m_database).getRecordAt(&found, m_allTypes, back, byKey, 1, 0, nullptr), SQLITE_ROW);
        EXPECT_TRUE(found);
        EXPECT_EQ(back.at(1).integer, c.int64) << key;
        EXPECT_EQ(back.at(2).integer, c.int16Back) << key;
        EXPECT_EQ(back.at(3).integer, c.int8Back) << key;
        EXPECT_EQ(back.at(4).integer, c.boolean) << key;
        EXPECT_EQ(back.at(5).real, c.real) << key;
        EXPECT_TRUE(back.at(6).text == c.text) << key;
        EXPECT_EQ(back.at(7).blob, c.blob) << key;
        ++key;
    }
    // An empty text is stored as text, not as NULL; a NULL text reads as empty and a stored 2 in
    // a boolean column reads false.
    EXPECT_EQ(scalar("select count(*) from every where col7 = '' and typeof(col7) = 'text';"), 1);
    exec("insert into every values (9, 0, 0, 0, 2, 0, NULL, NULL);");
    PlainRecord nulls(m_allTypes);
    nulls.at(0).integer = 9;
    // Old contents are put in first, so the checks fail if reading a NULL leaves the field as it
    // was.
    nulls.at(6).text = u"stale";
    nulls.at(7).blob = {1};
    const int byKey[] = {0};
    bool found = false;
    DatabaseTable(m_database).getRecordAt(&found, m_allTypes, nulls, byKey, 1, 0, nullptr);
    ASSERT_TRUE(found);
    EXPECT_TRUE(nulls.at(6).text.empty());
    EXPECT_TRUE(nulls.at(7).blob.empty());
    EXPECT_EQ(nulls.at(4).integer, 0);
}

TEST_F(DatabaseTableTest, DuplicateInsertWithAndWithoutIgnore) {
    ASSERT_TRUE(DatabaseTable(m_database).createTable(m_articles));
    ASSERT_EQ(addArticle(42), 0);
    // The engine returns the primary code although the connection reports the extended one: the
    // low byte of 2067 is 19, which is SQLITE_CONSTRAINT. Callers can therefore compare with the
    // plain constant.
    EXPECT_EQ(addArticle(42), SQLITE_CONSTRAINT);
    // The connection speaks extended codes, so the step itself said 2067.
    EXPECT_NE(sqlite3_exec(connection(), "insert into articles (col1) values (42);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_errcode(connection()), SQLITE_CONSTRAINT_UNIQUE);
    // The engine adds the table name in brackets to SQLite's own message.
    EXPECT_EQ(toUtf8(m_database.lastError()), "UNIQUE constraint failed: articles.col1 (articles)");

    ASSERT_EQ(addArticle(42), SQLITE_CONSTRAINT);
    // A marker text: an ignored duplicate must count as success and leave the earlier error text
    // alone.
    m_database.setErrorText(String(u"earlier"));
    PlainRecord row(m_articles);
    row.at(0).real = 42;
    EXPECT_EQ(DatabaseTable(m_database).addRecord(m_articles, row, true), 0);
    EXPECT_EQ(toUtf8(m_database.lastError()), "earlier");
    EXPECT_EQ(countArticles(), 1);
}

TEST_F(DatabaseTableTest, UpdateCountAndFindWithOperators) {
    ASSERT_TRUE(DatabaseTable(m_database).createTable(m_articles));
    for (int i = 1; i <= 5; ++i) {
        // Ids 1 to 3 go into folder 1 and ids 4 and 5 into folder 2; the counts below rest on this
        // split.
        ASSERT_EQ(addArticle(i, i <= 3 ? 1 : 2), 0);
    }
    PlainRecord values(m_articles);
    // One record carries both the value to compare and the value to write. With operator code 1,
    // less than, the key 3 selects ids 1 and 2, and column 3 of those rows becomes 77.
    values.at(0).real = 3;
    values.at(3).integer = 77;
    const int setFlag[] = {3};
    const int byId[] = {0};
    const int less[] = {1};
    int changed = -1;
    EXPECT_EQ(DatabaseTable(m_database).updateRecord(&changed, m_articles, values, setFlag, 1, byId, 1, less), 0);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(scalar("select count(*) from articles where col4 = 77;"), 2);

    // One cache serves counts with different texts: each text gets its own statement.
    Statement cache;
    const int byFolder[] = {2};
    PlainRecord folder(m_articles);
    int count = -1;
    folder.at(2).integer = 1;
    EXPECT_EQ(DatabaseTable(m_database).count(&count, m_articles, &folder, byFolder, 1, nullptr, &cache), 0);
    EXPECT_EQ(count, 3);
    folder.at(2).integer = 2;
    // The text is the same as in the count before, so the cached statement can serve again, but it
    // must be reset and bound to the new folder.
    EXPECT_EQ(DatabaseTable(m_database).count(&count, m_articles, &folder, byFolder, 1, nullptr, &cache), 0);
    EXPECT_EQ(count, 2);
    const int greaterOrEqual[] = {4};
    folder.at(2).integer = 1;
    // Operator code 4 turns the filter into folder >= 1, which changes the text and matches all
    // five rows.
    EXPECT_EQ(DatabaseTable(m_database).count(&count, m_articles, &folder, byFolder, 1, greaterOrEqual, &cache), 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(DatabaseTable(m_database).count(&count, m_articles, nullptr, nullptr, 0, nullptr, &cache), 0);
    EXPECT_EQ(count, 5);

    // Rows at an offset, and a find of selected columns.
    PlainRecord row(m_articles);
    row.at(2).integer = 2;
    bool found = false;
    for (int offset = 0; offset < 3; ++offset) {
        int rc = DatabaseTable(m_database).getRecordAt(&found, m_articles, row, byFolder, 1, offset, &cache);
        // Folder 2 has two rows, so offsets 0 and 1 give ids 4 and 5, and offset 2 ends with
        // SQLITE_DONE. Running out of rows is not an error.
        EXPECT_EQ(rc, offset < 2 ? SQLITE_ROW : SQLITE_DONE);
        EXPECT_EQ(found, offset < 2);
        if (found) {
            EXPECT_EQ(row.at(0).real, 4 + offset);
            // The record is both filter and destination, so the filter value is set again before
            // the next offset.
            row.at(2).integer = 2;
        }
    }
    PlainRecord wanted(m_articles);
    wanted.at(0).real = 2;
    // The -1 names no column, and the find must still succeed and fill column 3.
    const int selected[] = {3, -1};
    EXPECT_EQ(DatabaseTable(m_database).findRecord(&found, m_articles, wanted, selected, 2, byId, 1, nullptr),
              SQLITE_ROW);
    EXPECT_TRUE(found);
    EXPECT_EQ(wanted.at(3).integer, 77);
}

TEST_F(DatabaseTableTest, ErrorsAreReportedApartFromResults) {
    PlainTable missing(u"missing", {ColumnInt32}, {}, false);
    PlainRecord row(missing);
    const int byFirst[] = {0};
    // The out parameters in this test start with misleading values, so each check proves that a
    // failing call resets its result.
    bool found = true;
    int rc = DatabaseTable(m_database).getRecordAt(&found, missing, row, byFirst, 1, 0, nullptr);
    // A missing table gives SQLITE_ERROR, whereas a search without a match gives SQLITE_DONE. Both
    // leave found false, so only the return code tells them apart.
    EXPECT_EQ(rc, SQLITE_ERROR);
    EXPECT_FALSE(found);
    EXPECT_EQ(toUtf8(m_database.lastError()), "no such table: missing (missing)");

    int count = 12;
    EXPECT_EQ(DatabaseTable(m_database).count(&count, missing, &row, byFirst, 1, nullptr, nullptr), SQLITE_ERROR);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(DatabaseTable(m_database).addRecord(missing, row, false), SQLITE_ERROR);
    int changed = 5;
    EXPECT_EQ(DatabaseTable(m_database).deleteRecord(&changed, missing, row, byFirst, 1), SQLITE_ERROR);
    EXPECT_EQ(changed, 0);
    // The failed calls must not leave a transaction open, or later work would be nested inside it
    // and not committed on its own.
    EXPECT_EQ(m_database.depth(), 0);
}

}  // namespace
