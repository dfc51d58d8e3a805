// The articles table: bodies plain and compressed (damaged and forged ones included), flag
// lookups, moving and deleting a feed's articles, trimming that spares saved articles and kept
// feeds through indexes, and databases written before those indexes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/store/ArticleTable.h"
#include "data/store/DatabaseTable.h"
#include "platform/core/Utf8.h"
#include "tests/data/store/GzipFixture.h"
#include "tests/data/store/StoreFixture.h"

using namespace storetest;

namespace {

std::string bodyOf(const ArticleRecord& record) {
    auto text = record.bodyText();
    return text == nullptr ? std::string("<none>") : toUtf8(text->toString());
}

ArticleRecord compressedRecord(const std::vector<std::uint8_t>& gzip) {
    ArticleRecord record;
    record.setCompressed(true);
    std::string text = base64Text(gzip);
    record.setBody(text.data(), static_cast<int>(text.size()));
    return record;
}

TEST(ArticleRecordBody, PlainEmptyAndCompressedBodies) {
    ArticleRecord plain;
    std::string text = "Caf\xc3\xa9 news";
    plain.setBody(text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(bodyOf(plain), text);

    ArticleRecord empty;
    EXPECT_EQ(bodyOf(empty), "");

    ArticleRecord compressedWithoutBody;
    compressedWithoutBody.setCompressed(true);
    EXPECT_EQ(bodyOf(compressedWithoutBody), "<none>");

    std::string story(3000, 'x');
    for (size_t i = 0; i < story.size(); i += 7) {
        story[i] = 'a' + static_cast<char>(i % 26);
    }
    EXPECT_EQ(bodyOf(compressedRecord(gzipBytes(story))), story);
}

TEST(ArticleRecordBody, DamagedCompressedBodiesReadAsEmptyText) {
    std::vector<std::uint8_t> gzip = gzipBytes(std::string(5000, 'n') + "the end");

    std::vector<std::uint8_t> truncated(gzip.begin(), gzip.begin() + gzip.size() / 2);
    std::vector<std::uint8_t> corrupt = gzip;
    for (size_t i = 10; i < corrupt.size() - 8; ++i) {
        corrupt[i] = static_cast<std::uint8_t>(corrupt[i] ^ 0x5A);
    }
    // A trailer that claims 2 GB: the cap refuses it before anything is allocated.
    std::vector<std::uint8_t> forged = gzip;
    forged[forged.size() - 4] = 0xFF;
    forged[forged.size() - 3] = 0xFF;
    forged[forged.size() - 2] = 0xFF;
    forged[forged.size() - 1] = 0x7F;
    std::vector<std::uint8_t> tooShort = {0x1f, 0x8b};

    for (const auto* damaged : {&truncated, &corrupt, &forged, &tooShort}) {
        EXPECT_EQ(bodyOf(compressedRecord(*damaged)), "");
    }
}

class ArticleTableTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        m_articles = std::make_unique<ArticleTable>(m_database);
    }

    void add(double id, double feed, int32_t date, int8_t saved = 0, double folder = 10) {
        ArticleRecord record;
        record.setId(id);
        record.setFeedId(feed);
        record.setFolderId(folder);
        record.setDate(date);
        record.setSaved(saved);
        record.setTitle(u"title");
        ASSERT_EQ(DatabaseTable(m_database).addRecord(*m_articles, record, false), 0);
    }

    std::unique_ptr<ArticleTable> m_articles;
};

TEST_F(ArticleTableTest, StoredRowRoundTripsWithItsCompressedBody) {
    std::vector<std::uint8_t> gzip = gzipBytes(std::string(400, 'q'));
    ArticleRecord record = compressedRecord(gzip);
    record.setId(77);
    record.setFeedId(5);
    record.setFolderId(6);
    record.setSlot(3);
    record.setDate(1700000000);
    record.setTitle(u"Headline");
    record.setLink(u"http://example.org/a");
    record.setPosition(12);
    ASSERT_EQ(DatabaseTable(m_database).addRecord(*m_articles, record, false), 0);

    // The kept insert statement reports a duplicate id and serves the next insert.
    EXPECT_NE(m_articles->insert(record), 0);
    ArticleRecord second;
    second.setId(79);
    EXPECT_EQ(m_articles->insert(second), 0);

    ArticleRecord read;
    ASSERT_TRUE(m_articles->findById(77, read));
    EXPECT_EQ(read.feedId(), 5);
    EXPECT_EQ(read.slot(), 3);
    EXPECT_EQ(read.unread(), 1);
    EXPECT_EQ(read.date(), 1700000000);
    EXPECT_TRUE(read.title().equals(u"Headline"));
    EXPECT_EQ(read.position(), 12);
    EXPECT_EQ(read.body().length(), static_cast<int>(gzip.size()));
    EXPECT_EQ(bodyOf(read), std::string(400, 'q'));
    EXPECT_FALSE(m_articles->findById(78, read));
}

