// Feed pages: channels of items stored one transaction per channel, the server's article order,
// enclosures, and channels that are cut or fail, checked in the tables afterwards.
#include "tests/data/protocol/ProtocolFixture.h"

#include <sqlite3.h>

#include "data/protocol/FeedReplyParser.h"
#include "data/protocol/RssRequest.h"
#include "data/store/EnclosureRecord.h"
#include "tests/data/store/GzipFixture.h"
#include "tests/support/FuzzSeeds.h"

using namespace protocoltest;

namespace {

// Looks the article up in the database, not in anything the request kept. Each call overwrites
// found, and the record is meaningful when found comes back true.
ArticleRecord article(FakeEngine& engine, double id, bool& found) {
    ArticleRecord record;
    found = engine.articles()->findById(id, record);
    return record;
}

// Item 101 has one enclosure of each sort: an image, a thumb, and a logo with both an attribute
// and a text. Item 102 gives the image address as text instead of in the attribute u. The
// channel's unreadable date and the title inside extra must leave the articles as they are.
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

// A text of the given size split into elements of 512 KB, so that no single text event of the
// parser is large while the element as a whole is.
std::string splitText(size_t size) {
    std::string text;
    // For 8 MB plus one byte this gives sixteen full pieces and a seventeenth of a single byte.
    // The empty element after each piece is what breaks the text into separate events.
    for (size_t at = 0; at < size; at += 512 * 1024) {
        // The template argument is needed because 512 * 1024 is an int and the remaining size a
        // size_t.
        text += std::string(std::min<size_t>(512 * 1024, size - at), 'd');
        text += "<x/>";
    }
    return text;
}

// The reply as the server sends it gzipped: the bytes the reply fuzz target starts from.
void saveGzipSeed(const std::string& reply) {
    const std::vector<std::uint8_t> gz = storetest::gzipBytes(reply);
    testsupport::saveFuzzSeed("reply", gz.data(), gz.size());
}

}  // namespace

// The remain element of page one makes the request fetch another page; page two has none and ends
// it. Feed 11 is listed for its token but has no entry in nodes, so its article is stored without
// giving a folder to reload.
TEST(FeedReplyTest, RefreshPagesStoreEachChannelWithItsToken) {
    const std::string page1 = "<tolvfeed token=\"9\">" + ChannelOne + "<remain>r1</remain></tolvfeed>";
    const std::string page2 = "<tolvfeed><channel id=\"11\" token=\"tok11\"><item id=\"111\"><title>Other</title>"
                              "</item></channel></tolvfeed>";
    // The zero byte is added as a one-character string, because appending the literal "\0" would
    // add nothing.
    testsupport::saveFuzzSeed("reply", page1 + std::string(1, '\0'));
    ScriptedServer server({okReply(page1), okReply(page2)});
    FakeEngine engine;
    engine.nodes[10] = {true, 3, 0x10};
    // The fake engine ignores tokens of feeds that are not in this list, so both have to be here
    // for the token checks to work.
    engine.feeds = {{10, String()}, {11, String()}};
    RssRequest request(&engine, 22);
    EXPECT_EQ(request.send(), 1);
    ASSERT_EQ(server.requests().size(), 2u);

    bool found = false;
    ArticleRecord first = article(engine, 101, found);
    ASSERT_TRUE(found);
    EXPECT_EQ(toUtf8(first.title()), "First");
    // Comes from the attribute h of the title, while the folder on the next line comes from the
    // feed's entry in nodes.
    EXPECT_EQ(first.slot(), 2);
    EXPECT_EQ(first.folderId(), 3);
    EXPECT_EQ(toUtf8(first.link()), "http://a/1");
    EXPECT_EQ(toUtf8(first.author()), "Ann");
    // The item's date in Unix seconds: 1264118400 for the start of 22 January 2010 in UTC, plus
    // 36300 for 10:05.
    EXPECT_EQ(first.date(), 1264154700);
    EXPECT_EQ(toUtf8(first.thumbnail()), "http://a/t.jpg");
    // The attribute u and the element's text, joined by a colon.
    EXPECT_EQ(toUtf8(first.logo()), "none:Local");
    ArticleRecord second = article(engine, 102, found);
    ASSERT_TRUE(found);
    // This item has no enclosure of type thumb, so the address of its image serves as the
    // thumbnail.
    EXPECT_EQ(toUtf8(second.thumbnail()), "http://a/p.jpg");
    EnclosureRecord enclosure;
    ASSERT_TRUE(engine.enclosures()->getForArticle(102, 0, enclosure));
    EXPECT_EQ(toUtf8(enclosure.url()), "http://a/p.jpg");
    // Three enclosures came with the item, but the thumb and the logo became fields of the
    // article, which leaves the image as the one row.
    EXPECT_EQ(engine.enclosures()->countForArticle(101), 1);
    article(engine, 111, found);
    EXPECT_TRUE(found);

    EXPECT_EQ(toUtf8(engine.feedToken(10)), "tok10");
    EXPECT_EQ(toUtf8(engine.feedToken(11)), "tok11");
    // One task for the whole request, not one for each of its two pages.
    ASSERT_EQ(engine.tasks.size(), 1u);
    EXPECT_EQ(engine.tasks[0].type, 43);
    EXPECT_EQ(engine.reloaded, std::vector<double>{3});
}

