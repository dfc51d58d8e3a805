// Replies read through the requests: the reply header, paging and account elements, server
// errors, cut and gzip bodies, images, full stories and the ad server's reply. The documents are
// written by hand from the reply elements the reader understands.
#include "tests/data/protocol/ProtocolFixture.h"

#include "data/protocol/AdsRequest.h"
#include "data/protocol/BrowserRequest.h"
#include "data/protocol/ClientRequest.h"
#include "data/protocol/ContentRequest.h"
#include "data/protocol/FeedReplyParser.h"
#include "data/protocol/ImageRequest.h"
#include "data/protocol/NewUserRequest.h"
#include "data/protocol/RssRequest.h"
#include "data/protocol/StreamToCache.h"
#include "data/store/CacheRecord.h"
#include "data/store/Query.h"
#include "platform/core/ByteArrayInputStream.h"
#include "platform/core/Crc32.h"
#include "platform/os/FileSync.h"
#include "platform/services/CacheFiles.h"

#include <algorithm>
#include <filesystem>
#include "tests/support/FuzzSeeds.h"

using namespace protocoltest;

namespace {

// A gzip member whose one deflate block is stored (not compressed).
std::string storedGzip(const std::string& data) {
    // The explicit size of 10 is needed because the header holds zero bytes; built from the
    // pointer alone, the string would end after the first three bytes.
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    // A stored block gives its size in 16 bits, so data must stay below 65536 bytes or the length
    // wraps. The longest text passed in here is 40 * 1024 = 40960 bytes.
    const uint16_t length = static_cast<uint16_t>(data.size());
    // The low bit marks this as the last block and the two type bits are 0 for stored. The rest of
    // the byte is padding, since the length has to start on a byte boundary.
    out += '\x01';
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    // The complement of the length follows as a check, low byte first. For 40960 (0xA000) the four
    // bytes are 00 A0 FF 5F.
    out += static_cast<char>(~length & 0xFF);
    out += static_cast<char>((~length >> 8) & 0xFF);
    out += data;
    const uint32_t crc = crc32Update(0, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    // The trailer is the checksum of the plain data and then its size, four bytes each with the
    // low byte first. CutStoryLeavesTheStoredOneAsItWas cuts off exactly these 8 bytes.
    for (uint32_t word : {crc, static_cast<uint32_t>(data.size())}) {
        for (int shift = 0; shift < 32; shift += 8) {
            out += static_cast<char>((word >> shift) & 0xFF);
        }
    }
    return out;
}

std::filesystem::path storyFolderOf(double id) {
    return std::filesystem::path(toUtf8(cacheFolderPath(u"full"))) / toUtf8(cacheItemFolderName(id));
}

// The names in the story cache that belong to the entry of the id: its file and any temp file.
std::vector<std::string> storyFilesOf(double id) {
    std::vector<std::string> names;
    // The cast to a whole number matters: to_string of the double itself would give "33.000000",
    // which matches no file name.
    const std::string own = std::to_string(static_cast<long long>(id));
    // With an error code the iterator does not throw for a folder that does not exist yet; the
    // loop then has nothing to visit and the result is an empty list.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(storyFolderOf(id), error)) {
        const std::string name = entry.path().filename().string();
        // The dot after the id is part of the match, so id 31 does not pick up a file such as
        // "310.dat". The second form, with a leading dot, is the temp file.
        if (name.rfind(own + ".", 0) == 0 || name.rfind("." + own + ".", 0) == 0) {
            names.push_back(name);
        }
    }
    // A directory is listed in no fixed order, so the names are sorted to let tests compare the
    // whole list.
    std::sort(names.begin(), names.end());
    return names;
}

// Counts the story cache's database rows for the id, where storyFilesOf looks at the disk. Tests
// use both, because a failed store must leave neither a file nor a row. A query that does not open
// counts as 0 rows.
int cacheRowsOf(FakeEngine& engine, double id) {
    Query query(engine.db());
    query.whereDouble(0, QueryEqual, id);
    const int columns[] = {3};
    CacheRecord row;
    int rows = 0;
    if (query.open(*engine.fileCache(u"full"), columns, 1)) {
        while (query.next(*engine.fileCache(u"full"), row)) {
            ++rows;
        }
    }
    return rows;
}

// Hands out a long story and notes, near its end, how much of it is on disk already.
class LongStory : public InputStream {
public:
    int readBytes(std::uint8_t* buffer, int n) override {
        if (m_sent >= Length) {
            return -1;
        }
        // Measured once, before the last bytes are handed out, so the reader cannot have finished
        // its file yet. The window is 4096 bytes: reads of 4096 start their last one at 520192 and
        // hit it, but larger reads may step over it and leave the value at -1.
        if (m_sent >= Length - 4096 && m_onDisk < 0) {
            m_onDisk = bytesOnDisk();
        }
        const int part = std::min(n, Length - m_sent);
        for (int k = 0; k < part; ++k) {
            // The letter changes after each 1000 bytes and the alphabet starts again after 26000,
            // so the expected byte at any position can be worked out without keeping a copy of the
            // story.
            buffer[k] = static_cast<std::uint8_t>('a' + (m_sent + k) / 1000 % 26);
        }
        m_sent += part;
        return part;
    }
    // Single-byte reads report the end at once; the story is available through readBytes alone.
    int read() override { return -1; }
    int64_t onDisk() const { return m_onDisk; }
    static constexpr int Length = 512 * 1024;

private:
    // Adds up the final file and any temp file, since an unfinished story may be under either
    // name. The id 33 is fixed here and has to match the article in
    // FullStoryReachesItsFileWhileItIsStillArriving.
    static int64_t bytesOnDisk() {
        int64_t total = 0;
        for (const std::string& name : storyFilesOf(33)) {
            total += static_cast<int64_t>(std::filesystem::file_size(storyFolderOf(33) / name));
        }
        return total;
    }
    int m_sent = 0;
    // Stays at -1 until the measurement is made, which also makes a skipped measurement fail the
    // test's lower bound.
    int64_t m_onDisk = -1;
};

}  // namespace

