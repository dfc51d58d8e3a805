// The reader's engine as the start-up builds it: its workers run the content server's
// operations, and what a reply delivers lands in the engine's own tables and directory.
#include "tests/data/protocol/ProtocolFixture.h"

#include "data/protocol/ReaderEngineFactory.h"
#include "data/store/BookmarkTable.h"
#include "data/store/FeedNode.h"

using namespace protocoltest;

// A posted task has to pass through a worker, the request, the parser and the store here, and the
// result is read from the engine's own objects.
TEST(EngineWiringTest, RefreshTaskIsSentToTheServerAndStoredInTheEnginesTables) {
    setNetworkOnline(true);
    const std::string reply = "<tolvfeed token=\"31\"><channel id=\"5\" token=\"t5\"><item id=\"51\">"
                              "<title>Wired</title></item></channel></tolvfeed>";
    ScriptedServer server({okReply(reply)});
    std::unique_ptr<Engine> engine = ReaderEngineFactory::create(engineSetup());
    ASSERT_TRUE(engine->isOpen());
    RecordingListener listener;
    UiThreadPump pump;
    engine->addListener(&listener);
    ASSERT_TRUE(engine->start());
    // Start-up has to be over before the directory is filled, so that its work does not overlap
    // with the new nodes.
    ASSERT_TRUE(pump.pumpUntil([&] { return listener.count(EventDone, TaskStartup) == 1; }, 5000));
    engine->directory()->addOrUpdate(0, 2, 0, String(u"News"), 1, 1);
    engine->directory()->addOrUpdate(1, 5, 2, String(u"Feed"), 2, 2);

    engine->post(TaskRefresh);
    // Waits for either outcome, so a failed refresh ends the wait at once instead of using up the
    // time limit.
    ASSERT_TRUE(pump.pumpUntil(
        [&] { return listener.count(EventDone, TaskRefresh) + listener.count(EventFailed, TaskRefresh) > 0; }, 5000));
    EXPECT_EQ(listener.count(EventDone, TaskRefresh), 1);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.target(0).rfind("/tolvfeed/rss?", 0), 0u);
    // Each feed goes out as id, comma, token and semicolon; feed 5 has no token yet and is sent
    // with 0.
    EXPECT_NE(server.body(0).find("&tokens=-1,0;5,0;"), std::string::npos) << server.body(0);

    ArticleRecord stored;
    ASSERT_TRUE(engine->articles()->findById(51, stored));
    EXPECT_EQ(toUtf8(stored.title()), "Wired");
    // The reply names just the channel; folder 2 is the parent of feed 5 in the directory.
    EXPECT_EQ(stored.folderId(), 2);
    BookmarkNodePtr feed = engine->directory()->findFeed(5);
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(toUtf8(static_cast<FeedNode&>(*feed).token()), "t5");
    EXPECT_EQ(engine->serverState()->token(), 31);
    // The listener is declared after the engine and so destroyed before it; it has to be removed
    // first.
    engine->removeListener(&listener);
    engine->stop();
}
