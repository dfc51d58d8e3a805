/*
 * Drives a whole engine against a scripted server to see where a posted task ends up and what
 * becomes of it when the engine stops, resets or restarts. The tests that count queue entries make
 * the engine without starting it, so that nothing takes the entries away. The stop tests start it
 * and close gates on server operations, which pins the workers at a known point while more is
 * posted. A pinned worker goes on only once its gate is opened.
 */
#include "EngineHarness.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "data/engine/EngineQueue.h"
#include "data/engine/EngineWriter.h"
#include "data/engine/TaskTable.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/DatabaseTable.h"
#include "data/store/FileCache.h"
#include "data/store/Transaction.h"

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
    // Empties the queue as it reads, so the next case of a loop starts with nothing pending.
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
    // Article 77 now has a cached story. A plain fetch of 77 is therefore dropped, while one with
    // stamp 42 or of the "always" type still goes to the workers. Article 5 has no cached story
    // and is queued.
    String stored = engine->fullCache()->store(false, 77, 0, reinterpret_cast<const unsigned char*>("story text"),
                                               size);
    enum Place { Writer, Workers, Nowhere };
    struct Case {
        int type;
        double id1;
        double stamp;
        Place place;
    };
    // Type 17 is not a known task, yet routing sends it to the workers, and the failure is
    // reported only when it runs. A reset leaves no entry in either queue.
    const Case cases[] = {
        {TaskMarkSeen, 1, 0, Writer},         {TaskToggleSaved, 1, 0, Writer},
        {TaskDeleteAll, 0, 0, Writer},        {TaskRefreshClient, 0, 0, Workers},
        {TaskFetchStory, 5, 0, Workers},      {TaskFetchStory, 77, 0, Nowhere},
        {TaskFetchStory, 77, 42, Workers},    {TaskFetchStoryAlways, 77, 0, Workers},
        {TaskReset, 0, 0, Nowhere},           {17, 0, 0, Workers},
        {TaskSearchLocal, 0, 0, Workers},
    };
    for (const Case& c : cases) {
        // An equal task left from the case before would make the queue refuse the new one, and the
        // counts below expect to start from zero.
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
    // The size is asserted, not just expected, because the next lines index into the list.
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
    // With id2 at 0 the fetched articles 2 and 3 are passed over, leaving 1. With id2 at 1 they
    // are asked for again, giving 1, 2 and 3, and the unread type then drops 2 because it is read.
    // Article 4 belongs to feed 6 and never appears.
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
    // The done event carries the directory count in id1, which is zero for a database with nothing
    // stored.
    EXPECT_EQ(listener.find(EventDone, 23)->id1, 0);
}

class EngineStop : public EngineHarness {
protected:
    // Both workers held inside a server operation, so what is posted next stays queued.
    void occupyBothWorkers() {
        // The gates are closed before the posts, since an operation looks for its gate as it
        // enters and one closed later would not catch it. Two different operations are used so
        // that each wait below confirms one worker.
        server->hold("updateFeeds");
        server->hold("fetchThumbnail");
        engine->post(TaskRefreshToo);
        engine->post(TaskFetchThumbnail, 0, 80, String(u"http://example.org/t.jpg"));
        // A failed assertion here leaves only this helper, not the test, which is why callers wrap
        // it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(server->waitEntered("updateFeeds"));
        ASSERT_TRUE(server->waitEntered("fetchThumbnail"));
    }
};

TEST_F(EngineStop, AWorkerHeldOnTheNetworkDoesNotHoldStop) {
    makeEngine(300);
    ASSERT_TRUE(engine->start());
    server->hold("updateFeeds");
    engine->post(TaskRefreshToo);
    ASSERT_TRUE(server->waitEntered("updateFeeds"));
    // The gate is still closed while stop is timed, so stop can return only by giving up on the
    // held worker.
    auto before = std::chrono::steady_clock::now();
    engine->stop();
    auto took = std::chrono::steady_clock::now() - before;
    EXPECT_LT(took, std::chrono::seconds(4));
    // Posts after stop do nothing.
    engine->post(TaskRefreshClient);
    engine->post(TaskMarkSeen, 3);
    // This call does not go through post, so it has to respect the stopped state by itself.
    engine->applyDeletionNow(TaskDeleteUnsavedOfFeed, 5);
    EXPECT_EQ(engine->queue()->pendingCount(), 0);
    EXPECT_EQ(engine->writer()->size(), 0);
    // The worker is still inside updateFeeds and can leave only once its gate opens.
    server->releaseAll();
}

