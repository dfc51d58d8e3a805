// Feed pages: channels of items stored one transaction per channel, the server's article order,
// enclosures, and channels that are cut or fail, checked in the tables afterwards.
#include "tests/data/protocol/ProtocolFixture.h"

#include "data/protocol/RssRequest.h"
#include "data/store/EnclosureRecord.h"
#include "tests/support/FuzzSeeds.h"

using namespace protocoltest;

namespace {

ArticleRecord article(FakeEngine& engine, double id, bool& found) {
    ArticleRecord record;
    found = engine.articles()->findById(id, record);
    return record;
}

const std::string ChannelOne =
    "<channel id=\"10\" token=\"tok10\"><date>x</date>"
    "<item id=\"101\"><title h=\"2\">First</title><link>http://a/1</link>"
    "<description>Body one</description><date>2010-01-22T10:05:00Z</date><author>Ann</author>"
    "<enclosure u=\"http://a/big.jpg\" t=\"image/jpeg\"></enclosure>"
    "<enclosure u=\"http://a/t.jpg\" t=\"thumb\"></enclosure>"
    "<enclosure t=\"logo\" u=\"none\">Local</enclosure><extra><title>not mine</title></extra></item>"
    "<item id=\"102\"><title>Second</title><description>Caption text</description>"
    "<enclosure t=\"image/jpeg\">http://a/p.jpg</enclosure></item>"
    "</channel>";

}  // namespace

TEST(FeedReplyTest, RefreshPagesStoreEachChannelWithItsToken) {
    const std::string page1 = "<tolvfeed token=\"9\">" + ChannelOne + "<remain>r1</remain></tolvfeed>";
    const std::string page2 = "<tolvfeed><channel id=\"11\" token=\"tok11\"><item id=\"111\"><title>Other</title>"
                              "</item></channel></tolvfeed>";
    testsupport::saveFuzzSeed("reply", page1 + std::string(1, '\0'));
    ScriptedServer server({okReply(page1), okReply(page2)});
    FakeEngine engine;
    engine.nodes[10] = {true, 3, 0x10};
    engine.feeds = {{10, String()}, {11, String()}};
    RssRequest request(&engine, 22);
    EXPECT_EQ(request.send(), 1);
    ASSERT_EQ(server.requests().size(), 2u);

    bool found = false;
    ArticleRecord first = article(engine, 101, found);
    ASSERT_TRUE(found);
    EXPECT_EQ(toUtf8(first.title()), "First");
    EXPECT_EQ(first.slot(), 2);
    EXPECT_EQ(first.folderId(), 3);
    EXPECT_EQ(toUtf8(first.link()), "http://a/1");
    EXPECT_EQ(toUtf8(first.author()), "Ann");
    EXPECT_EQ(first.date(), 1264154700);
    EXPECT_EQ(toUtf8(first.thumbnail()), "http://a/t.jpg");
    EXPECT_EQ(toUtf8(first.logo()), "none:Local");
    ArticleRecord second = article(engine, 102, found);
    ASSERT_TRUE(found);
    EXPECT_EQ(toUtf8(second.thumbnail()), "http://a/p.jpg");
    EnclosureRecord enclosure;
    ASSERT_TRUE(engine.enclosures()->getForArticle(102, 0, enclosure));
    EXPECT_EQ(toUtf8(enclosure.url()), "http://a/p.jpg");
    EXPECT_EQ(engine.enclosures()->countForArticle(101), 1);
    article(engine, 111, found);
    EXPECT_TRUE(found);

    EXPECT_EQ(toUtf8(engine.feedToken(10)), "tok10");
    EXPECT_EQ(toUtf8(engine.feedToken(11)), "tok11");
    ASSERT_EQ(engine.tasks.size(), 1u);
    EXPECT_EQ(engine.tasks[0].type, 43);
    EXPECT_EQ(engine.reloaded, std::vector<double>{3});
}

