// The "adr" upload document built from ad-event rows, and the reports queued for shown ads.
#include "tests/data/protocol/ProtocolFixture.h"

#include "data/protocol/AdEventsDocument.h"
#include "data/protocol/AdTracker.h"

using namespace protocoltest;

// A row holds, in order, the ad id, the provider, the time, the amount written as f, and the event
// kind.
TEST(AdEventsTest, DocumentGroupsEventsByProviderAndAd) {
    struct Case {
        std::vector<AdEventRow> rows;
        const char* document;
    };
    // Neighbouring rows with the same provider and ad share one element. Ad id 0 is the exception:
    // its rows each get their own "no-ad" element. Provider -1 is written as p="0" and opens a new
    // provider element per row, with an empty token where provider 0 has "0". The amount loses its
    // fraction, so 2.5 becomes f="2", and a zero amount leaves the attribute out.
    const Case cases[] = {
        {{}, "<adr></adr>"},
        {{{7, 3, 10, 0, 0}, {7, 3, 12, 0, 2}},
         "<adr><provider p=\"3\" token=\"\"><ad id=\"7\"><event type=\"i\" t=\"10\"/><event type=\"w\" t=\"12\"/>"
         "</ad></provider></adr>"},
        {{{0, 0, 1, 0, 1}, {0, 0, 2, 0, 1}, {0, 0, 3, 0, 1}},
         "<adr><provider p=\"0\" token=\"0\"><ad id=\"no-ad\"><event type=\"b\" t=\"1\"/></ad>"
         "<ad id=\"no-ad\"><event type=\"b\" t=\"2\"/></ad><ad id=\"no-ad\"><event type=\"b\" t=\"3\"/></ad>"
         "</provider></adr>"},
        {{{5, 1, 1, 0, 2}, {5, 1, 2, 2.5, 7}, {6, 1, 3, 0, 4}},
         "<adr><provider p=\"1\" token=\"\"><ad id=\"5\"><event type=\"w\" t=\"1\"/><event type=\"w\" t=\"2\" f=\"2\"/>"
         "</ad><ad id=\"6\"><event type=\"e\" t=\"3\"/></ad></provider></adr>"},
        {{{9, -1, 1, 0, 3}, {9, -1, 2, 0, 3}, {9, 2, 3, 0, 9}},
         "<adr><provider p=\"0\" token=\"\"><ad id=\"9\"><event type=\"p\" t=\"1\"/></ad></provider>"
         "<provider p=\"0\" token=\"\"><ad id=\"9\"><event type=\"p\" t=\"2\"/></ad></provider>"
         "<provider p=\"2\" token=\"\"><ad id=\"9\"><event type=\"p\" t=\"3\"/></ad></provider></adr>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUtf8(AdEventsDocument::build(c.rows)), c.document);
    }
}

TEST(AdEventsTest, ReportsGoOnlyForAdsWithAReportText) {
    FakeEngine engine;
    ParamList values;
    values.put(7, String(u"http://l"));
    AdInfo silent(values);
    // Without a value under key 0 the ad has number -1.
    EXPECT_EQ(silent.number, -1);
    AdTracker::reportView(engine, silent);
    EXPECT_TRUE(engine.submitted.empty());

    // Key 5 holds the report text. Its absence is what kept the first ad from being reported.
    values.put(5, String(u"rep"));
    values.put(0, String(u"42"));
    AdInfo ad(values);
    ad.firstText = String(u"tab");
    ad.secondText = String(u"url");
    EXPECT_EQ(ad.number, 42);
    AdTracker::reportClick(engine, ad);
    ASSERT_EQ(engine.submitted.size(), 1u);
    EXPECT_EQ(engine.submitted[0].type, 65);
    EXPECT_EQ(engine.submitted[0].text1, "rep");
    EXPECT_EQ(engine.submitted[0].text2.rfind("click,", 0), 0u);
    // The time stamp varies from run to run, so the prefix and the total length are compared
    // instead of the full text.
    EXPECT_EQ(engine.submitted[0].text2.size(), std::string("click,2010-01-22T10:05:00").size());
    // The two texts cross over: secondText travels as text3 and firstText as text4.
    EXPECT_EQ(engine.submitted[0].text3, "url");
    EXPECT_EQ(engine.submitted[0].text4, "tab");
}
