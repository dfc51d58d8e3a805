// Ads inside feed replies stored per provider (new ads added, known ones kept, missing ones
// swept), and the ad events that travel with feed requests until a reply confirms them.
#include "tests/data/protocol/ProtocolFixture.h"

#include "data/protocol/ClientRequest.h"
#include "data/protocol/RssRequest.h"
#include "data/store/AdEventRecord.h"
#include "data/store/AdRecord.h"
#include "tests/support/FuzzSeeds.h"

using namespace protocoltest;

namespace {

// The assertion needs a void function, and its failure leaves this helper but not the calling
// test.
void storeAd(FakeEngine& engine, double id, int32_t provider, const char16_t* text) {
    AdRecord ad;
    ad.setId(id);
    ad.setProvider(provider);
    ad.setText(String(text));
    ASSERT_EQ(DatabaseTable(engine.db()).addRecord(*engine.ads(), ad, false), 0);
}

int adEventCount(FakeEngine& engine) {
    // Starts at -1 so that a count that writes nothing cannot pass for an empty table.
    int count = -1;
    DatabaseTable(engine.db()).count(&count, *engine.adEvents(), nullptr, nullptr, 0, nullptr, nullptr);
    return count;
}

}  // namespace

// Three stored ads meet a reply for provider 3 that lists ads 1 and 2: ad 1 is new, ad 2 is known,
// ad 9 is missing from the reply, and ad 5 belongs to provider 4 and must not be touched.
TEST(AdsReplyTest, FeedReplyAdsAreAddedKeptAndSweptPerProvider) {
    const std::string reply =
        "<tolvfeed><ads p=\"3\">"
        "<ad id=\"1\" end=\"1266000000999\" n=\"2\" mma=\"m1\" l=\"fs\"><img src=\"http://ad/1.jpg\"></img>"
        "<text>Buy one</text><description>Plain body</description><link t=\"w\">http://one/</link>"
        "<link t=\"p\">555</link><link t=\"e\">x</link><k>key</k><unknown><text>not the text</text></unknown></ad>"
        "<note>passed over</note>"
        "<ad id=\"2\"><img src=\"http://ad/2.jpg\"></img><text>New text</text></ad>"
        "</ads></tolvfeed>";
    testsupport::saveFuzzSeed("reply", reply);
    ScriptedServer server({okReply(reply)});
    FakeEngine engine;
    storeAd(engine, 2, 3, u"Old text");
    storeAd(engine, 9, 3, u"Gone");
    storeAd(engine, 5, 4, u"Other provider");
    ClientRequest request(&engine, 59);
    EXPECT_EQ(request.send(), 1);

    AdRecord ad;
    ASSERT_TRUE(engine.ads()->findById(1, ad));
    EXPECT_EQ(ad.provider(), 3);
    EXPECT_FALSE(ad.stale());
    EXPECT_EQ(ad.letters(), 9);
    // The attribute is in milliseconds and the record keeps whole seconds: 1266000000999 / 1000
    // gives 1266000000.
    EXPECT_EQ(ad.end(), 1266000000);
    EXPECT_EQ(ad.n(), 2);
    EXPECT_EQ(toUtf8(ad.mma()), "m1");
    EXPECT_EQ(toUtf8(ad.image()), "http://ad/1.jpg");
    // The text element nested in the unknown element comes later in the reply and must not replace
    // this one.
    EXPECT_EQ(toUtf8(ad.text()), "Buy one");
    EXPECT_EQ(toUtf8(ad.webLink()), "http://one/");
    EXPECT_EQ(toUtf8(ad.phoneLink()), "555");
    EXPECT_TRUE(ad.emailLink());
    EXPECT_EQ(toUtf8(ad.text12()), "key");
    EXPECT_FALSE(ad.compressed());
    std::unique_ptr<StringBuffer> body = ad.bodyText();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(toUtf8(body->toString()), "Plain body");

    AdRecord known;
    ASSERT_TRUE(engine.ads()->findById(2, known));
    // A known ad keeps its stored fields even though the reply carries "New text" for it.
    EXPECT_EQ(toUtf8(known.text()), "Old text");
    EXPECT_FALSE(known.stale());
    AdRecord other;
    EXPECT_FALSE(engine.ads()->findById(9, other));
    EXPECT_TRUE(engine.ads()->findById(5, other));

    // Only the new ad's image is fetched.
    ASSERT_EQ(engine.tasks.size(), 1u);
    EXPECT_EQ(engine.tasks[0].type, 49);
    EXPECT_EQ(engine.tasks[0].id1, 1);
    EXPECT_EQ(engine.tasks[0].id2, 100);
    // The task text is the image address with "ad" put in front.
    EXPECT_EQ(engine.tasks[0].text, "adhttp://ad/1.jpg");
    ASSERT_EQ(engine.notices.size(), 1u);
    EXPECT_EQ(engine.notices[0].code, 47);
}

