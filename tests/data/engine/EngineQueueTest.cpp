/*
 * Runs the queue and its task record alone, with no engine or server, to fix the rules that
 * posting threads and workers rely on. Push refuses an equal of a task the queue holds, while
 * pushFront does not. Pop hands a task out but the queue still counts it until popDone. Pop blocks
 * while the queue is empty, so it takes a stop flag, and whoever sets that flag must call wake
 * afterwards.
 */
#include "data/engine/EngineQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

EngineTask task(int type, double id1 = 0, double id2 = 0, const char16_t* t1 = u"", const char16_t* t2 = u"",
                const char16_t* t3 = u"") {
    return EngineTask(type, id1, id2, String(t1), String(t2), String(t3));
}

TEST(EngineTaskEquality, ComparesTypeIdsAndFirstTwoTextsOnly) {
    struct Case {
        EngineTask other;
        bool equal;
    };
    EngineTask base = task(45, 7, 3, u"link", u"title", u"x");
    EngineTask differentText4 = base;
    differentText4.text4 = String(u"tags");
    EngineTask differentStamp = base;
    differentStamp.stamp = 1234;
    // The unequal rows leave text3 empty while base holds "x". The row with another text3 is
    // expected to be equal, so only the one changed field can decide each of them.
    const Case cases[] = {
        {base, true},
        {task(45, 7, 3, u"link", u"title", u"other text3"), true},
        {differentText4, true},
        {differentStamp, true},
        {task(46, 7, 3, u"link", u"title"), false},
        {task(45, 8, 3, u"link", u"title"), false},
        {task(45, 7, 4, u"link", u"title"), false},
        {task(45, 7, 3, u"Link", u"title"), false},
        {task(45, 7, 3, u"link", u"title2"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base.equals(c.other), c.equal) << c.other.type << " " << c.other.id1;
    }
}

TEST(EngineTaskRecord, CopyKeepsStampButNotRowId) {
    EngineTask saved = task(53, 1, 0, u"a@b.c");
    saved.rowId = 9;
    saved.stamp = 42;
    EngineTask copy(saved);
    EXPECT_EQ(copy.rowId, 0);
    EXPECT_EQ(copy.stamp, 42);
    EXPECT_TRUE(copy.text1.equals(u"a@b.c"));
}

TEST(EngineQueue, RefreshPostedThreeTimesWhileTheFirstRunsLeavesNonePending) {
    EngineQueue queue;
    std::atomic<bool> stop{false};
    EXPECT_TRUE(queue.push(task(22)));
    // The task is now running: no longer pending, yet still held, so size stays 1 while
    // pendingCount is 0. Both later pushes are refused because of it.
    auto running = queue.pop(stop);
    ASSERT_NE(running, nullptr);
    EXPECT_FALSE(queue.push(task(22)));
    EXPECT_FALSE(queue.push(task(22)));
    EXPECT_EQ(queue.pendingCount(), 0);
    EXPECT_EQ(queue.size(), 1);
    queue.popDone(running.get());
    EXPECT_TRUE(queue.push(task(22)));
}

TEST(EngineQueue, PushFrontAddsAnEqualTaskAtTheHead) {
    EngineQueue queue;
    std::atomic<bool> stop{false};
    queue.push(task(48, 0, 80, u"a"));
    queue.push(task(48, 0, 80, u"b"));
    // Push would refuse this second "b". The queue now reads b, a, b, so two pops give b and then
    // a.
    queue.pushFront(task(48, 0, 80, u"b"));
    EXPECT_EQ(queue.pendingCount(), 3);
    auto first = queue.pop(stop);
    EXPECT_TRUE(first->text1.equals(u"b"));
    auto second = queue.pop(stop);
    EXPECT_TRUE(second->text1.equals(u"a"));
}

TEST(EngineQueue, ClearWhileATaskRunsKeepsItUntilPopDone) {
    EngineQueue queue;
    std::atomic<bool> stop{false};
    queue.push(task(22));
    queue.push(task(59));
    auto running = queue.pop(stop);
    queue.clear();
    // Clear drops the pending 59 but not the running 22, so size goes from 2 to 1.
    EXPECT_EQ(queue.size(), 1);
    queue.popDone(running.get());
    EXPECT_EQ(queue.size(), 0);
}

TEST(EngineQueue, PopReturnsNothingOnceStoppedAndLeavesTasksPending) {
    EngineQueue queue;
    // The flag is set before the first pop, so stopping wins over a waiting task.
    std::atomic<bool> stop{true};
    queue.push(task(22));
    EXPECT_EQ(queue.pop(stop), nullptr);
    EXPECT_EQ(queue.pendingCount(), 1);
}

TEST(EngineQueue, BlockedPopIsReleasedByAPush) {
    EngineQueue queue;
    std::atomic<bool> stop{false};
    std::promise<int> popped;
    std::thread worker([&] {
        auto got = queue.pop(stop);
        popped.set_value(got != nullptr ? got->type : -1);
        if (got) {
            queue.popDone(got.get());
        }
    });
    // The push may come before or after the worker starts to wait, and both orders must deliver
    // the task.
    queue.push(task(48, 0, 0, u"thumb"));
    auto result = popped.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(result.get(), 48);
    worker.join();
}

TEST(EngineQueue, WakeReleasesEveryWaiterOnceTheirFlagIsSet) {
    EngineQueue queue;
    std::atomic<bool> stop{false};
    std::atomic<int> left{0};
    std::thread a([&] { queue.pop(stop); ++left; });
    std::thread b([&] { queue.pop(stop); ++left; });
    // The flag has to be set before wake: a waiter released earlier would still read false and go
    // back to waiting.
    stop = true;
    queue.wake();
    a.join();
    b.join();
    EXPECT_EQ(left.load(), 2);
}

}  // namespace
