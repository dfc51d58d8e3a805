// Work kept while offline and sent once the reader is back, and the server's failures: each gives
// the user a clear error and leaves the stored data as the failed page found it.
#include <map>

#include "EndToEndHarness.h"
#include "data/protocol/EngineProtocolAdapter.h"

namespace e2e {
namespace {

int sentMail(StandInProcess& server) {
    int count = 0;
    JsonValue outbox = server.read("outbox");
    for (const JsonValue& sent : outbox["sent"].items()) {
        count += sent["kind"].asString() == "mail" ? 1 : 0;
    }
    return count;
}

TEST_F(EndToEnd, MailPostedOfflineIsSentOnceOnTheNextRefresh) {
    createAccount();
    ASSERT_TRUE(run(TaskRefresh)) << listener.allMessages();
    const double article = queryNumber("select col1 from articles where col2 = 101 limit 1");
    ASSERT_GT(article, 0);

    engine->setOffline(true);
    run(TaskMail, article, 0, u"friend@mail.sample.test", u"Worth a read", u"");
    EXPECT_EQ(queryNumber("select count(*) from tasks"), 1) << "kept for later";
    EXPECT_TRUE(requestsTo("/tolvfeed/mailitem").empty());

    engine->setOffline(false);
    engine->setResumeEnabled(true);
    ASSERT_TRUE(run(TaskRefresh)) << listener.allMessages();
    ASSERT_TRUE(waitEnds(TaskMail, 2));
    EXPECT_EQ(listener.lastEnd(TaskMail)->kind, EventDone) << listener.allMessages();
    EXPECT_EQ(sentMail(*server), 1);
    EXPECT_EQ(queryNumber("select count(*) from tasks"), 0) << "the sent mail's row is gone";
    std::vector<JsonValue> mails = requestsTo("/tolvfeed/mailitem");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(formField(mails[0], "address"), "friend@mail.sample.test");
    EXPECT_EQ(formField(mails[0], "msg"), "Worth a read");

    // A later refresh resumes nothing more.
    ASSERT_TRUE(run(TaskRefresh));
    EXPECT_EQ(sentMail(*server), 1);
    EXPECT_EQ(requestsTo("/tolvfeed/mailitem").size(), 1u);
}

// A kept mail the server refuses for good is not a network failure: its refusal is shown once and
// the mail is not tried again at every later refresh.
TEST_F(EndToEnd, AKeptMailTheServerRefusesIsShownOnceAndNotTriedAgain) {
    createAccount();
    ASSERT_TRUE(run(TaskRefresh)) << listener.allMessages();
    const double article = queryNumber("select col1 from articles where col2 = 101 limit 1");
    engine->setOffline(true);
    run(TaskMail, article, 0, u"nobody@mail.sample.test", u"Worth a read", u"");
    ASSERT_EQ(queryNumber("select count(*) from tasks"), 1);

    engine->setOffline(false);
    engine->setResumeEnabled(true);
    server->script(R"([{"kind": "error", "text": "No such address.", "path": "/tolvfeed/mailitem"}])");
    listener.messages.clear();
    ASSERT_TRUE(run(TaskRefresh)) << listener.allMessages();
    ASSERT_TRUE(waitEnds(TaskMail, 2));
    EXPECT_EQ(listener.lastEnd(TaskMail)->kind, EventFailed);
    EXPECT_EQ(queryNumber("select count(*) from tasks"), 0) << "the refused mail's row is gone";
    ASSERT_TRUE(run(TaskRefresh));
    EXPECT_EQ(requestsTo("/tolvfeed/mailitem").size(), 1u);
    EXPECT_EQ(listener.allMessages().find("No such address."), listener.allMessages().rfind("No such address."));
    EXPECT_NE(listener.allMessages().find("No such address."), std::string::npos) << listener.allMessages();
}

// The refresh is a silenced exchange: its failure reaches the screens as the task's failed
// event, never as a text box over whatever the user is reading.
TEST_F(EndToEnd, RefreshFaultsFailTheRefreshAndLeaveTheDatabaseAsItWas) {
    createAccount();
    ASSERT_TRUE(run(TaskRefresh)) << listener.allMessages();
    const char* faults[] = {
        R"({"kind": "status", "status": 500})",
        R"({"kind": "status", "status": 404})",
        R"({"kind": "error", "text": "Closed for repairs."})",
        R"({"kind": "truncate", "bytes": 200})",
        R"({"kind": "reset"})",
        R"({"kind": "reset", "bytes": 300})",
        R"({"kind": "stall", "bytes": 300, "seconds": 2})",
    };
    std::vector<double> published;
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        // Something new waits on the server, so a page that got through would change the store.
        JsonValue article = server->control(
            "publish", "{\"feed\": 102, \"title\": \"Late news " + std::to_string(published.size()) +
                           "\", \"description\": \"Held back by the fault.\"}");
        published.push_back(article["id"].asNumber());
        const std::string before = databaseSnapshot();
        listener.messages.clear();
        server->script(std::string("[") + fault + "]");
        EXPECT_FALSE(run(TaskRefresh));
        EXPECT_EQ(listener.lastEnd(TaskRefresh)->kind, EventFailed);
        EXPECT_EQ(listener.allMessages(), "") << "a refresh's errors stay out of the message boxes";
        EXPECT_EQ(firstDifference(before, databaseSnapshot()), "");
    }
    // Nothing was lost: the next clean refresh brings every held-back article.
    ASSERT_TRUE(run(TaskRefresh)) << listener.allMessages();
    for (double id : published) {
        EXPECT_EQ(queryNumber("select count(*) from articles where col1 = " + std::to_string(id)), 1) << id;
    }
}

// A refresh of two pages whose second page breaks: the first page's channels stay whole, the
// second page leaves nothing behind, and the next refresh asks for exactly what is missing.
TEST_F(EndToEnd, BrokenSecondPageKeepsTheFirstPageWholeAndNothingOfItsOwn) {
    createAccount();
    // Enough new items that the reply takes two pages.
    for (int feed : {101, 102, 103, 201, 202, 203, 401, 602}) {
        for (int i = 0; i < 10; ++i) {
            server->control("publish", "{\"feed\": " + std::to_string(feed) + ", \"title\": \"Extra " +
                                           std::to_string(i) + "\", \"description\": \"Filler.\"}");
        }
    }
    // The first page passes (announcing the same host), the second is cut short.
    server->script(R"([{"kind": "hostip", "host": "127.0.0.1", "path": "/tolvfeed/rss"},
                       {"kind": "truncate", "bytes": 300, "path": "/tolvfeed/rss"}])");
    const size_t before = requestsTo("/tolvfeed/rss").size();
    EngineProtocolAdapter view(*engine);
    std::map<double, std::string> tokensBefore;
    for (const ProtocolEngine::FeedToken& feed : view.userFeedTokens()) {
        tokensBefore[feed.id] = toUtf8(feed.token);
    }
    EXPECT_FALSE(run(TaskRefresh));
    std::vector<JsonValue> pages = requestsTo("/tolvfeed/rss");
    ASSERT_EQ(pages.size(), before + 2) << "two pages were asked for";
    EXPECT_NE(formField(pages.back(), "remain"), "");

