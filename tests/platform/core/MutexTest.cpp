#include "platform/core/Event.h"
#include "platform/core/Mutex.h"
#include "platform/core/ScopedLock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Locks the mutex on another thread and reports whether that succeeded within the time limit.
// A thread that is still blocked is detached so a failing test cannot hang the program.
bool lockableFromAnotherThread(Mutex& mutex, int milliseconds) {
    auto* acquired = new Event;
    std::thread other([&mutex, acquired] {
        mutex.lock();
        mutex.unlock();
        acquired->set();
    });
    if (acquired->wait(milliseconds) != Event::Signalled) {
        other.detach();  // leaks the event on purpose: the blocked thread still refers to it
        return false;
    }
    other.join();
    delete acquired;
    return true;
}

}  // namespace

TEST(Mutex, NestedLocksOnOneThreadAreReleasedByMatchingUnlocks) {
    Mutex mutex;
    mutex.lock();
    mutex.lock();
    EXPECT_TRUE(mutex.heldByCurrentThread());
    mutex.unlock();
    EXPECT_TRUE(mutex.heldByCurrentThread());
    mutex.unlock();
    EXPECT_FALSE(mutex.heldByCurrentThread());
    EXPECT_TRUE(lockableFromAnotherThread(mutex, 5000));
}

TEST(Mutex, ExtraUnlockChangesNothing) {
    Mutex mutex;
    mutex.lock();
    mutex.lock();
    mutex.unlock();
    mutex.unlock();
    mutex.unlock();
    EXPECT_FALSE(mutex.heldByCurrentThread());

    // The stray unlock left no debt: one lock is undone by one unlock.
    mutex.lock();
    EXPECT_TRUE(mutex.heldByCurrentThread());
    mutex.unlock();
    EXPECT_TRUE(lockableFromAnotherThread(mutex, 5000));
}

TEST(Mutex, UnlockByAThreadHoldingNothingLeavesTheHolderInPlace) {
    Mutex mutex;
    mutex.lock();
    Event unlockTried;
    Event acquired;
    std::thread intruder([&] {
        mutex.unlock();  // holds nothing: ignored
        unlockTried.set();
        mutex.lock();
        acquired.set();
        mutex.unlock();
    });
    ASSERT_EQ(unlockTried.wait(5000), Event::Signalled);
    EXPECT_EQ(acquired.wait(50), Event::TimedOut);
    EXPECT_TRUE(mutex.heldByCurrentThread());
    mutex.unlock();
    EXPECT_EQ(acquired.wait(5000), Event::Signalled);
    intruder.join();
}

TEST(Mutex, ScopedLocksExcludeEachOtherAcrossThreads) {
    Mutex mutex;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                ScopedLock outer(mutex);
                ScopedLock inner(mutex);  // re-entry by the holder does not block
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 20000);
    EXPECT_FALSE(mutex.heldByCurrentThread());
}
