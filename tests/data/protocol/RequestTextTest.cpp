// The texts each kind of request sends: the common query and form, its own fields and the paging
// fields, checked as whole request targets and bodies against a scripted loopback server.
#include "tests/data/protocol/ProtocolFixture.h"

#include "data/protocol/BrowserRequest.h"
#include "data/protocol/ClientRequest.h"
#include "data/protocol/DeliciousRequest.h"
#include "data/protocol/FacebookRequest.h"
#include "data/protocol/MailItemRequest.h"
#include "data/protocol/NewUserRequest.h"
#include "data/protocol/RssRequest.h"
#include "data/protocol/SearchRequest.h"
#include "data/protocol/TwitterRequest.h"
#include "platform/services/DeviceServices.h"

using namespace protocoltest;

namespace {

// The smallest document that succeeds. It has no paging element, so a request that gets it sends
// one page and stops.
const std::string EmptyReply = "<tolvfeed></tolvfeed>";

// Builds the query that the tests expect after each path. The device name comes from the running
// platform and is encoded like the request's own, so the tests do not depend on the machine. The
// user must be passed already encoded, as "ann+b" for "ann b".
std::string common(const std::string& user = "") {
    StringBuffer device;
    device.appendUrlEncoded(platformName());
    std::string query = "pl=wm&device=" + toUtf8(device.toString()) + "&v=2.6.0&br=.PLGN&dist=";
    if (!user.empty()) {
        query += "&user=" + user;
    }
    return query;
}

// The URL-encoded form of an empty adr element, with the hex digits in lower case; the feed
// requests below carry it just before maxsize.
const std::string EmptyAdr = "&adr=%3cadr%3e%3c%2fadr%3e";

}  // namespace

TEST(RequestTextTest, FeedRefreshOfANewUnregisteredReaderAsksForFiveItems) {
    ScriptedServer server({okReply(EmptyReply)});
    FakeEngine engine;
    RssRequest request(&engine, 22);
    EXPECT_EQ(request.send(), 1);
    EXPECT_EQ(server.target(0), "/tolvfeed/rss?" + common());
    // The body is compared as one string, so the order of the fields is checked along with their
    // values.
    EXPECT_EQ(server.body(0), "&fmt=gzip&pv=2&favfeed=1&c=1&maxitems=10&im=1" + EmptyAdr + "&maxsize=5");
}

TEST(RequestTextTest, RegisteredUserSendsNameAndEncryptedPasswordOnlyWhenThereIsOne) {
    struct Case {
        const char16_t* password;
        bool epw;
    };
    const std::u16string tooLong(200, u'x');
    // The password of 200 characters does not fit the 128-byte block, so it is left out just like
    // an empty one, while the user name is still sent. The case keeps a bare pointer into tooLong,
    // which must therefore outlive the table.
    const Case cases[] = {{u"secret", true}, {u"", false}, {tooLong.c_str(), false}};
    for (const Case& c : cases) {
        ScriptedServer server({okReply(EmptyReply)});
        FakeEngine engine;
        registerUser(u"ann b", c.password);
        ClientRequest request(&engine, 59);
        EXPECT_EQ(request.send(), 1);
        EXPECT_EQ(server.target(0), "/tolvfeed/client?" + common("ann+b"));
        const std::string body = server.body(0);
        if (c.epw) {
            EXPECT_EQ(maskField(body, "epw"), "&epw=*&fmt=gzip&pv=2&maxsize=5");
            // base64 of a 128-byte block, URL-encoded: no raw '+', '/' or '='.
            const std::string epw = body.substr(5, body.find('&', 1) - 5);
            // 128 bytes make 43 base64 groups, 172 characters, and the one '=' at the end grows to
            // three when encoded. That gives at least 174.
            EXPECT_GT(epw.size(), 170u);
            EXPECT_EQ(epw.find_first_of("+/= \n"), std::string::npos);
        } else {
            EXPECT_EQ(body, "&fmt=gzip&pv=2&maxsize=5");
        }
    }
}

TEST(RequestTextTest, MaxsizeFollowsTheDirectoryAndTheArticleLimit) {
    struct Case {
        int nodes;
        int limit;
        const char* maxsize;
    };
    // With no nodes the size is 5 whatever the article limit is. With nodes, the limit decides,
    // and 25 and 26 are the two sides of the step from 85 to 60.
    const Case cases[] = {{0, 26, "5"}, {3, 25, "85"}, {3, 26, "60"}};
    for (const Case& c : cases) {
        ScriptedServer server({okReply(EmptyReply)});
        FakeEngine engine;
        engine.nodeCount = c.nodes;
        settings().setInt(28, c.limit, u"270", 1);
        BrowserRequest request(&engine, 39, String());
        EXPECT_EQ(request.send(), 1);
        EXPECT_EQ(server.body(0), std::string("&fmt=gzip&pv=2&maxsize=") + c.maxsize);
    }
}

