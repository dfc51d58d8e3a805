// Directory replies: the user's folders and feeds replacing the stored directory, the browse
// tree, the search list and the feed-icon requests, checked through the stored directory.
#include "tests/data/protocol/ProtocolFixture.h"

#include <sqlite3.h>

#include <atomic>
#include <latch>
#include <thread>

#include "data/protocol/BrowserRequest.h"
#include "data/protocol/ClientRequest.h"
#include "data/protocol/SearchRequest.h"
#include "data/store/FeedNode.h"
#include "data/store/PseudoFeedId.h"
#include "tests/support/FuzzSeeds.h"

using namespace protocoltest;

namespace {

// One line of XML with no gaps between its elements, holding the special cases side by side: feed
// 99 sits inside an extra element, feed 12 has its link before its title, feed 14 has no title,
// and the two numbered titles differ in their count of digits. The first test checks the outcome
// of each, so an edit here changes the orders, names and icon addresses expected there.
const std::string Directory =
    "<tolvfeed token=\"5\"><bookmarks>"
    "<bookmark id=\"1\" i=\"ic\" t=\"h\" ad=\"2\" pm=\"3\" db=\"4\">"
    "<extra><feed id=\"99\"><title>Hidden</title></feed></extra><name>News</name>"
    "<feed id=\"11\" p=\"1\"><title>01. World</title><link>http://w/rss</link><web>http://w/</web></feed>"
    "<bookmark id=\"2\"><name>Sport</name>"
    "<feed id=\"12\"><link>too early</link><title>1. Football</title><web>http://f/</web></feed></bookmark>"
    "</bookmark>"
    "<feed id=\"13\"><title>Top</title><web>http://t/?a=1</web></feed>"
    "<feed id=\"14\"><link>http://no/title</link></feed>"
    "</bookmarks></tolvfeed>";

// The cast is unchecked, so the node must exist and be a feed; callers take it from findFeed().
FeedNode& feedOf(const BookmarkNodePtr& node) { return static_cast<FeedNode&>(*node); }

}  // namespace

