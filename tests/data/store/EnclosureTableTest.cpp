// The enclosures table: one url per article, counts and paging by offset.
#include <gtest/gtest.h>

#include "data/store/EnclosureTable.h"
#include "tests/data/store/StoreFixture.h"

using namespace storetest;

namespace {

// Checks that EnclosureTable keeps a url once per article, and that getForArticle() takes a
// zero-based offset into one article's rows and returns false when there is no row at it.
class EnclosureTableTest : public StoreTest {};

TEST_F(EnclosureTableTest, UrlStoredOncePerArticleAndPagedInRowOrder) {
    EnclosureTable enclosures(m_database);
    EnclosureRecord found;
    EXPECT_EQ(enclosures.countForArticle(1), 0);
    EXPECT_FALSE(enclosures.getForArticle(1, 0, found));

    EXPECT_EQ(enclosures.add(EnclosureRecord(u"http://a/1.jpg", 1, 1, u"first")), 0);
    EXPECT_EQ(enclosures.add(EnclosureRecord(u"http://a/2.mp4", 1, 2, u"second")), 0);
    // Repeats the first url for article 1: the call still returns 0, but no row is added and the
    // caption stays "first". The next line stores the same url because its article differs.
    EXPECT_EQ(enclosures.add(EnclosureRecord(u"http://a/1.jpg", 1, 1, u"again")), 0);
    EXPECT_EQ(enclosures.add(EnclosureRecord(u"http://a/1.jpg", 2, 1, u"other article")), 0);

    EXPECT_EQ(enclosures.countForArticle(1), 2);
    EXPECT_EQ(enclosures.countForArticle(2), 1);
    ASSERT_TRUE(enclosures.getForArticle(1, 0, found));
    EXPECT_TRUE(found.caption().equals(u"first"));
    ASSERT_TRUE(enclosures.getForArticle(1, 1, found));
    EXPECT_TRUE(found.url().equals(u"http://a/2.mp4"));
    EXPECT_EQ(found.kind(), 2);
    EXPECT_EQ(found.articleId(), 1);
    // Two rows have offsets 0 and 1, so 2 is the first one past the end.
    EXPECT_FALSE(enclosures.getForArticle(1, 2, found));
}

}  // namespace