// The values are read back through a new SettingsTable on the engine's database, so they must have
// been stored and not just kept in the request. The zone "-0530" becomes minutes, -(5 * 60 + 30) =
// -330, and the token needs more than 32 bits. Version 261 brings one notice of kind 6; the test
// with 260 shows the other side of that limit.
TEST(ReplyTest, HeaderValuesAreStoredWhenThePageSucceeds) {
    const std::string reply = "<tolvfeed token=\"1234567890123\" tz=\"-0530\" v=\"261\" dev=\"d1\">"
                              "</tolvfeed>";
    testsupport::saveFuzzSeed("reply", reply);
    ScriptedServer server({okReply(reply)});
    FakeEngine engine;
    ClientRequest request(&engine, 59);
    EXPECT_EQ(request.send(), 1);

    SettingsTable stored(engine.db());
    ASSERT_TRUE(stored.load());
    EXPECT_EQ(stored.token(), 1234567890123);
    EXPECT_EQ(stored.timeZone(), -330);
    EXPECT_EQ(stored.latestVersion(), 261);
    EXPECT_EQ(toUtf8(stored.deviceText()), "d1");
    ASSERT_EQ(engine.notices.size(), 1u);
    EXPECT_EQ(engine.notices[0].kind, 6);
}

TEST(ReplyTest, CredentialsComeOnlyFromTheAccountReplyAndAreSavedAtOnce) {
    const std::string hostile = "<tolvfeed><username>attacker</username><password>x</password></tolvfeed>";
    testsupport::saveFuzzSeed("reply", hostile);
    // The account reply gives the credentials, then the exchange fails before the set-up ends.
    const std::string account = "<tolvfeed><username>bob</username><password>pw2</password><message>m</messa";
    testsupport::saveFuzzSeed("hooks", std::string(1, '\3') + account);
    testsupport::saveFuzzSeed("hooks", std::string(1, '\1') + hostile);
    // Replies are used up in order: the client request and the feed refresh each get a document
    // with credentials they must ignore, and the account request gets the cut one.
    ScriptedServer server({okReply(hostile), okReply(hostile), okReply(account)});
    FakeEngine engine;
    registerUser(u"ann", u"pw");
    ClientRequest client(&engine, 59);
    EXPECT_EQ(client.send(), 1);
    RssRequest refresh(&engine, 22);
    EXPECT_EQ(refresh.send(), 1);
    EXPECT_EQ(toUtf8(settings().getString(0)), "ann");
    EXPECT_EQ(toUtf8(settings().getString(1)), "pw");

    NewUserRequest created(&engine, String(u"R1"));
    // The cut inside the closing message tag makes the request fail, yet the name and password
    // read before it must survive. They therefore have to be saved as they are read, not at the
    // end of a good page.
    EXPECT_EQ(created.send(), 0);
    // What a restart reads back from the registry file.
    SettingsStore restarted;
    restarted.load();
    EXPECT_EQ(toUtf8(restarted.getString(0)), "bob");
    EXPECT_EQ(toUtf8(restarted.getString(1)), "pw2");
}

