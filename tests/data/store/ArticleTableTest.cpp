// The articles table: bodies plain and compressed (damaged and forged ones included), flag
// lookups, moving and deleting a feed's articles, and trimming that spares saved articles and
// kept feeds.
#include <gtest/gtest.h>

#include <string>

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