// The result is read twice: from the engine's own directory, which holds the live nodes, and from
// a second table object that loads the rows back. It takes both to show that the list in memory
// and the table were replaced together.
TEST(DirectoryReplyTest, DirectoryReplacesTheStoredOneAndKeepsTheLocalFeed) {
    testsupport::saveFuzzSeed("reply", Directory);
    ScriptedServer server({okReply(Directory)});
    FakeEngine engine;
    BookmarkTable& directory = *engine.directory(BookmarkTable::UserDirectory);
    // The arguments run as kind (0 folder, 1 feed), id, parent, name, level and order. Both nodes
    // added here exist only in memory before the reply; the local flag is what sets this one apart
    // from feed 20, which has to go.
    BookmarkNodePtr local = directory.addOrUpdate(1, PseudoFeedId::LocalUnsaved, 0, String(), 1, 0);
    local->setLocal(true);
    directory.addOrUpdate(1, 20, 0, String(u"Gone"), 1, 1);
    // Has to follow the engine's construction, which puts the settings back to their defaults.
    // Both tests that expect icon tasks switch this on.
    settings().setBool(32, true, nullptr, 0);

    ClientRequest request(&engine, 59);
    EXPECT_EQ(request.send(), 1);

    // The reader's own feed is still listed in memory and never written to the table.
    EXPECT_NE(directory.findFeed(PseudoFeedId::LocalUnsaved), nullptr);
    EXPECT_EQ(directory.findFeed(20), nullptr);

    BookmarkNodePtr listed = directory.findFolder(1);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->ad(), 2);
    EXPECT_EQ(listed->pm(), 3);
    EXPECT_EQ(listed->db(), 4);

    // A separate object over the same database, so what it finds after loadAll() comes from stored
    // rows and not from the live nodes.
    BookmarkTable stored(BookmarkTable::UserDirectory, engine.db(), engine.articles());
    ASSERT_TRUE(stored.loadAll());
    BookmarkNodePtr news = stored.findFolder(1);
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(toUtf8(news->rawName()), "News");
    EXPECT_EQ(toUtf8(news->typeText()), "h");
    EXPECT_EQ(toUtf8(news->column16Text()), "ic");
    // Level is the depth in the tree, and order is one count over the whole reply, folders and
    // feeds together: News 1, World 2, Sport 3, Football 4, Top 5. The hidden feed 99 stands
    // before World and uses up no number.
    EXPECT_EQ(news->level(), 1);
    EXPECT_EQ(news->order(), 1);
    EXPECT_TRUE(news->mark());

    BookmarkNodePtr world = stored.findFeed(11);
    ASSERT_NE(world, nullptr);
    // The two-digit "01. " is taken off the title, while feed 12 below keeps its one-digit "1. ".
    EXPECT_EQ(toUtf8(world->rawName()), "World");
    EXPECT_EQ(world->parentId(), 1);
    EXPECT_EQ(world->level(), 2);
    EXPECT_EQ(world->order(), 2);
    EXPECT_EQ(toUtf8(feedOf(world).link()), "http://w/rss");
    EXPECT_EQ(toUtf8(feedOf(world).web()), "http://w/");

    BookmarkNodePtr sport = stored.findFolder(2);
    ASSERT_NE(sport, nullptr);
    EXPECT_EQ(toUtf8(sport->rawName()), "Sport");
    EXPECT_EQ(sport->order(), 3);
    BookmarkNodePtr football = stored.findFeed(12);
    ASSERT_NE(football, nullptr);
    EXPECT_EQ(toUtf8(football->rawName()), "1. Football");
    EXPECT_EQ(football->parentId(), 2);
    EXPECT_EQ(football->level(), 3);
    EXPECT_EQ(football->order(), 4);
    // This link stood before the title and is not kept; World's link, which follows its title, is.
    EXPECT_EQ(toUtf8(feedOf(football).link()), "");
    BookmarkNodePtr top = stored.findFeed(13);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->level(), 1);
    EXPECT_EQ(top->order(), 5);
    // Three reasons to be absent: no title, nested in an element outside the tree, and not in the
    // reply at all.
    EXPECT_EQ(stored.findFeed(14), nullptr);
    EXPECT_EQ(stored.findFeed(99), nullptr);
    EXPECT_EQ(stored.findFeed(20), nullptr);

    ASSERT_EQ(engine.tasks.size(), 1u);
    EXPECT_EQ(engine.tasks[0].type, 52);
    EXPECT_EQ(engine.tasks[0].id1, 0);
    EXPECT_EQ(engine.tasks[0].id2, 1);
    // The addresses of feeds 11, 12 and 13 in document order, joined by "&url=" with none before
    // the first. Each is percent-encoded with lower-case hex digits, so the ? and = inside the
    // last one become %3f and %3d and cannot be mistaken for the joiner.
    EXPECT_EQ(engine.tasks[0].text, "http%3a%2f%2fw%2f&url=http%3a%2f%2ff%2f&url=http%3a%2f%2ft%2f%3fa%3d1");
    // The zero-based place of the feed's address within the task: Top is the third, hence 2.
    EXPECT_EQ(feedOf(directory.findFeed(13)).faviconPosition(), 2);
    ASSERT_EQ(engine.notices.size(), 1u);
    EXPECT_EQ(engine.notices[0].code, 23);
    EXPECT_EQ(engine.notices[0].id, 6);
}