TEST_F(ArticleTableTest, FlagColumnsByIdAndUnknownIds) {
    add(1, 5, 100);
    int32_t zero = 0;
    EXPECT_EQ(m_articles->setColumnById(1, ArticleRecord::Unread, &zero), 0);
    ColumnValue value{};
    m_articles->getColumnById(value, 1, ArticleRecord::Unread);
    EXPECT_EQ(value.int8, 0);

    // An id that is not stored: nothing changes, and the lookup gives a new record's value.
    int32_t one = 1;
    EXPECT_EQ(m_articles->setColumnById(99, ArticleRecord::Saved, &one), 0);
    EXPECT_EQ(scalar("select count(*) from articles where col7=1"), 0);
    m_articles->getColumnById(value, 99, ArticleRecord::Unread);
    EXPECT_EQ(value.int8, 1);
}

TEST_F(ArticleTableTest, MovingAndDeletingAFeedsArticlesKeepsSavedOnes) {
    add(1, 5, 100);
    add(2, 5, 200, 1);
    add(3, 6, 300);
    EXPECT_EQ(m_articles->moveFeedArticles(5, 20), 2);
    EXPECT_EQ(scalar("select count(*) from articles where col3=20"), 2);

    EXPECT_EQ(scalar("select col1 from articlesc"), 3);
    EXPECT_TRUE(m_articles->deleteByFeed(5));
    EXPECT_EQ(scalar("select count(*) from articles where col2=5"), 1);
    EXPECT_EQ(scalar("select col1 from articles where col2=5"), 2);
    // The delete trigger counted the one deleted row.
    EXPECT_EQ(scalar("select col1 from articlesc"), 2);
    EXPECT_TRUE(m_articles->deleteByFeed(42));
}

TEST_F(ArticleTableTest, TrimmingSparesSavedArticlesAndSkipsKeptFeeds) {
    add(1, 5, 100, 1);  // oldest, saved
    add(2, 6, 150);     // kept feed
    add(3, 5, 200);
    add(4, 6, 250);
    double feed = 0;
    IdVector keep;
    keep.add(6);
    EXPECT_TRUE(m_articles->deleteOldestUnprotected(2147483647, 0, feed, keep));
    EXPECT_EQ(feed, 5);
    EXPECT_EQ(scalar("select count(*) from articles where col1=3"), 0);
    // Only the saved article and the kept feed's remain: nothing else is deleted.
    EXPECT_FALSE(m_articles->deleteOldestUnprotected(2147483647, 0, feed, keep));
    EXPECT_EQ(scalar("select count(*) from articles"), 3);

    // Without a keep list the oldest unsaved article goes, within the one feed when given.
    IdVector none;
    EXPECT_TRUE(m_articles->deleteOldestUnprotected(2147483647, 6, feed, none));
    EXPECT_EQ(scalar("select count(*) from articles where col1=2"), 0);
    // A date limit below every unsaved article deletes nothing.
    EXPECT_FALSE(m_articles->deleteOldestUnprotected(250, 0, feed, none));
    EXPECT_TRUE(m_articles->deleteOldestUnprotected(251, 0, feed, none));
    EXPECT_EQ(scalar("select count(*) from articles where col7=1"), 1);
    EXPECT_FALSE(m_articles->deleteOldestUnprotected(2147483647, 0, feed, none));
}

}  // namespace

namespace {

// Each detail line of the statement's plan; a table read through an index shows "SEARCH".
std::vector<std::string> queryPlan(sqlite3* connection, const std::string& sql) {
    std::vector<std::string> details;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(connection, ("explain query plan " + sql).c_str(), -1, &statement, nullptr),
              SQLITE_OK)
        << sql;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        details.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
    }
    sqlite3_finalize(statement);
    return details;
}

}  // namespace

TEST_F(ArticleTableTest, TrimmingCountingAndTheFeedLookupSearchAnIndexInsteadOfScanningTheTable) {
    for (int i = 0; i < 50; ++i) {
        add(i + 1, i % 5, 100 + i, i % 7 == 0 ? 1 : 0);
    }
    // The statements run for every article stored at a limit, and once per feed of a reply.
    const char* statements[] = {
        "select col1,col2,col10 from articles where col10<? and col7=? order by col10 limit 1;",
        "select col1,col2,col10 from articles where col10<? and col7=? order by col10;",
        "select col1,col2,col10 from articles where col2=? and col10<? and col7=? order by col10 limit 1;",
        "select count(*) from articles where col2=?;",
        "select col1, col7 from articles where col2 = ?",
    };
    for (const char* sql : statements) {
        std::vector<std::string> plan = queryPlan(connection(), sql);
        ASSERT_FALSE(plan.empty()) << sql;
        for (const std::string& step : plan) {
            EXPECT_EQ(step.rfind("SEARCH articles USING", 0), 0u) << sql << ": " << step;
            EXPECT_EQ(step.find("TEMP B-TREE"), std::string::npos) << sql << ": " << step;
        }
    }
    int count = -1;
    EXPECT_EQ(m_articles->countOfFeed(3, count), 0);
    EXPECT_EQ(count, 10);
}

