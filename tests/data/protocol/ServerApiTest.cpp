// The server operations: the fields each adds to its request, the raw fields left as the
// screens built them, the chained requests and what is announced afterwards.
#include "tests/data/protocol/ProtocolFixture.h"

#include "data/protocol/ContentServerApi.h"

using namespace protocoltest;

namespace {

// Each test scripts the replies of a loopback server, runs operations of ContentServerApi through
// a FakeEngine and an IdleEngine, and then reads back what was sent. Request bodies are numbered
// in sending order, so body(n) belongs to the n-th request and must be matched to the operation
// that caused it. What an operation tells the rest of the program is read from the engine's
// recorded notices and results. The expected strings are the encoded form text, so separators and
// field order count as much as the values.
const std::string EmptyReply = "<tolvfeed></tolvfeed>";

// The form without the common fields and the ad events, up to "maxsize".
std::string ownFields(const std::string& body) {
    // For example "x=1&pv=2&c=1&adr=5&im=1&maxsize=85" comes out as "&c=1&im=1". A marker that is
    // absent leaves its step without effect.
    std::string fields = body;
    const size_t common = fields.find("&pv=2");
    if (common != std::string::npos) {
        fields = fields.substr(common + 5);
    }
    const size_t adr = fields.find("&adr=");
    if (adr != std::string::npos) {
        // The search starts one past the field's own ampersand, so it stops at the next field and
        // only "&adr=" with its value is cut out.
        fields.erase(adr, fields.find('&', adr + 1) - adr);
    }
    return fields.substr(0, fields.find("&maxsize="));
}

}  // namespace

TEST(ServerApiTest, RawFieldsStayAsTheScreensBuiltThem) {
    ScriptedServer server({okReply(EmptyReply), okReply(EmptyReply), okReply(EmptyReply), okReply(EmptyReply),
                           okReply(EmptyReply)});
    FakeEngine engine;
    ContentServerApi api(engine);
    IdleEngine real;
    // Additions are split at "|" and removals at ";", and empty pieces are dropped: "a&b=c&d||x|"
    // gives two feedadd fields and ";7;;8" gives two feeddelete fields. Inside a piece "&" becomes
    // %26, while "=" stays as it is.
    EXPECT_EQ(api.addFeed(*real, String(u"a&b=c&d||x|"), String(u";7;;8"), 0), 1);
    // With 1 instead of 0 as the last argument the text goes out as feedtype, not feedadd.
    EXPECT_EQ(api.addFeed(*real, String(u"a&b"), String(), 1), 1);
    // Only the part before ";;" reaches the request, so "B" is not sent.
    EXPECT_EQ(api.addFolder(*real, String(u"A;;B")), 1);
    // The id and the new name travel in one field, joined by an encoded carriage return (%0d).
    EXPECT_EQ(api.renameFeed(*real, String(u"My news"), 42), 1);
    EXPECT_EQ(api.addFolderWithId(*real, String(u"PLGN_c"), 9, true), 1);
    EXPECT_EQ(ownFields(server.body(0)), "&favfeed=1&c=1&noitems=1&im=1&feedadd=a%26b=c%26d&feedadd=x"
                                         "&feeddelete=7&feeddelete=8");
    EXPECT_EQ(ownFields(server.body(1)), "&favfeed=1&c=1&noitems=1&im=1&feedtype=a%26b");
    EXPECT_EQ(ownFields(server.body(2)), "&favfeed=1&c=1&noitems=1&im=1&folderadd=A");
    EXPECT_EQ(ownFields(server.body(3)), "&favfeed=1&c=1&noitems=1&im=1&feedname=42%0dMy+news");
    EXPECT_EQ(ownFields(server.body(4)), "&favfeed=1&c=1&noitems=1&im=1&folderadd=9%0dPLGN_c%0d`");
}

TEST(ServerApiTest, FeedRefreshListsOnlyRealFeedsWithTheirTokens) {
    ScriptedServer server({okReply(EmptyReply)});
    FakeEngine engine;
    engine.serverState()->setToken(555);
    // Of these four, -4 is left out of the token list, and -1 is sent with the server state's
    // token 555 rather than its own "a". Feeds 12 and -6 keep their tokens and their order.
    engine.feeds = {{-1, String(u"a")}, {-4, String(u"b")}, {12, String(u"t12")}, {-6, String(u"t6")}};
    engine.nodeCount = 4;
    ContentServerApi api(engine);
    IdleEngine real;
    EXPECT_EQ(api.updateFeeds(*real), 1);
    EXPECT_EQ(ownFields(server.body(0)), "&favfeed=1&c=1&maxitems=10&im=1&tokens=-1,555;12,t12;-6,t6;");
}