// With 120 addresses the split is 50, 50 and 20, which covers full tasks as well as a partly
// filled last one.
TEST(DirectoryReplyTest, FeedIconsGoFiftyAddressesATask) {
    std::string reply = "<tolvfeed><bookmarks>";
    for (int i = 1; i <= 120; ++i) {
        // Addresses such as w7 contain nothing that needs encoding, so the task texts can be
        // searched for them as they are.
        reply += "<feed id=\"" + std::to_string(i) + "\"><title>F</title><web>w" + std::to_string(i) + "</web></feed>";
    }
    reply += "</bookmarks></tolvfeed>";
    ScriptedServer server({okReply(reply)});
    FakeEngine engine;
    settings().setBool(32, true, nullptr, 0);
    ClientRequest request(&engine, 59);
    EXPECT_EQ(request.send(), 1);
    ASSERT_EQ(engine.tasks.size(), 3u);
    const size_t expected[] = {50, 50, 20};
    for (size_t k = 0; k < 3; ++k) {
        // The tasks are numbered from 0 through id1, which is a double like the other ids.
        EXPECT_EQ(engine.tasks[k].id1, static_cast<double>(k));
        const std::string& text = engine.tasks[k].text;
        // Counting starts at 1 because the first address has no joiner before it: 49 joiners mean
        // 50 entries.
        size_t entries = 1;
        for (size_t at = text.find("&url="); at != std::string::npos; at = text.find("&url=", at + 1)) {
            ++entries;
        }
        EXPECT_EQ(entries, expected[k]);
    }
    // rfind() with position 0 tests for a prefix. After two tasks of fifty the third opens with
    // address 101, and the joiner in the pattern makes sure that the address ends there.
    EXPECT_EQ(engine.tasks[2].text.rfind("w101&url=", 0), 0u);
}

// The channel in this reply has the same id as feed 71 and carries an item, so the test also shows
// that a browse reply takes the tree and leaves the articles alone.
TEST(DirectoryReplyTest, BrowseTreeReplacesTheBrowseDirectory) {
    const std::string reply = "<tolvfeed token=\"8\"><bookmarks><bookmark id=\"7\"><name>Tech</name>"
                              "<feed id=\"71\"><title>Gadgets</title></feed></bookmark>"
                              "<channel id=\"71\"><item id=\"5\"><title>not stored</title></item></channel>"
                              "</bookmarks></tolvfeed>";
    testsupport::saveFuzzSeed("reply", reply);
    ScriptedServer server({okReply(reply)});
    FakeEngine engine;
    BookmarkTable& browse = *engine.directory(BookmarkTable::BrowseDirectory);
    browse.addOrUpdate(0, 3, 0, String(u"Old"), 1, 1);
    BrowserRequest request(&engine, 40, String());
    EXPECT_EQ(request.send(), 1);

    BookmarkTable stored(BookmarkTable::BrowseDirectory, engine.db(), nullptr);
    ASSERT_TRUE(stored.loadAll());
    // Exactly folder 7 and feed 71; the channel adds no node although it stands among the
    // bookmarks.
    EXPECT_EQ(stored.nodeCount(), 2);
    ASSERT_NE(stored.findFolder(7), nullptr);
    EXPECT_EQ(toUtf8(stored.findFolder(7)->rawName()), "Tech");
    ASSERT_NE(stored.findFeed(71), nullptr);
    EXPECT_EQ(stored.findFeed(71)->parentId(), 7);
    EXPECT_EQ(stored.findFolder(3), nullptr);
    // The user's directory and articles are not touched by a browse reply.
    EXPECT_EQ(engine.directory(BookmarkTable::UserDirectory)->nodeCount(), 0);
    ArticleRecord article;
    EXPECT_FALSE(engine.articles()->findById(5, article));
    // The token on the root element ends up as the browse token here, whereas a page of feeds
    // moves token().
    EXPECT_EQ(engine.serverState()->browseToken(), 8);
}