TEST(RequestTextTest, SecondPageCarriesRemainAndTheFormIsPutBackBetweenPages) {
    // An empty remain element ends the paging just as an absent one does, so exactly two requests
    // are expected.
    ScriptedServer server({okReply("<tolvfeed><remain>p2</remain></tolvfeed>"),
                           okReply("<tolvfeed><remain></remain></tolvfeed>")});
    FakeEngine engine;
    RssRequest request(&engine, 26);
    EXPECT_EQ(request.send(), 1);
    ASSERT_EQ(server.requests().size(), 2u);
    const std::string form = "&fmt=gzip&pv=2&favfeed=1&c=1&noitems=1&im=1" + EmptyAdr;
    EXPECT_EQ(server.body(0), form + "&maxsize=5");
    // Page fields are added to the form for one page and taken off again. Otherwise this body
    // would still carry the first page's maxsize of 5 in front of the new 85.
    EXPECT_EQ(server.body(1), form + "&maxsize=85&remain=p2");
    EXPECT_EQ(server.target(1), server.target(0));
}

TEST(RequestTextTest, ARepeatedPagingTokenStopsWithAFailure) {
    const std::string page = okReply("<tolvfeed><remain>same</remain></tolvfeed>");
    // The second request sends the token "same" and gets it back, which must stop the paging. The
    // third reply is there so that a request too many would be answered and show up in the count.
    ScriptedServer server({page, page, page});
    FakeEngine engine;
    BrowserRequest request(&engine, 39, String());
    EXPECT_EQ(request.send(), 0);
    EXPECT_EQ(server.requests().size(), 2u);
    ASSERT_EQ(engine.errors.size(), 1u);
}

TEST(RequestTextTest, AServerThatNeverStopsPagingIsCutOffAtThePageLimit) {
    std::vector<std::string> pages;
    // Each page gets a different token, so the check for a repeated one cannot end the run early.
    // The loop makes one reply more than the limit, which would let an extra request through to be
    // counted.
    for (int i = 0; i <= ServerRequest::MaxPages; ++i) {
        pages.push_back(okReply("<tolvfeed><remain>p" + std::to_string(i) + "</remain></tolvfeed>"));
    }
    ScriptedServer server(pages);
    FakeEngine engine;
    BrowserRequest request(&engine, 39, String());
    EXPECT_EQ(request.send(), 0);
    EXPECT_EQ(server.requests().size(), static_cast<size_t>(ServerRequest::MaxPages));
    ASSERT_EQ(engine.errors.size(), 1u);
    EXPECT_NE(engine.errors[0].find("page limit"), std::string::npos);
}

// A refusal is counted only when the server answers with an error element in a readable document.
// An HTTP 500 is a failure of another kind and must leave the count at 0, as must a normal page.
TEST(RequestTextTest, OnlyTheServersErrorDocumentCountsAsARefusal) {
    struct Case {
        std::string reply;
        int refusals;
    };
    const Case cases[] = {
        {okReply("<tolvfeed><error>No such address.</error></tolvfeed>"), 1},
        {okReply(EmptyReply), 0},
        {"HTTP/1.0 500 Server Error\r\nContent-Length: 0\r\n\r\n", 0},
    };
    for (const Case& c : cases) {
        ScriptedServer server({c.reply});
        FakeEngine engine;
        BrowserRequest request(&engine, 39, String());
        const int result = request.send();
        if (c.refusals > 0) {
            EXPECT_EQ(result, 0);
        }
        EXPECT_EQ(engine.refusals, c.refusals) << c.reply;
    }
}

TEST(RequestTextTest, UsageReportAndFeedSettingsGoWithAFeedRequest) {
    ScriptedServer server({okReply(EmptyReply)});
    FakeEngine engine;
    // The report is split in two: the counts 2 and 4 go into the query as t0 and t1, where the
    // third count, 0, has no field, and the four texts go into the form. The name "S&" shows that
    // the texts are encoded, since a raw '&' would start a new field.
    engine.usage = UsageReport{2, 4, 0, String(u"B,S&"), String(u"0,2"), String(u"3,1"), String(u"0,0")};
    settings().setInt(29, 7, u"280", 1);
    settings().setString(6, String(u"north east"), u"userRegion", 1);
    settings().setString(57, String(u"en"), u"locale", 0);
    RssRequest request(&engine, 29);
    EXPECT_EQ(request.send(), 1);
    EXPECT_EQ(server.target(0), "/tolvfeed/rss?" + common() + "&t0=2&t1=4");
    EXPECT_EQ(server.body(0), "&fmt=gzip&pv=2&favfeed=1&c=1&t=7&maxitems=10&im=1&region=north+east&l=en"
                              "&tbn=B%2cS%26&tb0=0%2c2&tb1=3%2c1&tb2=0%2c0" +
                                  EmptyAdr + "&maxsize=5");
}

TEST(RequestTextTest, FolderRequestWithoutArticleLimitSendsNeitherMaxitemsNorNoitems) {
    ScriptedServer server({okReply(EmptyReply)});
    FakeEngine engine;
    // A limit of 0 drops the item field altogether instead of sending maxitems=0.
    settings().setInt(28, 0, u"270", 1);
    RssRequest request(&engine, 29);
    EXPECT_EQ(request.send(), 1);
    EXPECT_EQ(server.body(0), "&fmt=gzip&pv=2&favfeed=1&c=1&im=1" + EmptyAdr + "&maxsize=5");
}

