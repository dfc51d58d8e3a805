// The UI thread's timers, the timer thread and the merging of repaints.
#include "FrameHarness.h"
#include "platform/app/AppMessage.h"
#include "platform/app/TimerList.h"
#include "platform/app/UiTimerThread.h"
#include "platform/core/UiThreadPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>

namespace {

// Checks delayed work at three levels: TimerList, which holds callbacks by due tick, the frame,
// which runs them and merges paint requests, and UiTimerThread, which posts a run to the UI
// thread. Ticks are passed in or read from a ManualClock, so a due moment is hit to the
// millisecond; real time only limits waits. Action wraps a lambda as a Callback. Whoever receives
// one owns it, so the tests never delete an Action and watch its optional counter instead.
struct Action : Callback {
    explicit Action(std::function<void()> run, int* deletes = nullptr) : run(std::move(run)), deletes(deletes) {}
    ~Action() override {
        if (deletes) ++*deletes;
    }
    void invoke() override { run(); }
    std::function<void()> run;
    // Not owned and may be null for no counting; the int must outlive the Action, whose destructor
    // writes to it.
    int* deletes;
};

TEST(TimerList, ACallbackThatAddsATimerLeavesItForALaterRun) {
    TimerList timers;
    std::vector<std::string> ran;
    timers.add(100, new Action([&] {
        ran.push_back("first");
        // Due at 100, so it is already due while the run for tick 100 is still going on.
        timers.add(100, new Action([&] { ran.push_back("added"); }));
    }));
    timers.add(300, new Action([&] { ran.push_back("later"); }));
    // runDue returns the number of callbacks it ran. Leaving out the added one keeps a callback
    // that adds itself again from holding the run forever.
    EXPECT_EQ(timers.runDue(100), 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    EXPECT_EQ(timers.count(), 2);
    uint64_t earliest = 0;
    ASSERT_TRUE(timers.earliest(earliest));
    // The added timer keeps its tick of 100, so the run at 200 finds it overdue, while the one at
    // 300 still waits.
    EXPECT_EQ(earliest, 100u);
    EXPECT_EQ(timers.runDue(200), 1);
    EXPECT_EQ(ran.back(), "added");
    EXPECT_EQ(timers.runDue(300), 1);
    // An empty list has no earliest tick and says so through the return value.
    EXPECT_FALSE(timers.earliest(earliest));
}

TEST(TimerList, DueTicksPastThirtyTwoBitsStillOrderAndWaitingCallbacksDieUnrun) {
    int deletes = 0;
    bool ran = false;
    {
        TimerList timers;
        // This is 256 below 2^32, so the first timer is due at 2^32 + 744. Cut to 32 bits it would
        // read 744 and look long overdue at the check for nearWrap + 500.
        const uint64_t nearWrap = 0xFFFFFF00ull;
        timers.add(nearWrap + 1000, new Action([&] { ran = true; }, &deletes));
        timers.add(nearWrap + 5000, new Action([&] { ran = true; }, &deletes));
        EXPECT_EQ(timers.runDue(nearWrap + 500), 0);
        EXPECT_FALSE(ran);
        EXPECT_EQ(timers.runDue(nearWrap + 1000), 1);
        EXPECT_TRUE(ran);
        EXPECT_EQ(deletes, 1);
        // Cleared so that a run of the second callback, while the list is destroyed, would show.
        ran = false;
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(deletes, 2);
}

TEST(FrameTimers, ADueTimerRunsAtTheNextInputWithoutTheTimerThread) {
    FrameHarness frame;
    frame.startActive();
    bool ran = false;
    frame.window.addStep([&] {
        // With the thread not started, only the message loop itself can run the timer.
        ASSERT_FALSE(frame.app->timerThread()->isStarted());
        frame.passSplash();
        frame.app->addTimer(50, new Action([&] { ran = true; }));
        frame.clock.advance(80);
        // At 80 ms the timer set for 50 is overdue, and handling this command is what gets it run.
        frame.window.command(2014);
    });
    frame.window.addStep([&] {
        EXPECT_TRUE(ran);
        EXPECT_EQ(frame.app->currentTick(), frame.clock.now());
    });
    frame.run();
}

TEST(FrameRepaint, TwoSoonRequestsGiveOnePaint125MillisecondsAfterTheFirst) {
    FrameHarness frame;
    frame.startActive();
    int rendersBefore = 0;
    frame.window.addStep([&] {
        frame.passSplash();
        frame.window.command(2014);  // one ordinary paint at the end of the dispatch
    });
    frame.window.addStep([&] {
        rendersBefore = frame.mainScreen().renders;
        frame.app->requestRepaintSoon();
        frame.clock.advance(60);
        frame.app->requestRepaintSoon();
        // The second request joins the waiting timer without moving it. Had it started the wait
        // again, the paint would come at 60 + 125 = 185 ms and the check at 125 would fail.
        EXPECT_EQ(frame.app->timers().count(), 1);
        frame.clock.advance(64);  // 124 ms after the first
        frame.app->runDueTimers();
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.mainScreen().renders, rendersBefore);
        frame.clock.advance(1);
        // 60 + 64 + 1 = 125 ms after the first request, the tick at which the merged paint is due.
        frame.app->runDueTimers();
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.mainScreen().renders, rendersBefore + 1);
        // A new request after the paint waits again.
        frame.app->requestRepaintSoon();
        EXPECT_EQ(frame.app->timers().count(), 1);
    });
    frame.run();
}

// A request made during a dispatch is only noted and painted when the dispatch ends, so two
// requests in one handler cost one render. While inactive the request is used up without drawing.
TEST(FrameRepaint, RequestsDuringADispatchPaintOnceAtItsEndAndOnlyWhenActive) {
    FrameHarness frame;
    frame.startActive();
    int rendersBefore = 0;
    frame.window.addStep([&] {
        frame.passSplash();
        frame.mainScreen().onCommand = [&](int32_t) {
            EXPECT_TRUE(frame.app->isDispatching());
            frame.app->requestRepaint();
            frame.app->requestRepaint();
        };
        rendersBefore = frame.mainScreen().renders;
        frame.window.command(2014);
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.mainScreen().renders, rendersBefore + 1);
        rendersBefore = frame.mainScreen().renders;
        // The command handler set above stays in place, so the next command asks for repaints
        // again, this time in an inactive window.
        frame.window.activate(false);
        frame.window.command(2014);
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.mainScreen().renders, rendersBefore);
        // A request outside a dispatch asks for a paint message, which an inactive window
        // consumes once instead of being asked again and again.
        frame.mainScreen().messages.clear();
        frame.app->requestRepaint();
    });
    frame.window.addStep([&] {
        const std::vector<uint32_t>& seen = frame.mainScreen().messages;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), AppMessage::Paint), 1);
        // The mark is cleared although nothing was drawn; if it stayed set, the loop would keep
        // asking for paints.
        EXPECT_FALSE(frame.app->isInvalid());
        EXPECT_EQ(frame.mainScreen().renders, rendersBefore);
        frame.window.activate(true);
    });
    frame.window.addStep([&] {
        // Activation draws the whole frame.
        EXPECT_EQ(frame.mainScreen().renders, rendersBefore + 1);
        // Reading the pixel back from the window shows that the frame was presented, not merely
        // rendered by the screen.
        EXPECT_EQ(frame.window.pixel(5, 5), toRgb565(0x0000FF));
    });
    frame.run();
}