// The first reply names a different host and also asks for another page. That this server receives
// both requests, the second with the paging token, shows that the named host was not used.
TEST(ReplyTest, HostIpMovesTheNextPagesOnlyToTheConfiguredServersHost) {
    const std::string moved = "<tolvfeed><remain>r1</remain></tolvfeed>";

    ScriptedServer server({okReply(moved, "HostIP: 127.0.0.2\r\n"), okReply("<tolvfeed/>", "HostIP: 127.0.0.1\r\n")});
    FakeEngine engine;
    RssRequest request(&engine, 22);
    EXPECT_EQ(request.send(), 1);
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_NE(server.body(1).find("&remain=r1"), std::string::npos);

    struct Case {
        const char16_t* host;
        bool trusted;
    };
    // Only the configured host's exact text is accepted. The same address followed by a port or a
    // path is refused, and so is an empty name.
    const Case cases[] = {{u"127.0.0.1", true},  {u"127.0.0.2", false}, {u"attacker.example", false},
                          {u"", false},           {u"127.0.0.1:81", false}, {u"127.0.0.1/x", false}};
    for (const Case& c : cases) {
        testsupport::saveFuzzSeed("hostip", toUtf8(String(c.host)));
        EXPECT_EQ(ServerRequest::isTrustedHost(String(c.host)), c.trusted) << toUtf8(String(c.host));
    }
}

// The same header token lands in a different setting depending on the request: a BrowserRequest
// fills browseToken and leaves token at 0. An unsigned zone counts as positive, so "0100" gives 60
// minutes. Version 260 raises no notice, while 261 does.
TEST(ReplyTest, VersionOfTwoSixtySendsNoNewerVersionEventAndBrowseTokenGoesApart) {
    ScriptedServer server({okReply("<tolvfeed token=\"77\" tz=\"0100\" v=\"260\"></tolvfeed>")});
    FakeEngine engine;
    BrowserRequest request(&engine, 40, String());
    EXPECT_EQ(request.send(), 1);
    SettingsTable stored(engine.db());
    ASSERT_TRUE(stored.load());
    EXPECT_EQ(stored.browseToken(), 77);
    EXPECT_EQ(stored.token(), 0);
    EXPECT_EQ(stored.timeZone(), 60);
    EXPECT_TRUE(engine.notices.empty());
}

// Token 99 stands in the opening tag, ahead of the error, and still reads 0 afterwards. Header
// values may therefore be stored only once the page has succeeded, not as soon as they are parsed.
TEST(ReplyTest, ServerErrorFailsThePageAndKeepsTheHeaderAndLaterElementsUnread) {
    const std::string reply = "<tolvfeed token=\"99\"><error>Account locked</error><username>x</username></tolvfeed>";
    testsupport::saveFuzzSeed("reply", reply);
    ScriptedServer server({okReply(reply)});
    FakeEngine engine;
    ClientRequest request(&engine, 59);
    EXPECT_EQ(request.send(), 0);
    ASSERT_EQ(engine.errors.size(), 1u);
    EXPECT_EQ(engine.errors[0], "Account locked");
    EXPECT_NE(toUtf8(settings().getString(0)), "x");
    SettingsTable stored(engine.db());
    ASSERT_TRUE(stored.load());
    EXPECT_EQ(stored.token(), 0);
}