TEST_F(EngineStop, QueuedSendsSurviveStopDeleteAllAndResetAndGoOutLater) {
    // 0: the reader closes; otherwise a task that restarts the workers.
    for (int action : {0, static_cast<int>(TaskDeleteAll), static_cast<int>(TaskReset)}) {
        SCOPED_TRACE(action);
        // Each round gets its own server state and folder. Otherwise the mail count and the saved
        // task rows of one round would show up in the next.
        server = std::make_shared<FakeServerApi::State>();
        databaseFolder = fromUtf8(testsupport::freshFolder("engine-sends-" + std::to_string(action)).string() + "/");
        listener.events.clear();
        makeEngine(100);
        ASSERT_TRUE(engine->start());
        ASSERT_TRUE(waitEvent(EventDone, TaskStartup));
        // Both workers busy, so the e-mail is still queued when the workers go.
        ASSERT_NO_FATAL_FAILURE(occupyBothWorkers());
        engine->post(TaskMail, 9, 0, String(u"a@example.org"), String(u"hi"));
        if (action == 0) {
            engine->stop();
        } else {
            engine->post(action);
        }
        int rows = 0;
        engine->tasks()->rowCount(rows);
        // Of the three tasks in the engine only the mail is stored. The two that were running
        // leave no row.
        EXPECT_EQ(rows, 1);
        server->releaseAll();
        engine->removeListener(&listener);
        // This is the smart pointer's reset: it destroys the engine and is unrelated to TaskReset
        // or Engine::reset.
        engine.reset();

        // Done only after the old engine is gone. A worker still waiting would look its gate up by
        // name, and that lookup would create the missing entry again as closed.
        server->gates.clear();
        makeEngine();
        ASSERT_TRUE(engine->start());
        engine->setResumeEnabled(true);
        // Sending is resumed by the setting together with a refresh; the mail itself is not posted
        // again.
        engine->post(TaskRefresh);
        ASSERT_TRUE(waitEvent(EventDone, TaskMail));
        // The mail goes out exactly once, and its row is removed afterwards, so a later start
        // would not send it again.
        EXPECT_EQ(server->count("mailArticle"), 1);
        engine->tasks()->rowCount(rows);
        EXPECT_EQ(rows, 0);
        engine->removeListener(&listener);
        engine.reset();
    }
}

TEST_F(EngineStop, AnErrorThatIsNotTheProgramsOwnFailsTheTaskAndTheWorkerGoesOn) {
    exitWaitMillis = 3000;
    startEngine();
    // The fake throws std::bad_alloc for these two, which must become a failed event instead of
    // ending the worker's thread.
    server->results["listDelicious"] = FakeServerApi::ThrowsOutOfMemory;
    server->results["requestFacebookKey"] = FakeServerApi::ThrowsOutOfMemory;
    // Two of them, so both workers meet one.
    engine->post(TaskListDelicious);
    engine->post(TaskFacebookKey);
    ASSERT_TRUE(waitEvent(EventFailed, TaskListDelicious));
    ASSERT_TRUE(waitEvent(EventFailed, TaskFacebookKey));
    engine->post(TaskRefreshClient);
    engine->post(TaskFetchImage, 0, 1, String(u"http://example.org/i.png"));
    ASSERT_TRUE(waitEvent(EventDone, TaskRefreshClient));
    ASSERT_TRUE(waitEvent(EventDone, TaskFetchImage));
    // The done events alone do not show that the engine has become idle again, so that is waited
    // for separately.
    EXPECT_TRUE(pump.pumpUntil([&] { return !engine->isBusy(); }, 5000));
}