    int whole = 0;
    int untouched = 0;
    for (const ProtocolEngine::FeedToken& feed : view.userFeedTokens()) {
        if (feed.id < 0) {
            continue;
        }
        const double count = queryNumber("select count(*) from articles where col2 = " +
                                         std::to_string(static_cast<long long>(feed.id)));
        const std::string token = toUtf8(feed.token);
        if (count == 0) {
            ++untouched;
            EXPECT_EQ(token, tokensBefore[feed.id]) << "a channel that stored nothing keeps its token: " << feed.id;
        } else {
            ++whole;
            // Articles only come with a channel read to its end, which moves its token on.
            EXPECT_NE(token, tokensBefore[feed.id]) << "a part of a channel was kept: " << feed.id;
        }
    }
    EXPECT_GT(whole, 0) << "the first page was stored";
    EXPECT_GT(untouched, 0) << "nothing of the broken page was stored";

    // The next refresh fills in the rest.
    ASSERT_TRUE(run(TaskRefresh)) << listener.allMessages();
    for (const ProtocolEngine::FeedToken& feed : view.userFeedTokens()) {
        if (feed.id > 0 && feed.id != 601 && feed.id != 501) {
            EXPECT_GT(queryNumber("select count(*) from articles where col2 = " +
                                  std::to_string(static_cast<long long>(feed.id))),
                      0)
                << feed.id;
        }
    }
}

// A request the user started tells what went wrong in words.
TEST_F(EndToEnd, FaultsOfASendTellTheUserWhatWentWrong) {
    createAccount();
    ASSERT_TRUE(run(TaskRefresh)) << listener.allMessages();
    const double article = queryNumber("select col1 from articles where col2 = 101 limit 1");
    struct Case {
        const char* fault;
        const char* message;  // the start of the text shown; null: the failed event alone
    };
    const Case cases[] = {
        {R"({"kind": "error", "text": "Closed for repairs."})", "Closed for repairs."},
        {R"({"kind": "truncate", "bytes": 60})", "Http error"},
        {R"({"kind": "reset", "bytes": 40})", "Http error"},
        {R"({"kind": "status", "status": 503})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string before = databaseSnapshot();
        listener.messages.clear();
        server->script(std::string("[") + c.fault + "]");
        EXPECT_FALSE(run(TaskMail, article, 0, u"friend@mail.sample.test", u"Worth a read", u""));
        if (c.message == nullptr) {
            EXPECT_EQ(listener.allMessages(), "");
        } else {
            ASSERT_EQ(listener.messages.size(), 1u) << listener.allMessages();
            EXPECT_EQ(listener.messages[0].second.rfind(c.message, 0), 0u) << listener.messages[0].second;
        }
        EXPECT_EQ(firstDifference(before, databaseSnapshot()), "");
    }
}

TEST_F(EndToEnd, RepliesInEveryValidFramingAreStored) {
    createAccount();
    ASSERT_TRUE(run(TaskRefresh)) << listener.allMessages();
    const char* faults[] = {
        R"({"kind": "stored"})",                         // gzip of stored blocks only
        R"({"kind": "plain"})",                          // no gzip at all
        R"({"kind": "hostip", "host": "127.0.0.1"})",    // later pages to the named host
    };
    int published = 0;
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        server->control("publish", "{\"feed\": 103, \"title\": \"Framed " + std::to_string(++published) +
                                       "\", \"description\": \"Still readable.\"}");
        const double stored = queryNumber("select count(*) from articles");
        server->script(std::string("[") + fault + "]");
        EXPECT_TRUE(run(TaskRefresh)) << listener.allMessages();
        EXPECT_EQ(queryNumber("select count(*) from articles"), stored + 1);
    }
}

}  // namespace
}  // namespace e2e
