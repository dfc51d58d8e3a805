/*
 * Follows callbacks from the threads that post them, through the one shared UiThreadChannel, to
 * the thread that runs them. Some tests work through a UiThreadPump, with the channel open for as
 * long as the pump lives; others call open and close themselves and supply their own wake
 * function. As the channel is a single instance, each test must leave it closed and empty for the
 * next. Ownership is judged by a Tally, which shows whether a callback was run, deleted, both or
 * neither.
 */
#include "platform/core/MemberCallback.h"
#include "platform/core/UiThreadChannel.h"
#include "platform/core/UiThreadPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Counts its runs and its deletions, so a test can see each callback run once and freed once.
struct Tally {
    std::atomic<int> runs{0};
    std::atomic<int> deletes{0};
};

class CountedCallback : public Callback {
public:
    explicit CountedCallback(Tally& tally) : m_tally(tally) {}
    ~CountedCallback() override { m_tally.deletes.fetch_add(1); }
    void invoke() override { m_tally.runs.fetch_add(1); }

private:
    // Held by reference and written to by the destructor, so the Tally must still exist when the
    // callback is deleted, even if it never ran.
    Tally& m_tally;
};

// Runs on the UI thread only, so the log needs no lock.
struct UiLog {
    std::vector<std::pair<int, int>> entries;  // (posting thread, sequence number)
    void record(int thread, int sequence) { entries.emplace_back(thread, sequence); }
};

class ThrowingCallback : public Callback {
public:
    void invoke() override { throw std::runtime_error("callback failed"); }
};

}  // namespace

TEST(UiThreadChannel, FourPostingThreadsKeepTheirOrderAndEachCallbackRunsOnceAndIsDeletedOnce) {
    constexpr int threads = 4;
    constexpr int perThread = 500;
    UiThreadPump pump;
    UiLog log;
    Tally tally;

    // Holds the four threads back until all have started, so that their posts really overlap.
    std::latch go(threads);
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&, t] {
            go.arrive_and_wait();
            for (int i = 0; i < perThread; ++i) {
                EXPECT_TRUE(postToUiThread(MemberCallback::create(&log, &UiLog::record, t, i)));
                EXPECT_TRUE(postToUiThread(new CountedCallback(tally)));
            }
        });
    }
    // Runs the callbacks on this thread while the posters are still posting. The goal is 4 x 500 =
    // 2000 log entries.
    bool allRun = pump.pumpUntil([&] { return log.entries.size() == threads * perThread; }, 5000);
    for (std::thread& poster : posters) {
        poster.join();
    }
    // The log can be full while a poster's last CountedCallback is still queued, so the tally
    // needs its own wait.
    pump.pumpUntil([&] { return tally.runs.load() == threads * perThread; }, 5000);
    // Checked only after the joins: a failed ASSERT returns from the test, and destroying a
    // std::thread that is still joinable ends the process.
    ASSERT_TRUE(allRun);

    std::vector<int> next(threads, 0);
    std::set<std::pair<int, int>> seen;
    // Order is promised per posting thread, not across threads. The log (0,0), (1,0), (0,1)
    // passes, while (0,1) ahead of (0,0) fails, because next[0] is still 0.
    for (auto [thread, sequence] : log.entries) {
        EXPECT_EQ(sequence, next[thread]) << "thread " << thread << " out of order";
        next[thread] = sequence + 1;
        EXPECT_TRUE(seen.insert({thread, sequence}).second);
    }
    EXPECT_EQ(tally.runs.load(), threads * perThread);
    EXPECT_EQ(tally.deletes.load(), threads * perThread);
    EXPECT_EQ(UiThreadChannel::instance().pendingCount(), 0);
}

TEST(UiThreadChannel, NullCallbackDoesNothing) {
    UiThreadPump pump;
    EXPECT_FALSE(postToUiThread(nullptr));
    EXPECT_EQ(UiThreadChannel::instance().pendingCount(), 0);
}

TEST(UiThreadChannel, PostToAClosedChannelDeletesTheCallbackUnrun) {
    ASSERT_FALSE(UiThreadChannel::instance().isOpen());
    Tally tally;
    EXPECT_FALSE(postToUiThread(new CountedCallback(tally)));
    EXPECT_EQ(tally.runs.load(), 0);
    EXPECT_EQ(tally.deletes.load(), 1);
}

