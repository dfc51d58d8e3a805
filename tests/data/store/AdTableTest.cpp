// The ads tables: letter bits and end times, a provider's mark-and-sweep refresh beside another
// provider, one ad id under two providers, the lookup with its row id, bodies and the events.
#include <gtest/gtest.h>

#include <string>

#include "data/store/AdEventTable.h"
#include "data/store/AdTable.h"
#include "data/store/DatabaseTable.h"
#include "data/store/Query.h"
#include "platform/core/Utf8.h"
#include "tests/data/store/GzipFixture.h"
#include "tests/data/store/StoreFixture.h"

using namespace storetest;

namespace {

TEST(AdRecordValues, LetterBitsAndEndSeconds) {
    struct Case {
        const char16_t* attribute;
        int8_t bits;
    };
    const Case cases[] = {{u"fd", 5}, {u"", 15}, {u"xyz", 0}, {u"sadf", 15}, {u"a", 2}, {u"F", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(AdRecord::letterBits(String(c.attribute)), c.bits) << toUtf8(String(c.attribute));
    }
    EXPECT_EQ(AdRecord::endSeconds(1700000000999.0), 1700000000);
    EXPECT_EQ(AdRecord::endSeconds(1e30), 2147483647);
}

class AdTableTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        m_ads = std::make_unique<AdTable>(m_database);
    }

    int insert(double id, int32_t provider, const char16_t* text) {
        AdRecord ad;
        ad.setId(id);
        ad.setProvider(provider);
        ad.setText(String(text));
        ad.setLetters(AdRecord::letterBits(String()));
        return DatabaseTable(m_database).addRecord(*m_ads, ad, false);
    }

    // What the ads reply handler does for one provider's reply.
    void refresh(int32_t provider, std::initializer_list<double> ids) {
        uint8_t stale = 1;
        ASSERT_EQ(m_ads->setColumnById(provider, AdRecord::Stale, &stale, true), 0);
        for (double id : ids) {
            uint8_t fresh = 0;
            ASSERT_EQ(m_ads->setColumnById(id, AdRecord::Stale, &fresh, false), 0);
            insert(id, provider, u"new");
        }
        ASSERT_EQ(m_ads->deleteByProvider(provider), 0);
    }

    std::unique_ptr<AdTable> m_ads;
};

TEST_F(AdTableTest, RefreshSweepsOnlyTheRepliedProvidersOmittedAds) {
    ASSERT_EQ(insert(1, 3, u"one"), 0);
    ASSERT_EQ(insert(2, 3, u"two"), 0);
    ASSERT_EQ(insert(9, 4, u"other provider"), 0);
    // The same ad id under another provider is a row of its own.
    ASSERT_EQ(insert(1, 4, u"one for four"), 0);
    EXPECT_NE(insert(1, 3, u"again"), 0);

    refresh(3, {1});
    EXPECT_EQ(scalar("select count(*) from ads where col2=3"), 1);
    EXPECT_EQ(scalar("select count(*) from ads where col2=3 and col1=1 and col3=0"), 1);
    EXPECT_EQ(scalar("select count(*) from ads where col2=4"), 2);

    // A stored ad keeps its old contents: the insert of the replied copy fails on the key.
    AdRecord found;
    ASSERT_TRUE(m_ads->findById(1, found));
    EXPECT_EQ(found.provider(), 3);
    EXPECT_TRUE(found.text().equals(u"one"));
    ASSERT_TRUE(m_ads->findById(9, found));
    EXPECT_TRUE(found.text().equals(u"other provider"));
    EXPECT_EQ(found.rowId(), scalar("select rowid from ads where col1=9"));
    EXPECT_NE(found.rowId(), 0);
    EXPECT_FALSE(m_ads->findById(42, found));
}

TEST_F(AdTableTest, CompressedBodyRoundTripsAndEventsEmpty) {
    std::string html = "<b>" + std::string(600, 'z') + "</b>";
    AdRecord ad;
    ad.setId(5);
    ad.setProvider(1);
    ad.setCompressed(true);
    std::string text = base64Text(gzipBytes(html));
    ad.setBody(text.data(), static_cast<int>(text.size()));
    ad.setText12(String(u"keyword"));
    ASSERT_EQ(DatabaseTable(m_database).addRecord(*m_ads, ad, false), 0);
    AdRecord read;
    ASSERT_TRUE(m_ads->findById(5, read));
    EXPECT_TRUE(read.text12().equals(u"keyword"));
    ASSERT_NE(read.bodyText(), nullptr);
    EXPECT_EQ(toUtf8(read.bodyText()->toString()), html);

    AdEventTable events(m_database);
    ASSERT_EQ(DatabaseTable(m_database).addRecord(events, AdEventRecord(5, 1, 100, 2.5, 2), false), 0);
    Query query(m_database);
    const int columns[] = {0, 1, 2, 3, 4};
    AdEventRecord event;
    ASSERT_TRUE(query.open(events, columns, 5));
    ASSERT_TRUE(query.next(events, event));
    EXPECT_EQ(event.typeLetter(), u'w');
    EXPECT_EQ(event.value(), 2.5);
    // Emptied while the cursor is still open.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(scalar("select count(*) from adevents"), 0);
}

}  // namespace
