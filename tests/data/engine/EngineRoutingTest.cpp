#include "EngineHarness.h"

#include <chrono>

#include "data/engine/EngineQueue.h"
#include "data/engine/EngineWriter.h"
#include "data/engine/TaskTable.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/DatabaseTable.h"
#include "data/store/FileCache.h"

namespace {

class EngineRouting : public EngineHarness {
protected:
    void addArticle(double id, double feed, int8_t unread, int8_t fullStory) {
        ArticleRecord record;
        record.setId(id);
        record.setFeedId(feed);
        record.setFolderId(1);
        record.setUnread(unread);
        record.setFullStory(fullStory);
        record.setLink(String(u"http://example.org/a"));
        record.setTitle(String(u"Title"));
        ASSERT_EQ(DatabaseTable(engine->database()).addRecord(*engine->articles(), record, false), 0);
    }
    std::vector<double> queuedStoryIds() {
        std::vector<double> ids;
        for (auto& task : engine->queue()->takePending()) {
            EXPECT_EQ(task->type, TaskFetchStory);
            ids.push_back(task->id1);
        }
        return ids;
    }
};

TEST_F(EngineRouting, EachTypeGoesToItsPlace) {
    // Not started: nothing runs, so the queues show where each post went.
    makeEngine();
    int32_t size = 10;
    String stored = engine->fullCache()->store(false, 77, 0, reinterpret_cast<const unsigned char*>("story text"),
                                               size);
    enum Place { Writer, Workers, Nowhere };
    struct Case {
        int type;
        double id1;
        double stamp;
        Place place;
    };
    const Case cases[] = {
        {TaskMarkSeen, 1, 0, Writer},         {TaskToggleSaved, 1, 0, Writer},
        {TaskDeleteAll, 0, 0, Writer},        {TaskRefreshClient, 0, 0, Workers},
        {TaskFetchStory, 5, 0, Workers},      {TaskFetchStory, 77, 0, Nowhere},
        {TaskFetchStory, 77, 42, Workers},    {TaskFetchStoryAlways, 77, 0, Workers},
        {TaskReset, 0, 0, Nowhere},           {17, 0, 0, Workers},
        {TaskSearchLocal, 0, 0, Workers},
    };
    for (const Case& c : cases) {
        engine->queue()->clear();
        engine->writer()->clear();
        engine->post(c.type, c.id1, 0, String(), String(), String(), c.stamp);
        EXPECT_EQ(engine->writer()->size(), c.place == Writer ? 1 : 0) << c.type;
        EXPECT_EQ(engine->queue()->size(), c.place == Workers ? 1 : 0) << c.type;
    }
}

TEST_F(EngineRouting, ARefreshWithAnEmptyDirectoryAsksForTheClientSettingsFirst) {
    makeEngine();
    engine->post(TaskRefresh);
    auto pending = engine->queue()->takePending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0]->type, TaskRefreshClient);
    EXPECT_EQ(pending[1]->type, TaskRefresh);
}

TEST_F(EngineRouting, StoryExpansionSkipsCachedAndReadArticlesAsAsked) {
    makeEngine();
    addArticle(1, 5, 1, 0);  // unread, not fetched
    addArticle(2, 5, 0, 1);  // read, fetched
    addArticle(3, 5, 1, 1);  // unread, fetched
    addArticle(4, 6, 1, 0);  // another feed
    struct Case {
        int type;
        double id2;
        std::vector<double> ids;
    };
    const Case cases[] = {
        {TaskFetchStories, 0, {1}},
        {TaskFetchStories, 1, {1, 2, 3}},
        {TaskFetchUnreadStories, 1, {1, 3}},
        {TaskFetchUnreadStories, 0, {1}},
    };
    for (const Case& c : cases) {
        engine->post(c.type, 5, c.id2);
        EXPECT_EQ(queuedStoryIds(), c.ids) << c.type << " " << c.id2;
    }
}

TEST_F(EngineRouting, AnUnknownTypeIsReportedFailedWithoutAnyCall) {
    startEngine();
    engine->post(17, 3);
    ASSERT_TRUE(waitEvent(EventFailed, 17));
    EXPECT_TRUE(server->calls.empty());
}

TEST_F(EngineRouting, StartUpReportsDoneAndTheDirectoryCount) {
    startEngine();
    ASSERT_TRUE(waitEvent(EventDone, 23));
    EXPECT_EQ(listener.find(EventDone, 23)->id1, 0);
}

class EngineStop : public EngineHarness {};

TEST_F(EngineStop, AWorkerHeldOnTheNetworkDoesNotHoldStop) {
    makeEngine(300);
    ASSERT_TRUE(engine->start());
    server->hold("updateFeeds");
    engine->post(TaskRefreshToo);
    ASSERT_TRUE(server->waitEntered("updateFeeds"));
    auto before = std::chrono::steady_clock::now();
    engine->stop();
    auto took = std::chrono::steady_clock::now() - before;
    EXPECT_LT(took, std::chrono::seconds(4));
    // Posts after stop do nothing.
    engine->post(TaskRefreshClient);
    engine->post(TaskMarkSeen, 3);
    engine->applyDeletionNow(TaskDeleteUnsavedOfFeed, 5);
    EXPECT_EQ(engine->queue()->pendingCount(), 0);
    EXPECT_EQ(engine->writer()->size(), 0);
    server->releaseAll();
}

TEST_F(EngineStop, QueuedSendsSurviveStopAndRestart) {
    makeEngine(300);
    ASSERT_TRUE(engine->start());
    ASSERT_TRUE(waitEvent(EventDone, TaskStartup));
    // Both workers busy, so the e-mail waits in the queue when the reader closes.
    server->hold("updateFeeds");
    server->hold("fetchThumbnail");
    engine->post(TaskRefreshToo);
    engine->post(TaskFetchThumbnail, 0, 80, String(u"http://example.org/t.jpg"));
    ASSERT_TRUE(server->waitEntered("updateFeeds"));
    ASSERT_TRUE(server->waitEntered("fetchThumbnail"));
    engine->post(TaskMail, 9, 0, String(u"a@example.org"), String(u"hi"));
    engine->stop();
    int rows = 0;
    engine->tasks()->rowCount(rows);
    EXPECT_EQ(rows, 1);
    server->releaseAll();
    engine->removeListener(&listener);
    engine.reset();

    server->gates.clear();
    makeEngine();
    ASSERT_TRUE(engine->start());
    engine->setResumeEnabled(true);
    engine->post(TaskRefresh);
    ASSERT_TRUE(waitEvent(EventDone, TaskMail));
    EXPECT_EQ(server->count("mailArticle"), 1);
    engine->tasks()->rowCount(rows);
    EXPECT_EQ(rows, 0);
}

TEST_F(EngineStop, AResetRestartsTheWorkersAndAnnouncesItself) {
    startEngine();
    engine->post(TaskReset);
    ASSERT_TRUE(waitEvent(EventDone, TaskReset));
    engine->post(TaskRefreshClient);
    ASSERT_TRUE(waitEvent(EventDone, TaskRefreshClient));
}

}  // namespace