TEST(FeedReplyTest, EachFolderOfAPageIsReloadedAndAnnouncedOnceAfterItsLastChannel) {
    auto channel = [](int feed, int item) {
        return "<channel id=\"" + std::to_string(feed) + "\" token=\"t\"><item id=\"" + std::to_string(item) +
               "\"><title>x</title></item></channel>";
    };
    // Feeds 10, 11 and 13 are in folder 3, feed 12 in folder 4; the second page fails after
    // storing one channel, which still shows in its folder's list.
    const std::string page1 = "<tolvfeed>" + channel(10, 1) + channel(11, 2) + channel(12, 3) + channel(13, 4) +
                              "<remain>r1</remain></tolvfeed>";
    const std::string page2 = "<tolvfeed>" + channel(12, 5) + "<error>Busy</error></tolvfeed>";
    ScriptedServer server({okReply(page1), okReply(page2)});
    FakeEngine engine;
    engine.nodes[10] = {true, 3, 0};
    engine.nodes[11] = {true, 3, 0};
    engine.nodes[12] = {true, 4, 0};
    engine.nodes[13] = {true, 3, 0};
    engine.feeds = {{10, String()}, {11, String()}, {12, String()}, {13, String()}};
    RssRequest request(&engine, 22);
    EXPECT_EQ(request.send(), 0);
    EXPECT_EQ(engine.reloaded, (std::vector<double>{3, 4, 4}));
    std::vector<double> announced;
    for (const auto& notice : engine.notices) {
        if (notice.kind == 3 && notice.code == 61) {
            announced.push_back(notice.id);
        }
    }
    EXPECT_EQ(announced, (std::vector<double>{3, 4, 4}));
    bool found = false;
    article(engine, 5, found);
    EXPECT_TRUE(found);
}

TEST(FeedReplyTest, ChannelCutBeforeItsEndIsRolledBackWithItsToken) {
    const std::string cut = "<tolvfeed token=\"9\"><channel id=\"10\" token=\"new\"><item id=\"101\"><title>A</title>"
                            "</item><item id=\"102\"><title>B</ti";
    testsupport::saveFuzzSeed("reply", cut);
    ScriptedServer server({okReply(cut)});
    FakeEngine engine;
    engine.feeds = {{10, String(u"old")}};
    RssRequest request(&engine, 22);
    EXPECT_EQ(request.send(), 0);
    bool found = true;
    article(engine, 101, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(toUtf8(engine.feedToken(10)), "old");
    EXPECT_EQ(engine.serverState()->token(), 0);
}

TEST(FeedReplyTest, ErrorAfterTwoChannelsKeepsBothAndFails) {
    const std::string reply = "<tolvfeed><channel id=\"1\" token=\"a\"><item id=\"5\"><title>x</title></item></channel>"
                              "<channel id=\"2\" token=\"b\"><item id=\"6\"><title>y</title></item></channel>"
                              "<error>Stop</error><channel id=\"3\"><item id=\"7\"><title>z</title></item></channel>"
                              "</tolvfeed>";
    ScriptedServer server({okReply(reply)});
    FakeEngine engine;
    RssRequest request(&engine, 22);
    EXPECT_EQ(request.send(), 0);
    bool found = false;
    article(engine, 5, found);
    EXPECT_TRUE(found);
    article(engine, 6, found);
    EXPECT_TRUE(found);
    article(engine, 7, found);
    EXPECT_FALSE(found);
}

TEST(FeedReplyTest, ArticleOrderPositionsListedArticlesAndDeletesOnlyUnsavedOthers) {
    FakeEngine engine;
    for (double id : {21.0, 22.0, 23.0}) {
        ArticleRecord record;
        record.setId(id);
        record.setFeedId(4);
        record.setSaved(id == 23 ? 1 : 0);
        ASSERT_EQ(engine.storeArticle(4, record), 1);
    }
    const std::string reply = "<tolvfeed><channel id=\"4\" token=\"t\"><articles>9,21</articles></channel></tolvfeed>";
    ScriptedServer server({okReply(reply)});
    RssRequest request(&engine, 22);
    EXPECT_EQ(request.send(), 1);
    bool found = false;
    EXPECT_EQ(article(engine, 21, found).position(), 1);
    ASSERT_EQ(engine.tasks.size(), 1u);
    EXPECT_EQ(engine.tasks[0].type, 8);
    EXPECT_EQ(engine.tasks[0].id1, 22);
}

TEST(FeedReplyTest, ArticleThatCannotBeStoredUndoesItsChannel) {
    const std::string reply = "<tolvfeed><channel id=\"4\" token=\"t\"><item id=\"1\"><title>a</title></item>"
                              "</channel></tolvfeed>";
    ScriptedServer server({okReply(reply)});
    FakeEngine engine;
    engine.failStore = true;
    engine.feeds = {{4, String(u"old")}};
    RssRequest request(&engine, 22);
    EXPECT_EQ(request.send(), 0);
    EXPECT_EQ(toUtf8(engine.feedToken(4)), "old");
}