// A folder is reloaded once per page however many of its channels the page holds, and a page that
// fails still counts for the channels it stored.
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
    // Page one gives 3 and then 4, the order in which the folders first appear, although the last
    // channel of folder 3 comes after that of folder 4. Page two adds the second 4.
    EXPECT_EQ(engine.reloaded, (std::vector<double>{3, 4, 4}));
    std::vector<double> announced;
    // Other notices may be sent as well, so those with this kind and code are picked out; their id
    // is the folder.
    for (const auto& notice : engine.notices) {
        if (notice.kind == 3 && notice.code == 61) {
            announced.push_back(notice.id);
        }
    }
    EXPECT_EQ(announced, (std::vector<double>{3, 4, 4}));
    bool found = false;
    // The error comes after channel 12 was closed, so its article is already committed although
    // send() gave 0.
    article(engine, 5, found);
    EXPECT_TRUE(found);
}

// Item 101 is complete, but its channel is not. Articles and token have to be dropped together:
// with the old token in place the channel can be asked for again, while a new token beside missing
// articles would claim that the reader has them.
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
    // The root's token 9 is read at the very start, yet it is not taken over from a page that
    // failed.
    EXPECT_EQ(engine.serverState()->token(), 0);
}

// The error element divides the page: channels closed before it stay, the one after it is not
// stored. None of these feeds has an entry in nodes, which does not keep their articles from being
// stored.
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