// Sends the same tree through both kinds of request, because each replaces a different table. A
// refused delete must undo the whole replacement.
TEST(DirectoryReplyTest, FailedReplacementIsReportedAndKeepsTheStoredDirectory) {
    const std::string reply = "<tolvfeed><bookmarks><bookmark id=\"7\"><name>Tech</name></bookmark></bookmarks>"
                              "</tolvfeed>";
    for (const int kind : {22, 40}) {
        ScriptedServer server({okReply(reply)});
        FakeEngine engine;
        // A directory that cannot be emptied stands for a full or damaged disk.
        BookmarkTable& directory =
            *engine.directory(kind == 40 ? BookmarkTable::BrowseDirectory : BookmarkTable::UserDirectory);
        BookmarkNodeList old(4);
        old.add(directory.addOrUpdate(0, 3, 0, String(u"Old"), 1, 1));
        // The old folder has to be in the table first: SQLite fires a delete trigger per row, so
        // on an empty table it would not run and the replacement would go through. replaceAll()
        // returns 0 on success.
        ASSERT_EQ(directory.replaceAll(old), 0);
        const std::string table = toUtf8(String(directory.tableName()));
        const std::string trigger = "create trigger refuse_" + table + " before delete on " + table +
                                    " begin select raise(abort, 'no'); end;";
        ASSERT_EQ(sqlite3_exec(engine.db().handle(), trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(engine.db().handle());
        int result = 0;
        if (kind == 40) {
            BrowserRequest request(&engine, 40, String());
            result = request.send();
        } else {
            ClientRequest request(&engine, 59);
            result = request.send();
        }
        EXPECT_EQ(result, 0) << kind;
        // One failed request gives one report. The second value of the pair is the operation
        // handed to reportError(), and both requests pass the same number.
        ASSERT_EQ(engine.reportedErrors.size(), 1u) << kind;
        EXPECT_EQ(engine.reportedErrors[0].second, 7);
        EXPECT_TRUE(engine.notices.empty());
        // The table and the live nodes are both checked, because a list showing folder 7 would
        // differ from what the next load of the table gives.
        BookmarkTable stored(directory.kind(), engine.db(), nullptr);
        ASSERT_TRUE(stored.loadAll());
        EXPECT_NE(stored.findFolder(3), nullptr);
        EXPECT_EQ(stored.findFolder(7), nullptr);
        EXPECT_NE(directory.findFolder(3), nullptr);
        EXPECT_EQ(directory.findFolder(7), nullptr);
    }
}

// okReply() states the length of the cut text, so the HTTP reply is complete and it is the XML
// that ends early, inside the title of feed 71. Nodes read up to that point must not reach the
// directory one by one.
TEST(DirectoryReplyTest, CutDirectoryLeavesTheStoredAndListedDirectoryAsItWas) {
    const std::string cut = "<tolvfeed><bookmarks><bookmark id=\"7\"><name>Tech</name><feed id=\"71\"><title>G";
    testsupport::saveFuzzSeed("reply", cut);
    ScriptedServer server({okReply(cut)});
    FakeEngine engine;
    BookmarkTable& directory = *engine.directory(BookmarkTable::UserDirectory);
    BookmarkNodeList old(4);
    old.add(directory.addOrUpdate(0, 3, 0, String(u"Old"), 1, 1));
    old.add(directory.addOrUpdate(1, 31, 3, String(u"Feed"), 2, 2));
    // Writes the two nodes as well, so that the table and not just the list has something to lose.
    ASSERT_EQ(directory.replaceAll(old), 0);
    ClientRequest request(&engine, 59);
    EXPECT_EQ(request.send(), 0);
    EXPECT_NE(directory.findFeed(31), nullptr);
    EXPECT_EQ(directory.findFolder(7), nullptr);
    EXPECT_EQ(toUtf8(directory.findFolder(3)->rawName()), "Old");
    BookmarkTable stored(BookmarkTable::UserDirectory, engine.db(), nullptr);
    ASSERT_TRUE(stored.loadAll());
    EXPECT_NE(stored.findFeed(31), nullptr);
    EXPECT_EQ(stored.findFolder(7), nullptr);
    EXPECT_TRUE(engine.notices.empty());
}

// The placeholder is an ordinary entry of the result list: a feed with id 0 whose name carries its
// own markup. It takes the place of the results before it, and the next search that finds
// something replaces it in turn.
TEST(DirectoryReplyTest, EmptySearchGivesOnePlaceholderAndWritesNoTable) {
    ScriptedServer server({okReply("<tolvfeed><bookmarks></bookmarks></tolvfeed>"),
                           okReply("<tolvfeed><bookmarks><feed id=\"4\"><title>Found</title></feed></bookmarks>"
                                   "</tolvfeed>")});
    FakeEngine engine;
    BookmarkTable& results = *engine.directory(BookmarkTable::SearchResults);
    results.addOrUpdate(1, 9, 0, String(u"Earlier"), 1, 1);
    SearchRequest empty(&engine, String(u"nothing"), false);
    EXPECT_EQ(empty.send(), 1);
    ASSERT_EQ(results.nodeCount(), 1);
    BookmarkNodePtr placeholder = results.nodeAt(0);
    EXPECT_EQ(placeholder->id(), 0);
    EXPECT_TRUE(placeholder->isFeed());
    EXPECT_EQ(toUtf8(placeholder->rawName()), "<b><c>No matching feeds found");

    SearchRequest found(&engine, String(u"something"), false);
    EXPECT_EQ(found.send(), 1);
    ASSERT_EQ(results.nodeCount(), 1);
    EXPECT_EQ(results.nodeAt(0)->id(), 4);
    // loadAll() gives false when no directory is stored, which shows that neither search wrote its
    // results to this table.
    BookmarkTable stored(BookmarkTable::UserDirectory, engine.db(), nullptr);
    EXPECT_FALSE(stored.loadAll());
}

// Round 0 is sent before the thread starts, so the reading loop finds one folder and 20 feeds. The
// worker then applies rounds 1 to 19, which makes 20 requests for the 20 replies.
TEST(DirectoryReplyTest, FeedsRenamedByARefreshCanBeReadOnAnotherThreadMeanwhile) {
    constexpr int Rounds = 20;
    std::vector<std::string> replies;
    for (int round = 0; round < Rounds; ++round) {
        std::string reply = "<tolvfeed><bookmarks><bookmark id=\"1\"><name>Tab " + std::to_string(round) + "</name>";
        for (int feed = 0; feed < 20; ++feed) {
            // The ids stay the same from round to round while titles and links change, so a
            // refresh rewrites the texts of nodes being read. The trailing [photo] belongs to the
            // title but is absent from the display name checked at the end.
            reply += "<feed id=\"" + std::to_string(100 + feed) + "\"><title>Feed " + std::to_string(feed) + " round " +
                     std::to_string(round) + "[photo]</title><link>http://l/" + std::to_string(round) +
                     "</link></feed>";
        }
        replies.push_back(okReply(reply + "</bookmark></bookmarks></tolvfeed>"));
    }
    ScriptedServer server(replies);
    FakeEngine engine;
    BookmarkTable& directory = *engine.directory(BookmarkTable::UserDirectory);
    ASSERT_EQ(ClientRequest(&engine, 59).send(), 1);

    // The screens read the live nodes without the directory's lock while a worker renames them.
    std::atomic<bool> done{false};
    // Holds the worker back until the reading loop is about to start, so that the two are likely
    // to overlap.
    std::latch started(1);
    std::thread refresh([&] {
        started.wait();
        for (int round = 1; round < Rounds; ++round) {
            ClientRequest request(&engine, 59);
            request.send();
        }
        done = true;
    });
    started.count_down();
    size_t read = 0;
    while (!done) {
        for (int i = 0; i < directory.nodeCount(); ++i) {
            // The list may change between nodeCount() and nodeAt(), hence the test for an empty
            // pointer.
            if (BookmarkNodePtr node = directory.nodeAt(i)) {
                read += node->displayName().length() + node->rawName().length();
                if (node->isFeed()) {
                    read += static_cast<FeedNode&>(*node).link().length();
                }
            }
        }
    }
    // No ASSERT stands between the thread's start and this join: it would return from the test
    // early, and destroying a thread that was not joined ends the process.
    refresh.join();
    // A sum above zero shows that the loop read at least one name before the worker finished.
    EXPECT_GT(read, 0u);
    EXPECT_EQ(toUtf8(directory.findFeed(100)->displayName()), "Feed 0 round " + std::to_string(Rounds - 1));
}