TEST(ServerApiTest, FolderRefreshOfAFeedAsksForItByRemainOnTheFirstPage) {
    ScriptedServer server({okReply(EmptyReply), okReply(EmptyReply)});
    FakeEngine engine;
    engine.feeds = {{12, String(u"t12")}};
    ContentServerApi api(engine);
    IdleEngine real;
    // Id 0 asks with noitems=1 and lists no feed token. Id 12 drops noitems, adds "12,t12" to the
    // tokens and names the feed again in remain.
    EXPECT_EQ(api.updateFolderFeeds(*real, 0), 1);
    EXPECT_EQ(api.updateFolderFeeds(*real, 12), 1);
    EXPECT_EQ(server.body(0).find("&remain="), std::string::npos);
    // The ampersand at the end of the needle pins the end of the token list: here nothing may
    // follow "-1,0;".
    EXPECT_NE(server.body(0).find("&sfp=1&noitems=1&tokens=-1,0;&"), std::string::npos);
    EXPECT_NE(server.body(1).find("&sfp=1&tokens=-1,0;12,t12&"), std::string::npos);
    EXPECT_NE(server.body(1).find("&maxsize=85&remain=12"), std::string::npos);
    ASSERT_EQ(engine.notices.size(), 2u);
    EXPECT_EQ(engine.notices[1].code, 61);
    EXPECT_EQ(engine.notices[1].id, 12);
}

TEST(ServerApiTest, MailLinkSendsAnInviteForOneCharacterAndTheAdWhenStored) {
    ScriptedServer server({okReply(EmptyReply), okReply(EmptyReply), okReply(EmptyReply)});
    FakeEngine engine;
    engine.storedAdId = 77;
    ContentServerApi api(engine);
    IdleEngine real;
    // A one-character link is sent as invite, a longer one as url. The third call also passes "y",
    // but its id 77 equals the stored ad's, so the ad's title, address and text are sent instead.
    EXPECT_EQ(api.mailLink(*real, true, 1, String(u"a@b"), String(u"m"), String(u"y")), 1);
    EXPECT_EQ(api.mailLink(*real, true, 1, String(u"a@b"), String(u"m"), String(u"http://l/")), 1);
    EXPECT_EQ(api.mailLink(*real, false, 77, String(u"a@b"), String(u"m"), String(u"y")), 1);
    EXPECT_EQ(server.body(0).find("&pv=2&invite=y&address=a%40b&msg=m&"), server.body(0).find("&pv=2"));
    EXPECT_NE(server.body(1).find("&pv=2&url=http%3a%2f%2fl%2f&address="), std::string::npos);
    EXPECT_NE(server.body(2).find("&pv=2&title=Advertisement&url=http%3a%2f%2fad.example%2f&f=&d=Buy&address="),
              std::string::npos);
    EXPECT_NE(server.body(2).find("&q=1&maxsize"), std::string::npos);
    EXPECT_EQ(server.body(0).find("&q=1"), std::string::npos);
}

TEST(ServerApiTest, OperationsThatSendNothing) {
    FakeEngine engine;
    ContentServerApi api(engine);
    IdleEngine real;
    // No server runs in this test. The address points at an unused local port, so an operation
    // that did try to connect would find nobody there to answer.
    setenv("TOLVANE_SERVER_URL", ("http://127.0.0.1:" + std::to_string(LoopbackPeer::unusedPort())).c_str(), 1);
    EXPECT_EQ(api.acknowledge(*real, String(u"x")), 1);
    EXPECT_EQ(api.postToFacebook(*real, String(u"t"), String(u"u")), 0);
    // The operation still reports to the engine: one result with code 67 and no values.
    EXPECT_EQ(api.postEmptyResult(*real, 4), 1);
    ASSERT_EQ(engine.results.size(), 1u);
    EXPECT_EQ(engine.results[0].code, 67);
    EXPECT_TRUE(engine.results[0].values.isEmpty());
}

TEST(ServerApiTest, AccountIsAnnouncedAndGetsItsFoldersOnlyWhenCreated) {
    {
        ScriptedServer server({okReply("<tolvfeed><error>Name taken</error></tolvfeed>")});
        FakeEngine engine;
        engine.browseFolders = {3, 4};
        ContentServerApi api(engine);
        IdleEngine real;
        // An error reply makes the call return 0 and ends the chain: the two browse folders cause
        // no request and nothing is announced.
        EXPECT_EQ(api.createUser(*real, String(u"a@b"), false, String(u"ann")), 0);
        EXPECT_EQ(server.requests().size(), 1u);
        EXPECT_TRUE(engine.notices.empty());
    }
    {
        ScriptedServer server({okReply("<tolvfeed><username>ann</username><password>pw1</password></tolvfeed>"),
                               okReply(EmptyReply), okReply(EmptyReply), okReply(EmptyReply)});
        FakeEngine engine;
        engine.browseFolders = {3, 4};
        ContentServerApi api(engine);
        IdleEngine real;
        EXPECT_EQ(api.createUser(*real, String(u"a@b"), true, String(u"ann")), 1);
        // One request creates the account, one goes to the browser address, and one follows for
        // each of the two browse folders, in the order 3, 4.
        ASSERT_EQ(server.requests().size(), 4u);
        const std::string first = server.body(0);
        EXPECT_NE(first.find("&username=ann&email=a%40b&unique=E"), std::string::npos);
        // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
        EXPECT_EQ(server.target(1).rfind("/tolvfeed/browser?", 0), 0u);
        EXPECT_NE(server.body(2).find("&folderadd=3%0dPLGN_c%0d_"), std::string::npos);
        EXPECT_NE(server.body(3).find("&folderadd=4%0dPLGN_c%0d_"), std::string::npos);
        ASSERT_EQ(engine.notices.size(), 1u);
        EXPECT_EQ(engine.notices[0].code, 58);
        EXPECT_EQ(engine.notices[0].text1, "ann");
        // The second text stays empty although the reply carried a password.
        EXPECT_EQ(engine.notices[0].text2, "");
    }
}