TEST_F(ArticleTableTest, TrimmingRepeatedlyAlternatesFeedsAndKeepListsOnItsKeptStatements) {
    // Oldest first: ids 1..12 dated 10..120, feeds 1, 2, 3 in turn; id 4 is saved.
    for (int i = 1; i <= 12; ++i) {
        add(i, (i - 1) % 3 + 1, i * 10, i == 4 ? 1 : 0);
    }
    IdVector none;
    IdVector keepOne;
    keepOne.add(1);
    double feed = 0;
    struct Step {
        int32_t limit;
        double feedId;
        const IdVector* keep;
        bool deleted;
        double deletedId;
    };
    const Step steps[] = {
        {2147483647, 1, &none, true, 1},     // feed 1's oldest
        {2147483647, 1, &none, true, 7},     // then its next, the saved id 4 stays
        {2147483647, 0, &keepOne, true, 2},  // any feed but 1
        {2147483647, 0, &none, true, 3},
        {50, 0, &none, false, 0},            // only the saved id 4 is older than 50
        {2147483647, 0, &keepOne, true, 5},
        {2147483647, 2, &none, true, 8},
    };
    for (const Step& step : steps) {
        const int before = static_cast<int>(scalar("select count(*) from articles"));
        EXPECT_EQ(m_articles->deleteOldestUnprotected(step.limit, step.feedId, feed, *step.keep), step.deleted);
        EXPECT_EQ(scalar("select count(*) from articles"), before - (step.deleted ? 1 : 0));
        if (step.deleted) {
            std::string sql = "select count(*) from articles where col1=" + std::to_string(step.deletedId);
            EXPECT_EQ(scalar(sql.c_str()), 0) << step.deletedId;
        }
    }
    EXPECT_EQ(scalar("select count(*) from articles where col1=4"), 1);
    EXPECT_EQ(scalar("select col1 from articlesc"), scalar("select count(*) from articles"));
}

TEST_F(StoreTest, ADatabaseWrittenBeforeTheTrimmingIndexesOpensReadsAndTrims) {
    // The table as earlier builds left it: three indexes, the counter and its triggers.
    exec("create table articles(col1 REAL,col2 REAL,col3 REAL,col4 NUMERIC,col5 NUMERIC,col6 NUMERIC,"
         "col7 NUMERIC,col8 NUMERIC,col9 NUMERIC,col10 NUMERIC,col11 TEXT,col12 TEXT,col13 TEXT,col14 TEXT,"
         "col15 NUMERIC,col16 NUMERIC,col17 TEXT,col18 TEXT,col19 BLOB,col20 NUMERIC);");
    exec("create unique index articles_1 on articles (col1);");
    exec("create index articles_2 on articles (col3,col10);");
    exec("create index articles_3 on articles (col3,col4);");
    exec("create table articlesc(col1 NUMERIC);");
    exec("create trigger ta after insert on articles begin update articlesc set col1=col1+1; end;");
    exec("create trigger td after delete on articles begin update articlesc set col1=col1-1; end;");
    exec("insert into articlesc values(0);");
    exec("insert into articles values(1,5,10,0,1,0,0,0,0,100,'http://a','','','',0,0,'First','',x'',0);");
    exec("insert into articles values(2,5,10,0,1,0,1,0,0,50,'http://b','','','',0,0,'Saved','',x'',1);");
    exec("insert into articles values(3,6,10,0,0,0,0,0,0,200,'http://c','','','',0,0,'Third','',x'',0);");

    ArticleTable articles(m_database);
    EXPECT_EQ(scalar("select count(*) from sqlite_master where type='index' and tbl_name='articles'"), 5);
    ArticleRecord read;
    ASSERT_TRUE(articles.findById(2, read));
    EXPECT_TRUE(read.title().equals(u"Saved"));
    EXPECT_EQ(read.saved(), 1);
    EXPECT_EQ(scalar("select col1 from articlesc"), 3);
    double feed = 0;
    EXPECT_TRUE(articles.deleteOldestUnprotected(2147483647, 0, feed, IdVector()));
    EXPECT_EQ(feed, 5);
    EXPECT_FALSE(articles.findById(1, read));
    EXPECT_EQ(scalar("select col1 from articlesc"), 2);

    // What the new indexes add is invisible to a build that does not know them: its own
    // statements and the integrity check see an ordinary table.
    exec("insert into articles values(4,6,10,0,1,0,0,0,0,300,'http://d','','','',0,0,'Fourth','',x'',2);");
    EXPECT_EQ(scalar("select count(*) from articles where col3=10 order by col10"), 3);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(connection(), "pragma integrity_check;", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
}