// A reply that ends in the middle of an element must have no effect at all. Ad 1 is complete
// before the cut and still must not be stored, and ad 9, which the reply lacks, must be neither
// removed nor left marked stale.
TEST(AdsReplyTest, CutAdsElementLeavesTheStoredAdsAsTheyWere) {
    const std::string cut = "<tolvfeed><ads p=\"3\"><ad id=\"1\"><text>New</text></ad><ad id=\"4\"><text>Ha";
    testsupport::saveFuzzSeed("reply", cut);
    ScriptedServer server({okReply(cut)});
    FakeEngine engine;
    storeAd(engine, 9, 3, u"Kept");
    ClientRequest request(&engine, 59);
    EXPECT_EQ(request.send(), 0);
    AdRecord ad;
    ASSERT_TRUE(engine.ads()->findById(9, ad));
    EXPECT_FALSE(ad.stale());
    EXPECT_FALSE(engine.ads()->findById(1, ad));
    EXPECT_TRUE(engine.tasks.empty());
    EXPECT_TRUE(engine.notices.empty());
}

TEST(AdsReplyTest, AdEventsGoWithEveryFeedRequestUntilAReplySucceeds) {
    // The first reply is well formed but carries an error element, which makes the send fail. The
    // second is empty and counts as a success.
    ScriptedServer server({okReply("<tolvfeed><error>busy</error></tolvfeed>"), okReply("<tolvfeed></tolvfeed>")});
    FakeEngine engine;
    DatabaseTable table(engine.db());
    ASSERT_EQ(table.addRecord(*engine.adEvents(), AdEventRecord(7, 3, 12, 0, 2), false), 0);
    ASSERT_EQ(table.addRecord(*engine.adEvents(), AdEventRecord(7, 3, 10, 2.5, 0), false), 0);
    ASSERT_EQ(table.addRecord(*engine.adEvents(), AdEventRecord(0, 0, 5, 0, 1), false), 0);

    RssRequest failed(&engine, 22);
    EXPECT_EQ(failed.send(), 0);
    // All three rows survive the failed send, so the second request can carry them again. They are
    // deleted once that one succeeds.
    EXPECT_EQ(adEventCount(engine), 3);
    RssRequest delivered(&engine, 22);
    EXPECT_EQ(delivered.send(), 1);
    EXPECT_EQ(adEventCount(engine), 0);

    StringBuffer encoded;
    // Provider 0 comes first although its row was added last, while the two events of ad 7 stay in
    // the order they were added, time 12 before time 10. The amount 2.5 is sent as 2.
    encoded.appendUrlEncoded(String(u"<adr><provider p=\"0\" token=\"0\"><ad id=\"no-ad\"><event type=\"b\" t=\"5\"/>"
                                    u"</ad></provider><provider p=\"3\" token=\"\"><ad id=\"7\"><event type=\"w\" "
                                    u"t=\"12\"/><event type=\"i\" t=\"10\" f=\"2\"/></ad></provider></adr>"));
    const std::string adr = "&adr=" + toUtf8(encoded.toString()) + "&";
    // Both bodies must hold the same parameter, since nothing was removed between the two sends.
    // The surrounding ampersands make sure the value is matched to its end.
    EXPECT_NE(server.body(0).find(adr), std::string::npos) << server.body(0);
    EXPECT_NE(server.body(1).find(adr), std::string::npos);
}