// The timer thread against the UI-thread channel, without a frame.
struct TimerThreadHarness {
    TimerThreadHarness()
        : thread(clock, [this]() -> Callback* { return new Action([this] { ++runs; }); }) {}
    ManualClock clock{10000};
    UiThreadPump pump;
    std::atomic<int> runs{0};
    // Declared last, so the clock, the pump and the counter exist before the thread object and are
    // destroyed after it; its callback factory reaches them through this.
    UiTimerThread thread;
};

TEST(UiTimerThread, PostsOneRunAtOnceThenSleepsUntilTold) {
    TimerThreadHarness harness;
    ASSERT_TRUE(harness.thread.startThread());
    // The thread only posts; the Action runs here, inside the pump, which gives up after 5000 ms.
    EXPECT_TRUE(harness.pump.pumpUntil([&] { return harness.runs.load() == 1; }, 5000));
    // Nothing more until the UI thread names a due tick.
    harness.pump.pumpOnce(50);
    EXPECT_EQ(harness.runs.load(), 1);
    // A tick already due wakes it at once.
    harness.thread.wakeAt(harness.clock.now());
    EXPECT_TRUE(harness.pump.pumpUntil([&] { return harness.runs.load() == 2; }, 5000));
    auto started = std::chrono::steady_clock::now();
    harness.thread.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(UiTimerThread, AnEarlierTickReplacesTheWaitAndALaterOneIsIgnored) {
    TimerThreadHarness harness;
    ASSERT_TRUE(harness.thread.startThread());
    ASSERT_TRUE(harness.pump.pumpUntil([&] { return harness.runs.load() == 1; }, 5000));
    // An hour away: the thread waits for it.
    harness.thread.wakeAt(harness.clock.now() + 3600000);
    // A later tick while it waits changes nothing; an earlier one that is already due wakes it.
    harness.thread.wakeAt(harness.clock.now() + 7200000);
    // The manual clock has not moved, so neither tick is due. These 50 ms give a wrong early post
    // time to show up.
    harness.pump.pumpOnce(50);
    EXPECT_EQ(harness.runs.load(), 1);
    harness.clock.advance(1000);
    // A tick in the past must cut short the wait for the tick an hour away.
    harness.thread.wakeAt(harness.clock.now() - 1);
    EXPECT_TRUE(harness.pump.pumpUntil([&] { return harness.runs.load() == 2; }, 5000));
    harness.thread.stop();
}

TEST(UiTimerThread, StopOfAThreadNeverStartedReturnsAtOnce) {
    ManualClock clock;
    UiTimerThread thread(clock, [] { return new Callback; });
    auto started = std::chrono::steady_clock::now();
    thread.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // The callback factory is never called for a thread that did not start, so nothing was posted.
    EXPECT_EQ(thread.postCount(), 0);
}

TEST(UiTimerThread, ARunPostedAfterTheChannelClosedIsDeletedUnrun) {
    ManualClock clock;
    int deletes = 0;
    bool ran = false;
    std::promise<void> made;
    // The channel is closed before the thread starts, so its very first post is bound to fail.
    UiThreadChannel::instance().close();
    {
        UiTimerThread thread(clock, [&]() -> Callback* {
            // A promise can be set only once, so the test relies on a single run being made and
            // never calls wakeAt.
            made.set_value();
            return new Action([&] { ran = true; }, &deletes);
        });
        ASSERT_TRUE(thread.startThread());
        // The thread makes its run at once; stop then waits for the failed post to finish.
        ASSERT_EQ(made.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
        // The counter is a plain int written on the timer thread, so the thread must have finished
        // before it is read below.
        thread.stop();
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(deletes, 1);
}

}  // namespace
