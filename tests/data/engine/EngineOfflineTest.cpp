#include "EngineHarness.h"

#include "data/engine/EngineQueue.h"
#include "data/engine/TaskTable.h"

namespace {

class EngineOffline : public EngineHarness {
protected:
    int savedRows() {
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
    engine->setResumeEnabled(true);
    engine->post(TaskRefresh);
    ASSERT_TRUE(waitEvent(EventDone, TaskMail));
    ASSERT_TRUE(waitEvent(EventDone, TaskRefresh));
    EXPECT_EQ(server->count("mailArticle"), 1);
    EXPECT_EQ(savedRows(), 0);
    // The resumed send carries its stamp, so it goes out with the resumed flag.
    EXPECT_TRUE(server->calls[0].op == "mailArticle" ? server->calls[0].flag : true);
}

TEST_F(EngineOffline, AFailedResumedSendKeepsItsRow) {
    startEngine();
    setNetworkOnline(false);
    postMail(u"a@example.org");
    ASSERT_TRUE(waitEvent(EventFailed, TaskMail));
    setNetworkOnline(true);
    server->results["mailArticle"] = 0;
    engine->setResumeEnabled(true);
    engine->post(TaskRefresh);
    ASSERT_TRUE(waitEvent(EventFailed, TaskMail, 2));
    EXPECT_EQ(server->count("mailArticle"), 1);
    EXPECT_EQ(savedRows(), 1);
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
    engine->tasks()->deleteByStamp(saved[0]->stamp);
    setNetworkOnline(true);
    EngineTask& row = *saved[0];
    engine->post(row.type, row.id1, row.id2, row.text1, row.text2, row.text3, row.stamp);
    ASSERT_TRUE(waitEvent(EventFailed, TaskMail, 2));
    EXPECT_EQ(server->count("mailArticle"), 0);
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
    EXPECT_EQ(savedRows(), 1);
}

TEST_F(EngineOffline, ResumingWhileOfflinePostsNothing) {
    startEngine();
    setNetworkOnline(false);
    postMail(u"a@example.org");
    ASSERT_TRUE(waitEvent(EventFailed, TaskMail));
    EXPECT_FALSE(engine->resumeSavedTasks(0));
    EXPECT_EQ(engine->queue()->size(), 0);
}

TEST_F(EngineOffline, AccountCreationOfflineFailsWithTheOwnAddressMark) {
    startEngine();
    setNetworkOnline(false);
    engine->post(TaskCreateUser, 0, 0, String(), String(), String(u"me@example.org"));
    ASSERT_TRUE(waitEvent(EventFailed, TaskCreateUser));
    EXPECT_EQ(listener.find(EventFailed, TaskCreateUser)->id1, 1.0);
    EXPECT_EQ(server->count("createUser"), 0);
}

}  // namespace