TEST(UiThreadChannel, FailedWakeDeletesTheCallbackAndReportsFalse) {
    UiThreadChannel& channel = UiThreadChannel::instance();
    // A wake function that returns false makes the post fail after the channel was found open. The
    // callback must then not stay queued, hence one deletion and a pending count of 0.
    channel.open([] { return false; });
    Tally tally;
    EXPECT_FALSE(postToUiThread(new CountedCallback(tally)));
    EXPECT_EQ(tally.deletes.load(), 1);
    EXPECT_EQ(channel.pendingCount(), 0);
    channel.close();
}

TEST(UiThreadChannel, ClosingDeletesWhatIsStillQueued) {
    Tally tally;
    {
        // The inner scope destroys the pump before the counts are read. The tally lives outside it
        // because the deletions still write to it.
        UiThreadPump pump;
        EXPECT_TRUE(postToUiThread(new CountedCallback(tally)));
        EXPECT_TRUE(postToUiThread(new CountedCallback(tally)));
    }
    EXPECT_EQ(tally.runs.load(), 0);
    EXPECT_EQ(tally.deletes.load(), 2);
}

TEST(UiThreadChannel, BurstOfPostsCostsOneWake) {
    int wakes = 0;
    UiThreadChannel& channel = UiThreadChannel::instance();
    // This wake only counts, so nothing runs until runPending is called by hand. The first of the
    // three posts wakes; the other two find that wake still outstanding.
    channel.open([&wakes] { ++wakes; return true; });
    Tally tally;
    for (int i = 0; i < 3; ++i) {
        postToUiThread(new CountedCallback(tally));
    }
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(channel.runPending(), 3);
    postToUiThread(new CountedCallback(tally));  // the run re-armed the wake
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(channel.runPending(), 1);
    EXPECT_EQ(tally.runs.load(), 4);
    EXPECT_EQ(tally.deletes.load(), 4);
    channel.close();
}

namespace {

struct Chain {
    Tally* tally;
    void postFollower() { EXPECT_TRUE(postToUiThread(new CountedCallback(*tally))); }
};

}  // namespace

TEST(UiThreadChannel, CallbackPostedDuringARunWaitsForTheNextWake) {
    UiThreadPump pump;
    Tally tally;
    Chain chain{&tally};
    ASSERT_TRUE(postToUiThread(MemberCallback::create(&chain, &Chain::postFollower)));
    // The run takes only what was queued when it began. The follower posted from inside it is left
    // for the second pumpOnce, so a callback that keeps posting can't hold one run forever.
    EXPECT_EQ(pump.pumpOnce(5000), 1);
    EXPECT_EQ(tally.runs.load(), 0);
    EXPECT_EQ(pump.pumpOnce(5000), 1);
    EXPECT_EQ(tally.runs.load(), 1);
    EXPECT_EQ(tally.deletes.load(), 1);
}

TEST(UiThreadChannel, ReceiverTakesOwnershipOfEachCallback) {
    UiThreadPump pump;
    Tally tally;
    postToUiThread(new CountedCallback(tally));
    postToUiThread(new CountedCallback(tally));
    std::vector<Callback*> received;
    // With a receiver, the pump hands over the pointers and neither runs nor deletes them, so the
    // loop below has to do both.
    EXPECT_EQ(pump.pumpOnce(5000, [&](Callback* callback) { received.push_back(callback); }), 2);
    EXPECT_EQ(tally.deletes.load(), 0);
    for (Callback* callback : received) {
        callback->invoke();
        delete callback;
    }
    EXPECT_EQ(tally.runs.load(), 2);
    EXPECT_EQ(tally.deletes.load(), 2);
}

TEST(UiThreadChannel, ThrowingCallbackIsDeletedAndTheRestRunAtTheNextWake) {
    UiThreadPump pump;
    Tally tally;
    postToUiThread(new ThrowingCallback);
    postToUiThread(new CountedCallback(tally));
    // The exception passes out through pumpOnce and cuts the run short. The second callback stays
    // queued, and the next pumpOnce gets to it without a new post.
    EXPECT_THROW(pump.pumpOnce(5000), std::runtime_error);
    EXPECT_EQ(UiThreadChannel::instance().pendingCount(), 1);
    EXPECT_EQ(pump.pumpOnce(5000), 1);
    EXPECT_EQ(tally.runs.load(), 1);
    EXPECT_EQ(tally.deletes.load(), 1);
}

TEST(UiThreadChannel, AdImageSizeStartsAt100) {
    EXPECT_EQ(adImageSize.load(), 100);
}