TEST(RequestTextTest, SearchByAddressAndByWords) {
    ScriptedServer server({okReply(EmptyReply), okReply(EmptyReply)});
    FakeEngine engine;
    // The last argument marks the key as an address, and only then is type=url sent. The address
    // is encoded whole, so its own '?' and '=' cannot be taken for parts of the form.
    SearchRequest byAddress(&engine, String(u"http://a.example/rss?x=1"), true);
    EXPECT_EQ(byAddress.send(), 1);
    SearchRequest byWords(&engine, String(u"world news"), false);
    EXPECT_EQ(byWords.send(), 1);
    EXPECT_EQ(server.target(0), "/tolvfeed/search?" + common());
    EXPECT_EQ(server.body(0), "&fmt=gzip&pv=2&key=http%3a%2f%2fa.example%2frss%3fx%3d1&type=url&max=100&maxsize=5");
    EXPECT_EQ(server.body(1), "&fmt=gzip&pv=2&key=world+news&max=100&maxsize=5");
}

TEST(RequestTextTest, FacebookPathHasNoContextPath) {
    ScriptedServer server({okReply(EmptyReply)});
    FakeEngine engine;
    FacebookRequest request(&engine, 20);
    EXPECT_EQ(request.send(), 1);
    // The path starts at the root, without the /tolvfeed prefix that the other requests in these
    // tests have.
    EXPECT_EQ(server.target(0), "/facebook?" + common());
}

TEST(RequestTextTest, MailDeliciousAndTwitterForms) {
    // One server answers all three requests, so the order of the sends below has to match the
    // indexes 0, 1 and 2 used in the checks.
    ScriptedServer server({okReply(EmptyReply), okReply(EmptyReply), okReply(EmptyReply)});
    FakeEngine engine;
    settings().setString(44, String(u"dee"), u"480", 1);
    // The '&' in this password must reach the form as %26, or the server would see the field end
    // after "p".
    settings().setString(45, String(u"p&w"), u"490", 1);
    settings().setString(49, String(u"tw"), u"514", 1);
    settings().setString(50, String(u"tp"), u"515", 1);
    settings().setBool(51, false, u"516", 1);

    MailItemRequest mail(&engine, 53);
    EXPECT_EQ(mail.send(0, String(u"a@b.example"), String(u"hi there")), 1);
    DeliciousRequest delicious(&engine, 16);
    EXPECT_EQ(delicious.send(), 1);
    TwitterRequest twitter(&engine, String(u"look"), String(u"http://x.example/"));
    EXPECT_EQ(twitter.send(), 1);

    EXPECT_EQ(server.target(0), "/tolvfeed/mailitem?" + common());
    // The caller gives only the address and the message; the request itself adds the application
    // name and the tagline.
    EXPECT_EQ(server.body(0),
              "&fmt=gzip&pv=2&address=a%40b.example&msg=hi+there&appname=The+Pellagrin"
              "&tagline=Try+The+Pellagrin+on+your+phone%3a+a+free+edition+made+for+small+screens.&q=1&maxsize=5");
    EXPECT_EQ(server.target(1), "/tolvfeed/delicious?" + common());
    EXPECT_EQ(server.body(1), "&fmt=gzip&pv=2&duser=dee&dpw=p%26w&maxsize=5");
    EXPECT_EQ(server.target(2), "/tolvfeed/twitter?" + common());
    EXPECT_EQ(server.body(2), "&fmt=gzip&pv=2&duser=tw&dpw=tp&message=look&url=http%3a%2f%2fx.example%2f&q=1&maxsize=5");
}

TEST(RequestTextTest, NewUserRequestCarriesTheEncryptedUniqueText) {
    ScriptedServer server({okReply(EmptyReply)});
    FakeEngine engine;
    settings().setInt(5, -5, u"userGmt", 1);
    settings().setString(3, String(u"12345"), u"userZipcode", 1);
    NewUserRequest request(&engine, String(u"R1234"));
    EXPECT_EQ(request.send(), 1);
    EXPECT_EQ(server.target(0), "/tolvfeed/newUser?" + common());
    // The encrypted values are replaced by '*' so that the rest of the body can be compared
    // exactly.
    const std::string body = maskField(maskField(server.body(0), "hash"), "parent");
    // The phone number depends on the machine, and the cell field is expected only when there is
    // one.
    const std::string cell = toUtf8(phoneNumber());
    EXPECT_EQ(body, "&fmt=gzip&pv=2&client=.PLGN&gmt=-5&hash=*" + (cell.empty() ? "" : "&cell=" + cell) +
                        "&zip=12345&parent=*&maxsize=5");
    // Masking hides what the encrypted fields contain, so the unmasked body is searched to show
    // that the unique text is not sent in plain form.
    EXPECT_EQ(server.body(0).find("R1234"), std::string::npos);
}