TEST_F(EngineStop, EventsOfTheWriterAndTheWatcherDuringARestartOfTheWorkersAreDelivered) {
    makeEngine(1500);
    ASSERT_TRUE(engine->start());
    ASSERT_TRUE(waitEvent(EventDone, TaskStartup));
    ASSERT_NO_FATAL_FAILURE(occupyBothWorkers());
    engine->post(TaskListDelicious);
    // Two tasks are running and one is pending.
    ASSERT_EQ(engine->queue()->size(), 3);
    // The restart waits for the held workers while the writer and the watcher go on.
    std::thread restarting([&] { engine->post(TaskDeleteAll); });
    // The drop from 3 to 2 shows that the restart has begun: the pending task is gone while the
    // two running ones are still counted.
    ASSERT_TRUE(eventually([&] { return engine->queue()->size() == 2; }));
    engine->writer()->push(EngineTask(TaskSetAllUnread, 0, 1));
    presence->change();
    // Both events have to arrive while the gates are closed, because releaseAll comes only after
    // these waits.
    ASSERT_TRUE(waitEvent(EventDone, TaskSetAllUnread));
    ASSERT_TRUE(waitEvent(EventNetworkChanged, 0));
    server->releaseAll();
    restarting.join();
}

TEST_F(EngineStop, TheWriterAppliesWhatIsQueuedBeforeItStops) {
    startEngine();
    ArticleRecord record;
    record.setId(4);
    record.setFolderId(1);
    ASSERT_EQ(DatabaseTable(engine->database()).addRecord(*engine->articles(), record, false), 0);
    std::thread stopping;
    {
        // The writer waits on the database while its queue fills and the stop begins.
        Transaction held(engine->database());
        engine->post(TaskToggleUnread, 4);
        engine->post(TaskToggleSaved, 4);
        engine->post(TaskMarkSeen, 4);
        // Stop has to wait for the writer, which waits for the database held here, so it needs a
        // thread of its own.
        stopping = std::thread([&] { engine->stop(); });
        // A refused push is taken as the sign that the stop has begun. Article 999 does not exist,
        // so a probe that is still accepted changes nothing that is checked below.
        EngineTask probe(TaskMarkSeen, 999, 0);
        ASSERT_TRUE(eventually([&] { return !engine->writer()->push(probe); }));
    }
    // Joining inside the block would deadlock: stop waits for the writer, and the writer for the
    // transaction that ends with the block.
    stopping.join();
    ArticleRecord stored;
    ASSERT_TRUE(engine->articles()->findById(4, stored));
    // A new record starts unread, so one toggle gives 0, while saved goes from 0 to 1.
    EXPECT_EQ(stored.unread(), 0);
    EXPECT_EQ(stored.saved(), 1);
    EXPECT_EQ(stored.seen(), 1);
}

TEST_F(EngineStop, AnAddressChangeIsAnnounced) {
    startEngine();
    presence->change();
    ASSERT_TRUE(waitEvent(EventNetworkChanged, 0));
}

using EngineStopDeathTest = EngineStop;

TEST_F(EngineStopDeathTest, AWorkerThatNeverLeavesDoesNotHoldTheEndOfTheProgram) {
    // This style runs the child as a fresh start of the program. A plain fork would copy only the
    // calling thread, which does not suit code that works with threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The gate is never opened, so the worker cannot leave. The process has to end with a failure
    // code while the engine is going away. The exit(0) at the end gives a different code, so
    // reaching it fails the test.
    EXPECT_EXIT(
        {
            exitWaitMillis = 200;
            makeEngine(100);
            engine->start();
            server->hold("updateFeeds");
            engine->post(TaskRefreshToo);
            server->waitEntered("updateFeeds");
            engine->stop();
            engine.reset();
            std::exit(0);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "did not leave");
}

TEST_F(EngineStop, AResetRestartsTheWorkersAndAnnouncesItself) {
    startEngine();
    engine->post(TaskReset);
    ASSERT_TRUE(waitEvent(EventDone, TaskReset));
    // The done event of the reset does not prove that workers are running again; a task that needs
    // one does.
    engine->post(TaskRefreshClient);
    ASSERT_TRUE(waitEvent(EventDone, TaskRefreshClient));
}

}  // namespace