// Silencing affects only what the listeners hear; the request still reports failure through its
// return value of 0.
TEST(ReplyTest, SilencedRequestKeepsTheErrorFromTheListeners) {
    ScriptedServer server({okReply("<tolvfeed><error>down</error></tolvfeed>")});
    FakeEngine engine;
    ClientRequest request(&engine, 59);
    request.setSilenced(true);
    EXPECT_EQ(request.send(), 0);
    EXPECT_TRUE(engine.errors.empty());
}

TEST(ReplyTest, CutOrTruncatedDocumentsFailThePage) {
    // The first document stops inside an element's text. The second stops after a complete child,
    // with only the root's closing tag absent, so a reader that is content with whole children
    // would wrongly accept it.
    const std::string cut[] = {"<tolvfeed token=\"5\"><message>hel", "<tolvfeed token=\"5\"><defaults>a</defaults>"};
    for (const std::string& body : cut) {
        testsupport::saveFuzzSeed("reply", body);
        ScriptedServer server({okReply(body)});
        FakeEngine engine;
        ClientRequest request(&engine, 59);
        EXPECT_EQ(request.send(), 0);
        ASSERT_EQ(engine.errors.size(), 1u);
        EXPECT_EQ(engine.errors[0], "XmlParser error: Unexpected end of file");
        SettingsTable stored(engine.db());
        ASSERT_TRUE(stored.load());
        EXPECT_EQ(stored.token(), 0);
    }
}

TEST(ReplyTest, GzipBodyWithAStoredBlockIsRead) {
    const std::string xml = "<tolvfeed><defaults>[a]1</defaults></tolvfeed>";
    const std::string gz = storedGzip(xml);
    testsupport::saveFuzzSeed("reply", gz);
    // Content-Uncompressed carries the size of the plain XML, not of the gzip bytes that are sent.
    ScriptedServer server({okReply(gz, "Content-Uncompressed: " + std::to_string(xml.size()) + "\r\n")});
    FakeEngine engine;
    ClientRequest request(&engine, 59);
    EXPECT_EQ(request.send(), 1);
    ASSERT_EQ(engine.notices.size(), 1u);
    EXPECT_EQ(engine.notices[0].code, 59);
    EXPECT_EQ(engine.notices[0].text1, "[a]1");
}

