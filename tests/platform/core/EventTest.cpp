/*
 * Pins down an event that resets itself: a set is kept until one wait takes it, and several sets
 * before a wait count as one. The single-threaded cases read the state with wait(0), which does
 * not block. The threaded cases use a latch to learn that the waiters are running and a second
 * event to learn that one got through.
 */
#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

TEST(Event, SetIsTakenByOneWaitAndResets) {
    Event event;
    ASSERT_TRUE(event.create());
    EXPECT_EQ(event.wait(0), Event::TimedOut);
    event.set();
    EXPECT_EQ(event.wait(0), Event::Signalled);
    EXPECT_EQ(event.wait(0), Event::TimedOut);
}

TEST(Event, TwoSetsWithoutAWaitCountOnce) {
    Event event;
    event.set();
    event.set();
    EXPECT_EQ(event.wait(0), Event::Signalled);
    EXPECT_EQ(event.wait(0), Event::TimedOut);
}

TEST(Event, TimedWaitRunsItsTimeOut) {
    Event event;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(event.wait(30), Event::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(Event, SetFromAnotherThreadReleasesAnEndlessWait) {
    Event event;
    Event done;
    std::latch waiting(1);
    std::thread waiter([&] {
        waiting.count_down();
        EXPECT_EQ(event.wait(Event::Forever), Event::Signalled);
        done.set();
    });
    waiting.wait();
    // The latch shows the thread has started, not that it already blocks; a set that comes first
    // is kept, so either order passes.
    event.set();
    ASSERT_EQ(done.wait(5000), Event::Signalled);
    waiter.join();
}

TEST(Event, OneSetReleasesOneOfTwoWaiters) {
    Event event;
    Event passed;
    std::atomic<int> passes{0};
    std::latch started(2);
    auto body = [&] {
        started.count_down();
        EXPECT_EQ(event.wait(Event::Forever), Event::Signalled);
        // Counted before passed is set, so the count read after passed.wait includes this waiter.
        passes.fetch_add(1);
        passed.set();
    };
    std::thread first(body);
    std::thread second(body);
    started.wait();

    event.set();
    ASSERT_EQ(passed.wait(5000), Event::Signalled);
    // The event reset when the first waiter passed, so the second stays put.
    EXPECT_EQ(passed.wait(50), Event::TimedOut);
    EXPECT_EQ(passes.load(), 1);

    event.set();
    ASSERT_EQ(passed.wait(5000), Event::Signalled);
    first.join();
    second.join();
    EXPECT_EQ(passes.load(), 2);
}
