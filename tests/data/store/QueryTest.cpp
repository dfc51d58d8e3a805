// The select cursor: the SQL it writes, stepping over 0, 1 and 2 rows, and what happens when the
// table changes under an open cursor.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <type_traits>

#include "data/store/DatabaseTable.h"
#include "data/store/Query.h"
#include "tests/data/store/StoreFixture.h"

using namespace storetest;

namespace {

// Raw SQL comes from literals in the source only; a text made at run time cannot become one.
static_assert(!std::is_constructible_v<SqlFragment, const char16_t*>);
static_assert(!std::is_constructible_v<SqlFragment, String>);

class QueryTest : public StoreTest {
protected:
    // The base SetUp has to run first, because it opens the database that createTable works on.
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseTable(m_database).createTable(m_table));
    }

    // Fills the first three columns and leaves the text one empty. ASSERT_EQ returns from this
    // helper alone, so after a refused insert the test is marked failed but still goes on.
    void add(double id, int64_t time, int64_t small) {
        PlainRecord row(m_table);
        row.at(0).real = id;
        row.at(1).integer = time;
        row.at(2).integer = small;
        ASSERT_EQ(DatabaseTable(m_database).addRecord(m_table, row, false), 0);
    }

    // Drains the query over the first column and gives the ids in cursor order. A failed open, an
    // empty result and a read cut short look alike here; a test that cares asks failed()
    // afterwards.
    std::vector<double> ids(Query& query) {
        std::vector<double> found;
        const int columns[] = {0};
        PlainRecord row(m_table);
        if (query.open(m_table, columns, 1)) {
            while (query.next(m_table, row)) {
                found.push_back(row.at(0).real);
            }
        }
        return found;
    }

    // Indexes in the code count from 0 and the SQL names from 1, so index 3 is col4. A PlainRecord
    // keeps a reference to this table and must not outlive it.
    PlainTable m_table{u"items", {ColumnDouble, ColumnInt32, ColumnInt16, ColumnText}};
};

TEST_F(QueryTest, WritesTheSelectFromItsConditionsOrderAndLimit) {
    struct Case {
        const char* expected;
        void (*build)(Query&);
        std::vector<int> columns;
    };
    const Case cases[] = {
        {"select col1 from items;", [](Query&) {}, {0}},
        {"select rowid,col1,col3 from items where col1>? or col2=? order by col2 desc,col1 limit 10;",
         [](Query& q) {
             q.whereDouble(0, QueryGreater, 0);
             // The first argument picks the joining word: false gives "or" here, true gives "and"
             // in the raw condition of the next case.
             q.where(QueryCondition::withInteger(false, 1, QueryEqual, 5));
             q.orderBy(1, true);
             q.orderBy(0, false);
             q.setLimit(10);
         },
         {-1, 0, 2}},
        {"select col1 from items where rowid>=? and col4 is null limit 0;",
         [](Query& q) {
             q.whereInteger(-1, QueryGreaterOrEqual, 1);
             q.where(QueryCondition::raw(true, 3, u" is null"));
             q.setLimit(0);
         },
         {0}},
        {"select col1 from items where col1<? and col2<=?;",
         [](Query& q) {
             q.whereDouble(0, QueryLess, 1);
             q.whereInteger(1, QueryLessOrEqual, 1);
             // A negative limit writes no limit clause, whereas 0 in the case above is written out
             // as "limit 0".
             q.setLimit(-1);
         },
         {0}},
    };
    add(1, 1, 1);
    for (const Case& c : cases) {
        Query query(m_database);
        c.build(query);
        // The result is not checked, since the case with limit 0 has no row to offer; what counts
        // is that a statement was prepared.
        query.open(m_table, c.columns.data(), static_cast<int>(c.columns.size()));
        ASSERT_NE(query.statement(), nullptr) << c.expected << ": " << toUtf8(m_database.lastError());
        EXPECT_STREQ(sqlite3_sql(query.statement()), c.expected);
    }
}