TEST(ReplyTest, ImageIsStoredAsThumbnailPartAndARefusalStoresAnEmptyEntry) {
    // The first byte picks the image kind in the hooks fuzz target.
    testsupport::saveFuzzSeed("hooks", std::string(1, '\0') + "<tolvfeed><image>aGVsbG8=</image></tolvfeed>");
    testsupport::saveFuzzSeed("hooks", std::string(1, '\0') + "<tolvfeed><error>Not found (404)</error></tolvfeed>");
    ScriptedServer server({okReply("<tolvfeed><image>aGVsbG8=</image></tolvfeed>"),
                           okReply("<tolvfeed><error>Not found (404)</error></tolvfeed>")});
    // The entries are looked up by article id and by 64, the size given to the request. The image
    // text is base64 for "hello", so the stored part must be the decoded bytes.
    FakeEngine engine;
    ImageRequest found(&engine, 48, 64, 11);
    found.setUrl(String(u"http://i.example/a.jpg"));
    EXPECT_EQ(found.send(), 1);
    EXPECT_EQ(maskField(server.body(0), "url"), "&fmt=gzip&pv=2&url=*&w=64&h=64&if=jpeg&maxsize=5");
    bool exists = false;
    std::unique_ptr<StringBuffer> text = engine.fileCache(u"thumb")->lookup(11, 64, &exists);
    EXPECT_TRUE(exists);
    // The first lookup is used just for its exists flag; the text that is checked comes from this
    // second call, made without the flag.
    text = engine.fileCache(u"thumb")->lookup(11, 64, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(toUtf8(text->toString()), "hello");

    // A refusal returns 0 but reaches no listener, and it leaves an entry of length 0. An entry
    // that exists and is empty is thus different from no entry at all, which is what an empty full
    // story leaves.
    ImageRequest missing(&engine, 48, 64, 12);
    EXPECT_EQ(missing.send(), 0);
    EXPECT_TRUE(engine.errors.empty());
    engine.fileCache(u"thumb")->lookup(12, 64, &exists);
    EXPECT_TRUE(exists);
    text = engine.fileCache(u"thumb")->lookup(12, 64, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->length(), 0);
}

TEST(ReplyTest, FullStoryIsStoredWholeAndAnEmptyBodyIsNot) {
    const std::string story = std::string(3000, 'x') + "<p>end</p>";
    testsupport::saveFuzzSeed("story", std::string(1, '\0') + story);
    ScriptedServer server({replyHead(200, "") + story, okReply("")});
    FakeEngine engine;
    // The articles have to be in the table first, because the request marks the article's own
    // record once its story is stored. Id 21 gets a story and id 22 an empty body.
    for (double id : {21.0, 22.0}) {
        ArticleRecord article;
        article.setId(id);
        ASSERT_EQ(engine.storeArticle(1, article), 1);
    }
    ContentRequest request(&engine, 45, 21);
    EXPECT_EQ(request.send(), 1);
    ArticleRecord stored;
    ASSERT_TRUE(engine.articles()->findById(21, stored));
    EXPECT_EQ(stored.fullStory(), 1);
    EXPECT_EQ(engine.reloadedArticles, std::vector<double>{21});
    std::unique_ptr<StringBuffer> text = engine.fileCache(u"full")->lookup(21, 0, nullptr);
    ASSERT_NE(text, nullptr);
    // The body is kept as raw text, markup included: 3000 letters and the 10 characters of the
    // closing paragraph.
    EXPECT_EQ(toUtf8(text->toString()), story);
    ASSERT_EQ(engine.notices.size(), 1u);
    EXPECT_EQ(engine.notices[0].code, 45);
    EXPECT_EQ(engine.notices[0].id, 21);

    ContentRequest empty(&engine, 45, 22);
    EXPECT_EQ(empty.send(), 0);
    // Starts as true so that the false checked below must come from the lookup.
    bool exists = true;
    engine.fileCache(u"full")->lookup(22, 0, &exists);
    EXPECT_FALSE(exists);
    // The record still holds article 21's mark of 1, so a 0 here has to be read from article 22.
    ASSERT_TRUE(engine.articles()->findById(22, stored));
    EXPECT_EQ(stored.fullStory(), 0);
}

// Both ads feed one list: a later ad overwrites the values it has and leaves the others. The end
// goes from 100 to 200 and the text from "One" to "Two <b>", while the image, link and first
// report stay. The second report sits inside an unknown element, which is skipped with its
// content, so "r1" is kept.
TEST(ReplyTest, AdServerReplyGivesOneListWithTheLaterAdsValues) {
    const std::string reply =
        "<tolvfeed><ads>"
        "<ad end=\"100\"><img src=\"http://a/1.png\"><x/></img><text>One</text><report>r1</report>"
        "<link t=\"w\">http://one/?a=1&amp;amp;b=2</link></ad>"
        "<ad end=\"200\"><text>Two &lt;b&gt;</text><unknown><report>no</report></unknown><audit>au</audit></ad>"
        "</ads></tolvfeed>";
    testsupport::saveFuzzSeed("reply", reply);
    testsupport::saveFuzzSeed("ads", reply);
    ScriptedServer server({okReply(reply)});
    FakeEngine engine;
    AdsRequest request(&engine, 64, 5);
    EXPECT_EQ(request.send(), 1);
    // Ads go to their own path, outside the one the other feed requests use. Only the start of the
    // target is checked.
    EXPECT_EQ(server.target(0).rfind("/adserver/ads?", 0), 0u);
    ASSERT_EQ(engine.results.size(), 1u);
    EXPECT_EQ(engine.results[0].code, 64);
    EXPECT_EQ(engine.results[0].id, 5);
    const ParamList& values = engine.results[0].values;
    EXPECT_EQ(toUtf8(values.get(0)), "200");
    EXPECT_EQ(toUtf8(values.get(1)), "http://a/1.png");
    EXPECT_EQ(toUtf8(values.get(2)), "Two <b>");
    EXPECT_EQ(toUtf8(values.get(4)), "au");
    EXPECT_EQ(toUtf8(values.get(5)), "r1");
    EXPECT_EQ(toUtf8(values.get(6)), "w");
    // The link is decoded twice: the XML reader turns "&amp;amp;" into "&amp;", and a second pass
    // turns that into "&".
    EXPECT_EQ(toUtf8(values.get(7)), "http://one/?a=1&b=2");
}

// The text element is closed by the wrong tag after the ad's end value has already been read. A
// partly filled list must not be posted, so the result can go out only after the whole document
// has been read.
TEST(ReplyTest, MalformedAdReplyPostsNoResult) {
    ScriptedServer server({okReply("<tolvfeed><ads><ad end=\"1\"><text>x</ad></ads></tolvfeed>")});
    FakeEngine engine;
    AdsRequest request(&engine, 64, 5);
    EXPECT_EQ(request.send(), 0);
    EXPECT_TRUE(engine.results.empty());
}

TEST(ReplyTest, FullStoryLargerThanTheStoryCacheIsRefusedAndNotStored) {
    // Several write buffers' worth, so part of it has reached the disk before it is refused.
    const std::string story(100 * 1024, 's');
    testsupport::saveFuzzSeed("story", std::string(10 * 1024, 's'));
    // An odd first byte makes the story target announce a length of a thousand million bytes.
    testsupport::saveFuzzSeed("story", "\x01twelve bytes");
    ScriptedServer server({replyHead(200, "") + story});
    FakeEngine engine;
    // The limit is in kilobytes, as the error text shows, so the 100 KB story is five times too
    // large.
    engine.fileCache(u"full")->setLimit(20);
    ArticleRecord article;
    article.setId(31);
    ASSERT_EQ(engine.storeArticle(1, article), 1);
    ContentRequest request(&engine, 45, 31);
    EXPECT_EQ(request.send(), 0);
    ASSERT_EQ(engine.errors.size(), 1u);
    EXPECT_EQ(engine.errors[0], "StreamToCache.run(): the full story is larger than the story cache (20 KB)");
    // Covers the temp file as well as the final one, so the part already written must have been
    // deleted. The total and the row count below must likewise show no trace of the story.
    EXPECT_EQ(storyFilesOf(31), std::vector<std::string>{});
    EXPECT_EQ(engine.fileCache(u"full")->total(), 0);
    EXPECT_EQ(cacheRowsOf(engine, 31), 0);
    ArticleRecord stored;
    ASSERT_TRUE(engine.articles()->findById(31, stored));
    EXPECT_EQ(stored.fullStory(), 0);
}

TEST(ReplyTest, CutStoryLeavesTheStoredOneAsItWas) {
    const std::string first(40 * 1024, 'f');
    // Uses another letter than the first story, so any byte of the failed download that got into
    // the stored one would show.
    const std::string second(40 * 1024, 'g');
    const std::string gz = storedGzip(second);
    const std::string gzipHeader = "Content-Uncompressed: " + std::to_string(second.size()) + "\r\n";
    const struct {
        const char* name;
        std::string reply;
    } cuts[] = {
        {"gzip story cut inside its block", okReply(gz.substr(0, gz.size() / 2), gzipHeader)},
        {"gzip story without its trailer", okReply(gz.substr(0, gz.size() - 8), gzipHeader)},
        {"plain story shorter than its length",
         replyHead(200, "Content-Length: " + std::to_string(second.size()) + "\r\n") + second.substr(0, 30000)},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        const std::string firstGz = storedGzip(first);
        ScriptedServer server({okReply(firstGz, "Content-Uncompressed: " + std::to_string(first.size()) + "\r\n"),
                               cut.reply});
        FakeEngine engine;
        // 1024 KB leaves room for both 40 KB stories at once, so the second request can fail only
        // because it is cut and not because of its size.
        engine.fileCache(u"full")->setLimit(1024);
        ArticleRecord article;
        article.setId(32);
        ASSERT_EQ(engine.storeArticle(1, article), 1);
        ContentRequest good(&engine, 45, 32);
        ASSERT_EQ(good.send(), 1);
        ContentRequest request(&engine, 45, 32);
        EXPECT_EQ(request.send(), 0);
        EXPECT_EQ(engine.errors.size(), 1u);
        // Only the first story's file may remain; a temp file left by the failed request would
        // appear in this list too.
        EXPECT_EQ(storyFilesOf(32), std::vector<std::string>{"32.dat"});
        std::unique_ptr<StringBuffer> text = engine.fileCache(u"full")->lookup(32, 0, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(toUtf8(text->toString()), first);
        // The total counts the unpacked story, 40960 bytes, and the failed request must add
        // nothing to it.
        EXPECT_EQ(engine.fileCache(u"full")->total(), static_cast<int64_t>(first.size()));
        EXPECT_EQ(cacheRowsOf(engine, 32), 1);
        // The story folder is found without the engine, so the entry is removed here and not left
        // for the next round, which uses the same id.
        engine.fileCache(u"full")->removeEntry(32, 0, 0);
    }
}

TEST(ReplyTest, FullStoryThatCannotReachTheDiskIsNotMarkedAsStored) {
    const std::string story(30 * 1024, 'd');
    ScriptedServer server({okReply(story)});
    FakeEngine engine;
    engine.fileCache(u"full")->setLimit(1024);
    ArticleRecord article;
    article.setId(34);
    ASSERT_EQ(engine.storeArticle(1, article), 1);
    // The probe answers true for folders and false for files, so it is the story file's own sync
    // that fails. The 30 KB story is well below the 1024 KB limit, which rules out a refusal for
    // size.
    FileSync::setProbe([](const std::string&, bool folder) { return folder; });
    ContentRequest request(&engine, 45, 34);
    EXPECT_EQ(request.send(), 0);
    // The probe is static and would affect later tests. It is cleared before the first ASSERT that
    // follows, since a failing ASSERT leaves the test at once.
    FileSync::setProbe(nullptr);
    ASSERT_EQ(engine.errors.size(), 1u);
    EXPECT_EQ(engine.errors[0], "StreamToCache.run(): the full story could not be written to the cache");
    EXPECT_EQ(storyFilesOf(34), std::vector<std::string>{});
    EXPECT_EQ(cacheRowsOf(engine, 34), 0);
    ArticleRecord stored;
    ASSERT_TRUE(engine.articles()->findById(34, stored));
    EXPECT_EQ(stored.fullStory(), 0);
}

TEST(ReplyTest, FullStoryReachesItsFileWhileItIsStillArriving) {
    FakeEngine engine;
    ArticleRecord article;
    article.setId(33);
    ASSERT_EQ(engine.storeArticle(1, article), 1);
    ContentRequest request(&engine, 45, 33);
    LongStory stream;
    // The stream is handed straight to StreamToCache without a server, so the test's own stream
    // can look at the disk between two reads.
    EXPECT_TRUE(StreamToCache(&request, &stream, 0).run());
    // Half the length, 262144 bytes, is enough to show that the story is not collected in memory
    // first, and it leaves room for bytes still waiting in a write buffer.
    EXPECT_GE(stream.onDisk(), LongStory::Length / 2);
    std::unique_ptr<StringBuffer> text = engine.fileCache(u"full")->lookup(33, 0, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->length(), LongStory::Length);
    // The last position is 524287; divided by 1000 that is 524, and 524 % 26 = 4, so the letter is
    // 'e'.
    EXPECT_EQ(text->charAt(LongStory::Length - 1), u'a' + (LongStory::Length - 1) / 1000 % 26);
    EXPECT_EQ(storyFilesOf(33), std::vector<std::string>{"33.dat"});
    engine.fileCache(u"full")->removeEntry(33, 0, 0);
}
