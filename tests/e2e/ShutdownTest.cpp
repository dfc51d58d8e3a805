// Shutting the reader down while the server holds a reply back: the engine's workers must not
// wait for the server.
#include "EndToEndHarness.h"

#include <chrono>

namespace e2e {

TEST_F(EndToEnd, StopDoesNotWaitForAServerThatHoldsItsReplyBack) {
    createAccount();
    // Half a reply, then nothing for far longer than the test waits.
    server->script(R"([{"kind": "stall", "bytes": 300, "seconds": 30, "path": "/tolvfeed/rss"}])");
    const size_t before = requestsTo("/tolvfeed/rss").size();
    engine->post(TaskRefresh);
    // Bounded: the refresh reaches the server within a few seconds.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (requestsTo("/tolvfeed/rss").size() == before && std::chrono::steady_clock::now() < until) {
        pump.pumpOnce(20);
    }
    ASSERT_GT(requestsTo("/tolvfeed/rss").size(), before) << "the refresh never reached the server";

    auto started = std::chrono::steady_clock::now();
    engine->stop();
    engine->removeListener(&listener);
    engine.reset();  // waits for every worker that is still running
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(EndToEnd, DeletingAllArticlesCutsARefreshTheServerHoldsBack) {
    createAccount();
    server->script(R"([{"kind": "stall", "bytes": 300, "seconds": 30, "path": "/tolvfeed/rss"}])");
    const size_t before = requestsTo("/tolvfeed/rss").size();
    engine->post(TaskRefresh);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (requestsTo("/tolvfeed/rss").size() == before && std::chrono::steady_clock::now() < until) {
        pump.pumpOnce(20);
    }
    ASSERT_GT(requestsTo("/tolvfeed/rss").size(), before) << "the refresh never reached the server";

    // The restart waits its grace time for the worker, then cuts the held reply: the engine is
    // idle again long before the server would let the old refresh end, so a new refresh is
    // not taken for the one still running.
    auto started = std::chrono::steady_clock::now();
    engine->post(TaskDeleteAll);
    EXPECT_TRUE(pump.pumpUntil([&] { return !engine->isBusy(); }, 8000)) << "the held refresh still runs";
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
}

}  // namespace e2e