TEST_F(QueryTest, OpenAndNextOverNoneOneAndTwoRows) {
    Query empty(m_database);
    const int columns[] = {0};
    PlainRecord row(m_table);
    EXPECT_FALSE(empty.open(m_table, columns, 1));
    EXPECT_FALSE(empty.next(m_table, row));

    add(1, 10, 0);
    Query one(m_database);
    EXPECT_TRUE(one.open(m_table, columns, 1));
    // open already reported a row, yet the first next still delivers it, so opening does not use
    // it up.
    EXPECT_TRUE(one.next(m_table, row));
    EXPECT_EQ(row.at(0).real, 1);
    EXPECT_FALSE(one.next(m_table, row));

    add(2, 5, 0);
    Query two(m_database);
    two.orderBy(1, false);
    EXPECT_EQ(ids(two), (std::vector<double>{2, 1}));

    Query none(m_database);
    none.setLimit(0);
    EXPECT_TRUE(ids(none).empty());
}

TEST_F(QueryTest, AStepThatFailsPartWayIsToldApartFromTheEndOfTheRows) {
    for (int i = 1; i <= 20; ++i) {
        add(i, i, 0);
    }
    Query whole(m_database);
    EXPECT_EQ(ids(whole).size(), 20u);
    EXPECT_FALSE(whole.failed());

    int steps = 0;
    // SQLite calls this handler about once per virtual machine instruction, and a nonzero answer
    // interrupts the running statement. The 41st call does so, after some rows and before the
    // twentieth. The handler holds the address of steps, so it is removed before that local goes
    // away.
    sqlite3_progress_handler(
        connection(), 1, [](void* count) { return ++*static_cast<int*>(count) > 40 ? 1 : 0; }, &steps);
    Query cut(m_database);
    std::vector<double> read = ids(cut);
    sqlite3_progress_handler(connection(), 0, nullptr, nullptr);
    EXPECT_GT(read.size(), 0u);
    EXPECT_LT(read.size(), 20u);
    EXPECT_TRUE(cut.failed());
    EXPECT_FALSE(m_database.lastError().isEmpty());
}

TEST_F(QueryTest, ConditionsBindByTheColumnsWidth) {
    add(1, -7, -2);
    add(2, 7, 2);
    Query small(m_database);
    // Row 1 holds -2 in its 16-bit column; bound as unsigned 16 bits the value would be 65534 and
    // match nothing.
    small.whereInteger(2, QueryEqual, -2);
    EXPECT_EQ(ids(small), (std::vector<double>{1}));
    Query word(m_database);
    word.whereInteger(1, QueryLess, 0);
    EXPECT_EQ(ids(word), (std::vector<double>{1}));
    Query byRowId(m_database);
    // Column -1 stands for the rowid, and the second row added to the new table has rowid 2.
    byRowId.whereInteger(-1, QueryEqual, 2);
    EXPECT_EQ(ids(byRowId), (std::vector<double>{2}));
}

TEST_F(QueryTest, TableChangedOrDroppedWhileAQueryIsOpen) {
    for (int i = 1; i <= 3; ++i) {
        add(i, i, 0);
    }
    Query query(m_database);
    const int columns[] = {0};
    PlainRecord row(m_table);
    ASSERT_TRUE(query.open(m_table, columns, 1));
    ASSERT_TRUE(query.next(m_table, row));

    // SQLite refuses to drop a table under an open cursor; the store reports it and the cursor
    // goes on.
    EXPECT_FALSE(DatabaseTable(m_database).dropTable(m_table, false));
    EXPECT_NE(toUtf8(m_database.lastError()).find("locked"), std::string::npos) << toUtf8(m_database.lastError());
    add(9, 9, 0);

    // Emptying in place works under the same cursor.
    EXPECT_EQ(DatabaseTable(m_database).clearTable(m_table), 0);
    int steps = 0;
    // What the cursor still yields after the emptying is left open; the test asks that it ends.
    // The bound of 100 keeps an endless cursor from hanging the run.
    while (query.next(m_table, row) && steps < 100) {
        ++steps;
    }
    EXPECT_LT(steps, 100);
    EXPECT_EQ(scalar("select count(*) from items;"), 0);
}

}  // namespace
