/*
 * Checks what happens to tasks that cannot be sent: they fail, are saved as database rows under a
 * stamp, and are resumed later. Most cases switch the network off, post a mail and wait for its
 * failure, at which point the row is expected to exist. They then either go online and post a
 * refresh, which brings the saved tasks back, or post the row's copy with its stamp directly. The
 * stamp ties a resumed task to its row, so the tests follow it to see that a row is neither
 * doubled nor sent twice.
 */
#include "EngineHarness.h"

#include <sqlite3.h>

#include <algorithm>

#include "data/engine/EngineQueue.h"
#include "data/engine/TaskTable.h"
#include "data/store/Database.h"

namespace {

class EngineOffline : public EngineHarness {
protected:
    int savedRows() {
        // Starting at -1 keeps a count that was never written from passing for an empty table.
        int rows = -1;
        engine->tasks()->rowCount(rows);
        return rows;
    }
    std::vector<std::unique_ptr<EngineTask>> rows() {
        std::vector<std::unique_ptr<EngineTask>> out;
        engine->tasks()->readRows(0, out);
        return out;
    }
    void postMail(const char16_t* to) {
        engine->post(TaskMail, 12, 0, String(to), String(u"look"), String(u""));
    }
};

TEST_F(EngineOffline, AnEmailPostedOfflineIsSavedOnceAndSentOnceWhenBackOnline) {
    startEngine();
    setNetworkOnline(false);
    postMail(u"a@example.org");
    ASSERT_TRUE(waitEvent(EventFailed, TaskMail));
    EXPECT_EQ(savedRows(), 1);
    EXPECT_EQ(server->count("mailArticle"), 0);

    setNetworkOnline(true);
    // Resuming has to be enabled before the refresh is posted, as it is the refresh that picks up
    // the saved mail.
    engine->setResumeEnabled(true);
    engine->post(TaskRefresh);
    ASSERT_TRUE(waitEvent(EventDone, TaskMail));
    ASSERT_TRUE(waitEvent(EventDone, TaskRefresh));
    EXPECT_EQ(server->count("mailArticle"), 1);
    EXPECT_EQ(savedRows(), 0);
    // The resumed send carries its stamp, so it goes out with the resumed flag.
    std::lock_guard<std::mutex> hold(server->lock);
    auto mail = std::find_if(server->calls.begin(), server->calls.end(),
                             [](const FakeServerApi::Call& call) { return call.op == "mailArticle"; });
    ASSERT_NE(mail, server->calls.end());
    EXPECT_TRUE(mail->flag);
}

TEST_F(EngineOffline, AResumedSendKeepsItsRowWhenTheNetworkFailsAndNotWhenTheServerRefusesIt) {
    // Both cases make the send fail. Without a refusal the row stays, so the second refresh sends
    // again: 1 row and 2 calls. With a refusal the row goes and the second refresh finds nothing:
    // 0 rows and 1 call.
    struct Case {
        bool refused;
        int rowsLeft;
        int callsAfterTwoRefreshes;
    };
    for (const Case& c : {Case{false, 1, 2}, Case{true, 0, 1}}) {
        SCOPED_TRACE(c.refused);
        server = std::make_shared<FakeServerApi::State>();
        databaseFolder = fromUtf8(testsupport::freshFolder(c.refused ? "offline-refused" : "offline-failed").string() + "/");
        // Without this the startup event of the first pass would satisfy the wait in startEngine,
        // and the failure counts below would start too high.
        listener.events.clear();
        startEngine();
        setNetworkOnline(false);
        postMail(u"a@example.org");
        ASSERT_TRUE(waitEvent(EventFailed, TaskMail));
        setNetworkOnline(true);
        server->results["mailArticle"] = 0;
        server->refused["mailArticle"] = c.refused;
        engine->setResumeEnabled(true);
        engine->post(TaskRefresh);
        // The first failure is the offline post and the second is the resumed send.
        ASSERT_TRUE(waitEvent(EventFailed, TaskMail, 2));
        ASSERT_TRUE(waitEvent(EventDone, TaskRefresh));
        EXPECT_EQ(savedRows(), c.rowsLeft);
        engine->post(TaskRefresh);
        ASSERT_TRUE(waitEvent(EventDone, TaskRefresh, 2));
        // The refresh can report done while the mail it resumed is still being sent, so the calls
        // are counted only once the engine is idle.
        ASSERT_TRUE(pump.pumpUntil([&] { return !engine->isBusy(); }, 5000));
        EXPECT_EQ(server->count("mailArticle"), c.callsAfterTwoRefreshes);
        engine->removeListener(&listener);
        engine.reset();
    }
}

TEST_F(EngineOffline, AResumedTaskTakenWhileOfflineKeepsItsOneRow) {
    startEngine();
    setNetworkOnline(false);
    postMail(u"a@example.org");
    ASSERT_TRUE(waitEvent(EventFailed, TaskMail));
    auto saved = rows();
    ASSERT_EQ(saved.size(), 1u);
    // The resumed copy reaches a worker while the network is gone again.
    EngineTask& row = *saved[0];
    // The copy is posted by hand because resumeSavedTasks posts nothing while offline. Its last
    // argument, the stamp, marks it as belonging to a saved row, so this second failure must not
    // add another.
    engine->post(row.type, row.id1, row.id2, row.text1, row.text2, row.text3, row.stamp);
    ASSERT_TRUE(waitEvent(EventFailed, TaskMail, 2));
    EXPECT_EQ(savedRows(), 1);
    EXPECT_EQ(rows()[0]->stamp, row.stamp);
}

TEST_F(EngineOffline, AResumedTaskWhoseRowIsGoneIsNotSentAgain) {
    startEngine();
    setNetworkOnline(false);
    postMail(u"a@example.org");
    ASSERT_TRUE(waitEvent(EventFailed, TaskMail));
    auto saved = rows();
    ASSERT_EQ(saved.size(), 1u);
    // Deleting the row while keeping its copy in memory imitates a resumed task that was
    // overtaken. With no row for its stamp, the task has to end as done without calling the
    // server.
    engine->tasks()->deleteByStamp(saved[0]->stamp);
    setNetworkOnline(true);
    EngineTask& row = *saved[0];
    engine->post(row.type, row.id1, row.id2, row.text1, row.text2, row.text3, row.stamp);
    // The copy before it went out (or the user dropped it): nothing failed.
    ASSERT_TRUE(waitEvent(EventDone, TaskMail));
    // The one failure is that of the offline post at the start.
    EXPECT_EQ(listener.count(EventFailed, TaskMail), 1);
    EXPECT_EQ(server->count("mailArticle"), 0);
}

TEST_F(EngineOffline, ASaveThatFindsEveryStampTakenIsReported) {
    startEngine();
    // The clock stands still in this test, so these rows take its current value and the 99 after
    // it. The save then finds no free stamp, reports an error message, and the count stays at 100
    // because the mail was not stored.
    for (int i = 0; i < 100; ++i) {
        EngineTask earlier(TaskPostFacebook, 0, 0, String(u"old"), String(u"u"));
        earlier.stamp = static_cast<double>(clock.load() + i);
        ASSERT_EQ(engine->tasks()->add(earlier), 0);
    }
    setNetworkOnline(false);
    postMail(u"a@example.org");
    ASSERT_TRUE(waitMessage());
    EXPECT_EQ(listener.messages[0].first, MessageError);
    EXPECT_TRUE(listener.messages[0].second.startsWith(u"Error in DatabaseTable.addRecord(): 19"));
    EXPECT_EQ(savedRows(), 100);
}

TEST_F(EngineOffline, ReadingSavedRowsThatFailsPartWaySaysSo) {
    startEngine();
    setNetworkOnline(false);
    for (const char16_t* to : {u"a@example.org", u"b@example.org", u"c@example.org"}) {
        // Moving the clock gives each mail a stamp of its own without relying on how clashes are
        // resolved.
        clock += 5;
        postMail(to);
    }
    ASSERT_TRUE(waitEvent(EventFailed, TaskMail, 3));
    // Every later step of the scan is interrupted: the first row is read, the rest is not.
    int steps = 0;
    // SQLite calls the handler after each virtual machine step. Calls 1 to 40 return 0 and the
    // 41st returns 1, which interrupts the running statement.
    sqlite3_progress_handler(
        engine->database().handle(), 1,
        [](void* count) { return ++*static_cast<int*>(count) > 40 ? 1 : 0; }, &steps);
    std::vector<std::unique_ptr<EngineTask>> out;
    bool complete = engine->tasks()->readRows(0, out);
    // The handler must come off before the connection is used again, since it would interrupt
    // later statements too and it points to a local counter.
    sqlite3_progress_handler(engine->database().handle(), 0, nullptr, nullptr);
    // The rows read before the interruption are still in the list, so only the return value tells
    // a partial result from a full one.
    EXPECT_FALSE(complete);
    EXPECT_LT(out.size(), 3u);
}

TEST_F(EngineOffline, SavesInOneMillisecondStillGiveTwoRows) {
    startEngine();
    // A row of an earlier run already holds the stamp the clock gives now.
    EngineTask earlier(TaskPostFacebook, 0, 0, String(u"old"), String(u"u"));
    earlier.stamp = static_cast<double>(clock.load());
    ASSERT_EQ(engine->tasks()->add(earlier), 0);
    setNetworkOnline(false);
    postMail(u"a@example.org");
    ASSERT_TRUE(waitEvent(EventFailed, TaskMail));
    postMail(u"b@example.org");
    ASSERT_TRUE(waitEvent(EventFailed, TaskMail, 2));
    auto saved = rows();
    ASSERT_EQ(saved.size(), 3u);
    // Both mails were saved at the same clock value, which the earlier row already held, so each
    // needed a different free stamp. The empty message list shows that such a clash is settled
    // without telling the user.
    EXPECT_NE(saved[1]->stamp, saved[2]->stamp);
    EXPECT_TRUE(listener.messages.empty());
}

TEST_F(EngineOffline, TwoStoryDownloadsForOneLinkLeaveOneRow) {
    startEngine();
    setNetworkOnline(false);
    engine->post(TaskFetchStory, 1, 5, String(u"http://x/1"), String(u"One"));
    ASSERT_TRUE(waitEvent(EventFailed, TaskFetchStory));
    engine->post(TaskFetchStory, 1, 5, String(u"http://x/1"), String(u"One"));
    ASSERT_TRUE(waitEvent(EventFailed, TaskFetchStory, 2));
    // Both posts fail and are reported, but they are equal in type, ids and texts, so the second
    // adds no row.
    EXPECT_EQ(savedRows(), 1);
}

TEST_F(EngineOffline, ResumingWhileOfflinePostsNothing) {
    startEngine();
    setNetworkOnline(false);
    postMail(u"a@example.org");
    ASSERT_TRUE(waitEvent(EventFailed, TaskMail));
    // The saved mail matters here: there is something to resume, so the false result and the empty
    // queue come from being offline.
    EXPECT_FALSE(engine->resumeSavedTasks(0));
    EXPECT_EQ(engine->queue()->size(), 0);
}

TEST_F(EngineOffline, AccountCreationOfflineFailsWithTheOwnAddressMark) {
    startEngine();
    setNetworkOnline(false);
    engine->post(TaskCreateUser, 0, 0, String(), String(), String(u"me@example.org"));
    ASSERT_TRUE(waitEvent(EventFailed, TaskCreateUser));
    // The task was posted with id1 0, so the 1 in the event was set by the failure itself.
    EXPECT_EQ(listener.find(EventFailed, TaskCreateUser)->id1, 1.0);
    EXPECT_EQ(server->count("createUser"), 0);
}

}  // namespace
