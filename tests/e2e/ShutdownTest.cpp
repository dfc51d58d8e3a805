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

}  // namespace e2e
