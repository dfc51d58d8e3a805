#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "platform/core/String.h"

namespace {

constexpr int Threads = 8;
constexpr int CopiesHeld = 50;
constexpr int Rounds = 2000;

// Many threads copy, assign and drop copies of one text at once. The use count must come back
// to exactly one; a lost or doubled update shows as a wrong count, a double free or a leak under
// the sanitizers.
TEST(StringSharing, CopiesMadeAndDroppedOnManyThreadsKeepTheCountExact) {
    String original(u"shared between threads");
    std::latch start(Threads + 1);
    std::latch holding(Threads + 1);
    std::latch release(1);
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([&] {
            start.arrive_and_wait();
            for (int round = 0; round < Rounds; ++round) {
                String copy = original;
                String assigned;
                assigned = copy;
                String moved = std::move(copy);
                EXPECT_EQ(moved.text(), original.text());
            }
            std::vector<String> held(CopiesHeld, original);
            holding.count_down();
            release.wait();
        });
    }
    start.arrive_and_wait();
    holding.arrive_and_wait();
    EXPECT_EQ(original.useCount(), 1 + Threads * CopiesHeld);
    release.count_down();
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(original.useCount(), 1);
}

// The last holder may be any thread: the text outlives the String that made it.
TEST(StringSharing, LastCopyOnAnotherThreadFreesTheText) {
    std::vector<std::thread> workers;
    std::latch dropped(1);
    {
        String made = String(u"made here, ") + u"freed elsewhere";
        for (int t = 0; t < Threads; ++t) {
            workers.emplace_back([copy = made, &dropped]() mutable {
                dropped.wait();
                EXPECT_EQ(copy.length(), 26);
                copy.clear();
            });
        }
    }
    dropped.count_down();
    for (std::thread& worker : workers) {
        worker.join();
    }
}

TEST(StringSharing, BorrowedAndEmptyTextsAreNeverCounted) {
    String empty;
    EXPECT_EQ(empty.useCount(), 0);
    String copy = empty;
    EXPECT_EQ(copy.useCount(), 0);
    String missing(-1, true);
    EXPECT_EQ(missing.useCount(), 0);
    String owned(u"x");
    EXPECT_EQ(owned.useCount(), 1);
}

}  // namespace