TEST(FeedReplyTest, ArticleOrderPositionsListedArticlesAndDeletesOthersOnlyIfStillUnsaved) {
    FakeEngine engine;
    // Of the four stored articles 23 is the saved one, and the order sent below names 21 alone
    // among them.
    for (double id : {21.0, 22.0, 23.0, 24.0}) {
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
    // Article 9 is not in the database but still takes place 0, so 21 gets place 1.
    EXPECT_EQ(article(engine, 21, found).position(), 1);
    ASSERT_EQ(engine.tasks.size(), 1u);
    // One deletion of the listed ids that keeps an article the user saves before it runs.
    EXPECT_EQ(engine.tasks[0].type, 9);
    // 22 and 24 are missing from the order and unsaved. 23 is missing too, but it is saved and so
    // not listed for deletion.
    EXPECT_EQ(engine.tasks[0].text, "22,24");
    EXPECT_NE(engine.tasks[0].id2, -1.0);
    EXPECT_NE(engine.tasks[0].id2, -2.0);
}

// The server repeats a feed's whole order with each channel; only the articles it moved are
// written again.
TEST(FeedReplyTest, AnOrderListRewritesOnlyTheArticlesItMoves) {
    FakeEngine engine;
    // The stored places 0, 1 and 2 already match the first of the two order lists.
    for (int place = 0; place < 3; ++place) {
        ArticleRecord record;
        record.setId(31 + place);
        record.setFeedId(4);
        record.setPosition(place);
        ASSERT_EQ(engine.storeArticle(4, record), 1);
    }
    sqlite3* connection = engine.db().handle();
    // SQLite counts the rows inserted, updated or deleted through this connection since it was
    // opened, so an equal count later means that nothing was written. The fake engine keeps feed
    // tokens in memory, so the new token "u" does not disturb the count.
    const int before = sqlite3_total_changes(connection);
    ScriptedServer server({okReply("<tolvfeed><channel id=\"4\" token=\"t\"><articles>31,32,33</articles>"
                                   "</channel></tolvfeed>"),
                           okReply("<tolvfeed><channel id=\"4\" token=\"u\"><articles>31,33,32</articles>"
                                   "</channel></tolvfeed>")});
    RssRequest unchanged(&engine, 22);
    EXPECT_EQ(unchanged.send(), 1);
    EXPECT_EQ(sqlite3_total_changes(connection), before);
    RssRequest swapped(&engine, 22);
    EXPECT_EQ(swapped.send(), 1);
    // 31 stays at 0 while 32 goes from 1 to 2 and 33 from 2 to 1, which makes two rows.
    EXPECT_EQ(sqlite3_total_changes(connection), before + 2);
    bool found = false;
    EXPECT_EQ(article(engine, 31, found).position(), 0);
    EXPECT_EQ(article(engine, 32, found).position(), 2);
    EXPECT_EQ(article(engine, 33, found).position(), 1);
}

// Article 1 is accepted before article 2 is refused, so its absence afterwards shows that the
// write was undone.
TEST(FeedReplyTest, ArticleThatCannotBeStoredUndoesItsChannel) {
    const std::string reply = "<tolvfeed><channel id=\"4\" token=\"t\"><item id=\"1\"><title>a</title></item>"
                              "<item id=\"2\"><title>b</title></item></channel></tolvfeed>";
    ScriptedServer server({okReply(reply)});
    FakeEngine engine;
    engine.failStoreId = 2;
    engine.feeds = {{4, String(u"old")}};
    RssRequest request(&engine, 22);
    EXPECT_EQ(request.send(), 0);
    bool found = true;
    article(engine, 1, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(toUtf8(engine.feedToken(4)), "old");
}

// The tokens and the version may move only after the commit, or the reader would claim to have
// articles that were rolled back.
TEST(FeedReplyTest, PageWhoseCommitFailsFailsAndKeepsItsTokensUntilItIsStored) {
    const std::string reply = "<tolvfeed token=\"9\"><channel id=\"4\" token=\"new\"><item id=\"1\"><title>a</title>"
                              "</item></channel></tolvfeed>";
    // A page with no channel, which brings just a token and a version; a failed commit has to hold
    // these back as well.
    const std::string headerOnly = "<tolvfeed token=\"9\" v=\"300\"></tolvfeed>";
    ScriptedServer server({okReply(reply), okReply(headerOnly), okReply(reply)});
    FakeEngine engine;
    engine.feeds = {{4, String(u"old")}};
    // Every commit becomes a rollback, as with a storage layer whose sync fails.
    sqlite3_commit_hook(engine.db().handle(), [](void*) { return 1; }, nullptr);
    // The first pass receives the channel and the second the header alone. The third reply, equal
    // to the first, is left for the request after the loop.
    for (int page = 0; page < 2; ++page) {
        RssRequest request(&engine, 22);
        EXPECT_EQ(request.send(), 0) << page;
        EXPECT_EQ(engine.serverState()->token(), 0) << page;
        EXPECT_EQ(engine.serverState()->latestVersion(), 0) << page;
    }
    EXPECT_EQ(toUtf8(engine.feedToken(4)), "old");
    bool found = true;
    article(engine, 1, found);
    EXPECT_FALSE(found);
    EXPECT_TRUE(engine.notices.empty());

    // Once the store works again the same page is stored whole.
    sqlite3_commit_hook(engine.db().handle(), nullptr, nullptr);
    RssRequest again(&engine, 22);
    EXPECT_EQ(again.send(), 1);
    EXPECT_EQ(toUtf8(engine.feedToken(4)), "new");
    EXPECT_EQ(engine.serverState()->token(), 9);
    article(engine, 1, found);
    EXPECT_TRUE(found);
}

// A field that is too long is shortened, a body that is too long costs its item, and neither fails
// the channel. The four items each take one case: short fields, a plain body, a compressed body
// and an enclosure's caption.
TEST(FeedReplyTest, OversizedFieldsAreCutAndAnOversizedBodySkipsOnlyItsItem) {
    // Nine megabytes of one letter pack into few bytes, so the packed size does not reveal the
    // excess; it shows while inflating.
    const std::vector<std::uint8_t> bomb = storetest::gzipBytes(std::string(9 * 1024 * 1024, 'z'));
    const std::string inflatesTooFar = storetest::base64Text(bomb);
    // The first byte tells the two seeds apart: 0 before raw gzip bytes, 1 before the Base64 text.
    testsupport::saveFuzzSeed("description", std::string(1, '\0') + std::string(bomb.begin(), bomb.end()));
    testsupport::saveFuzzSeed("description", std::string(1, '\1') + inflatesTooFar);
    // Title and author have 5000 bytes each. The link has 4095 letters and a two-byte character,
    // 4097 bytes together, so a bound of 4096 falls inside that character.
    const std::string reply =
        "<tolvfeed><channel id=\"4\" token=\"new\">"
        "<item id=\"1\"><title>" + std::string(5000, 't') + "</title><author>" + std::string(5000, 'a') +
        "</author><link>" + std::string(4095, 'l') + "\xC3\xA9" + "</link></item>"
        "<item id=\"2\"><description>" + splitText(8 * 1024 * 1024 + 1) + "</description></item>"
        "<item id=\"3\"><description c=\"1\">" + inflatesTooFar + "</description>"
        "<enclosure t=\"image/jpeg\">http://a/3.jpg</enclosure></item>"
        "<item id=\"4\"><description>" + std::string(70000, 'c') + "</description>"
        "<enclosure t=\"image/jpeg\">http://a/4.jpg</enclosure></item>"
        "</channel></tolvfeed>";
    saveGzipSeed(reply);
    ScriptedServer server({okReply(reply)});
    FakeEngine engine;
    engine.feeds = {{4, String(u"old")}};
    RssRequest request(&engine, 22);
    EXPECT_EQ(request.send(), 1);

    bool found = false;
    ArticleRecord first = article(engine, 1, found);
    ASSERT_TRUE(found);
    // The text is plain ASCII, so its length in characters can be compared with a bound in bytes.
    EXPECT_EQ(first.title().length(), FeedReplyParser::ShortFieldBytes);
    EXPECT_EQ(first.author().length(), FeedReplyParser::ShortFieldBytes);
    // Cut before the two-byte character that the bound would have split.
    EXPECT_EQ(toUtf8(first.link()), std::string(4095, 'l'));
    // Item 2 is one byte over 8 MB and item 3 inflates to 9 MB. Item 3 also loses its enclosure,
    // although nothing is wrong with the enclosure itself.
    article(engine, 2, found);
    EXPECT_FALSE(found);
    article(engine, 3, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(engine.enclosures()->countForArticle(3), 0);
    article(engine, 4, found);
    ASSERT_TRUE(found);
    EnclosureRecord enclosure;
    ASSERT_TRUE(engine.enclosures()->getForArticle(4, 0, enclosure));
    // The description of 70000 bytes is not too long for a body, so the article stays; as the
    // caption of its image it is cut.
    EXPECT_EQ(enclosure.caption().length(), FeedReplyParser::LongFieldBytes);
    // The skipped items leave the channel whole: its token moves.
    EXPECT_EQ(toUtf8(engine.feedToken(4)), "new");
}

// In the order test above, unlisted and unsaved articles are posted for deletion. Article 22 is
// unlisted and unsaved here too, but the list is longer than what is read of it.
TEST(FeedReplyTest, LongOrderListIsReadOnlyToItsBoundAndRemovesNothing) {
    FakeEngine engine;
    for (double id : {21.0, 22.0}) {
        ArticleRecord record;
        record.setId(id);
        record.setFeedId(4);
        ASSERT_EQ(engine.storeArticle(4, record), 1);
    }
    std::string ids = "21";
    // Each pass adds a comma and seven digits, so the list grows to 2 + 300000 * 8 = 2400002
    // bytes.
    for (int i = 0; i < 300000; ++i) {
        ids += "," + std::to_string(1000000 + i);
    }
    const std::string reply = "<tolvfeed><channel id=\"4\" token=\"t\"><articles>" + ids + "</articles></channel></tolvfeed>";
    saveGzipSeed(reply);
    ScriptedServer server({okReply(reply)});
    RssRequest request(&engine, 22);
    EXPECT_EQ(request.send(), 1);
    bool found = false;
    // 21 stands first, within the part that is read, so it is still given its place.
    EXPECT_EQ(article(engine, 21, found).position(), 0);
    // A cut list says nothing of what it did not reach: article 22 stays.
    EXPECT_TRUE(engine.tasks.empty());
    article(engine, 22, found);
    EXPECT_TRUE(found);
}
