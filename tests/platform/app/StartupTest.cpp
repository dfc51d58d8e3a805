// Start-up and shutdown of the frame: error texts, the failure sequence, the order of the start
// screens and timers, the single instance.
#include "FrameHarness.h"
#include "platform/app/AppMessage.h"
#include "platform/app/UiTimerThread.h"
#include "platform/core/UiThreadChannel.h"
#include "platform/graphics/Fonts.h"
#include "platform/os/InstanceLock.h"
#include "platform/services/SettingsStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

namespace {

// Runs the whole frame from start to shutdown and checks its return value, the error text it keeps
// and the order of entries in the factory's log. A failure before the window exists makes run()
// return Failed, while a later one shows a box and returns 0. The tests touch state shared by the
// process: the settings, the font, the UI-thread channel, and the instance lock, which a test must
// take under the same name as the frame to meet it.
std::u16string u16(const String& text) { return std::u16string(text.text(), static_cast<size_t>(text.length())); }

// A negative code is appended to the text in lower-case hex, while zero and positive codes leave
// the text alone. Two particular codes replace the text altogether. A null text is the one case
// that makes setError itself return Failed.
TEST(FrameErrorText, RecordsTheTextsOfEachCode) {
    struct Case {
        const char16_t* text;
        // Signed, so codes from 0x80000000 upwards need the cast and count as negative.
        int32_t code;
        const char16_t* expected;
        int32_t result;
    } cases[] = {
        {u"Could not open m_pDisplay.", static_cast<int32_t>(0x8007000E),
         u"Could not open m_pDisplay.\nError code=0x8007000e.", 0},
        {u"Out of memory.", 0, u"Out of memory.", 0},
        {u"Positive code", 5, u"Positive code", 0},
        {u"ignored", static_cast<int32_t>(0xC8660110), u"This application requires a 16-bit Pocket PC or Smartphone.", 0},
        {u"ignored", static_cast<int32_t>(0xC8660120),
         u"Missing or incorrect file: \"gx.dll\". Please copy this file to the \\windows folder on this device.", 0},
        {nullptr, -1, u"Invalid error code description.", AppMessage::Failed},
    };
    for (const Case& c : cases) {
        // A fresh frame for each case keeps the text of an earlier one from satisfying the check.
        FrameHarness frame;
        EXPECT_EQ(frame.app->setError(c.text, c.code), c.result);
        EXPECT_EQ(u16(frame.app->errorText()), std::u16string(c.expected));
    }
}

TEST(FrameStartup, FailuresBeforeTheWindowEndWithoutAMessage) {
    {
        FrameHarness frame;
        // The harness's app goes first; make_unique would otherwise build the new one while the
        // old still exists on the same window and factory.
        frame.app = nullptr;
        AppConfig config;  // no title
        frame.app = std::make_unique<ReaderApp>(config, frame.window, frame.factory, frame.clock);
        EXPECT_EQ(frame.run(), AppMessage::Failed);
        EXPECT_EQ(u16(frame.app->errorText()), u"Invalid configuration.");
        // The configuration is checked before any window is created.
        EXPECT_EQ(frame.window.createCount(), 0);
    }
    {
        FrameHarness frame;
        frame.window.failInitialize();
        EXPECT_EQ(frame.run(), AppMessage::Failed);
        EXPECT_EQ(u16(frame.app->errorText()), u"Could not register main m_hWnd class.");
        EXPECT_TRUE(frame.window.messageBoxes().empty());
    }
    {
        FrameHarness frame;
        frame.window.failCreate();
        EXPECT_EQ(frame.run(), AppMessage::Failed);
        EXPECT_EQ(u16(frame.app->errorText()), u"Could not create main m_hWnd.");
        EXPECT_TRUE(frame.window.messageBoxes().empty());
        // The factory is not asked for anything until the window exists, so there are no screens
        // to undo here.
        EXPECT_TRUE(frame.factory.log.empty());
    }
}

// The window already exists when the root fails, so the error can be shown to the user. The
// message loop is never entered, which is why the queued step must not run.
TEST(FrameStartup, FailedInitSkipsTheLoopAndShowsTheErrorBox) {
    FrameHarness frame;
    frame.factory.failRoot = true;
    bool stepRan = false;
    frame.window.addStep([&] { stepRan = true; });
    EXPECT_EQ(frame.run(), 0);
    EXPECT_FALSE(stepRan);
    ASSERT_EQ(frame.window.messageBoxes().size(), 1u);
    EXPECT_EQ(frame.window.messageBoxes()[0].title, u"Error");
    EXPECT_EQ(frame.window.messageBoxes()[0].text, u"Out of memory.");
    // Only the bits under 0xF0 are compared with the icon flag, so other flags of the box may
    // differ.
    EXPECT_EQ(frame.window.messageBoxes()[0].flags & 0xF0, AppMessage::BoxIconError);
}

TEST(FrameStartup, PushesMainThenSplashAndTakesTheSplashAwayAfterTwoSeconds) {
    FrameHarness frame;
    // A value other than the expected 216, so the check at the end proves that start-up wrote it.
    adImageSize.store(100);
    frame.startActive();
    frame.window.addStep([&] {
        EXPECT_EQ(frame.factory.log, (std::vector<std::string>{"start", "push", "push"}));
        EXPECT_EQ(frame.root().activeController(), frame.factory.splashScreen);
        // Not yet due: a key one millisecond early leaves the splash.
        frame.clock.advance(ReaderApp::SplashMilliseconds - 1);
        frame.window.pressKey('A');
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.root().activeController(), frame.factory.splashScreen);
        // This makes exactly SplashMilliseconds in all, and a timer is due when its tick is
        // reached, not only once it has passed. Advancing the clock runs nothing by itself; the
        // key press gives the frame its chance to run timers.
        frame.clock.advance(1);
        frame.window.pressKey('A');
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.root().activeController(), frame.factory.mainScreen);
        // The key that ran the timer went to the screen the timer left on top.
        EXPECT_EQ(frame.mainScreen().keysDown, (std::vector<int32_t>{'A'}));
    });
    EXPECT_EQ(frame.run(), 0);
    // 240 x (320 - 24): 90% of the smaller side.
    EXPECT_EQ(adImageSize.load(), 216);
    // The log ends with shutdown, main deleted, splash deleted. Both screens outlive the shutdown,
    // and the splash is deleted there even though it left the top of the stack long before.
    EXPECT_EQ(frame.factory.log.back(), "splash deleted");
    EXPECT_EQ(frame.factory.log[frame.factory.log.size() - 3], "shutdown");
    EXPECT_EQ(frame.factory.log[frame.factory.log.size() - 2], "main deleted");
}

TEST(FrameStartup, LoadsTheSettingsAndAppliesTheFontFaceAndSize) {
    settings().setString(55, String(u"DejaVu Serif"), u"131", 1);
    settings().setInt(56, 12, u"141", 1);
    settings().save();
    // With the defaults back in memory, the face and size checked below can only come from what
    // was saved, read again by the frame at start-up.
    settings().loadDefaults(true);
    FrameHarness frame;
    frame.run();
    EXPECT_EQ(u16(fontFaceName()), u"DejaVu Serif");
    EXPECT_EQ(fontBasePoints(), 12);
}

TEST(FrameStartup, ReportsOneConnectionAndChecksTheRefreshAtEveryMessage) {
    FrameHarness frame;
    frame.startActive();
    frame.window.addStep([&] {
        std::vector<uint32_t>& seen = frame.factory.splashScreen->messages;
        EXPECT_NE(std::find(seen.begin(), seen.end(), AppMessage::ConnectionCount), seen.end());
        // Equal counts mean one check for each message the splash received, none skipped and none
        // doubled.
        EXPECT_EQ(frame.root().timerChecks, static_cast<int>(seen.size()));
    });
    frame.run();
}

TEST(FrameStartup, TheTimerThreadRunsOnlyWhenTheEngineStarted) {
    for (bool engine : {false, true}) {
        FrameHarness frame;
        frame.factory.engineStarts = engine;
        frame.startActive();
        // The timer thread object exists in both cases; only whether it was started depends on the
        // engine.
        frame.window.addStep([&] { EXPECT_EQ(frame.app->timerThread()->isStarted(), engine); });
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(frame.run(), 0);
        // Shutdown stops and waits for the thread promptly.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(frame.app->timerThread(), nullptr);
    }
}

// Callbacks are handed over with new and never deleted by the test, so the two counters show
// whether each one was released and whether it ran.
TEST(FrameStartup, CallbacksLeftAtTheEndAreDeletedWithoutRunning) {
    struct Counted : Callback {
        Counted(std::atomic<int>& runs, std::atomic<int>& deletes) : runs(runs), deletes(deletes) {}
        ~Counted() override { ++deletes; }
        void invoke() override { ++runs; }
        std::atomic<int>& runs;
        std::atomic<int>& deletes;
    };
    std::atomic<int> runs{0}, deletes{0};
    {
        FrameHarness frame;
        frame.startActive();
        frame.window.addStep([&] {
            // The frame's clock is moved only by hand and this test never moves it, so the timer
            // cannot come due.
            frame.app->addTimer(60000, new Counted(runs, deletes));
            // Posted now, then the loop is told to quit before it comes back for the queue.
            EXPECT_TRUE(postToUiThread(new Counted(runs, deletes)));
            frame.window.quit();
        });
        frame.run();
        // After the window is gone a post fails and its callback goes at once.
        EXPECT_FALSE(postToUiThread(new Counted(runs, deletes)));
        // Three callbacks were created but one is still held after run() returns. It goes with the
        // frame at the end of this block, which makes the count 3 below.
        EXPECT_EQ(deletes.load(), 2);
    }
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(deletes.load(), 3);
}

TEST(FrameSingleInstance, ASecondStartRaisesTheFirstAndEndsBeforeCreatingAnything) {
    InstanceLock first("PLGN WndCls");
    ASSERT_EQ(first.acquire(), InstanceLock::Result::Acquired);
    std::promise<void> raised;
    ASSERT_TRUE(first.listen([&] { raised.set_value(); }));

    FrameHarness second;
    // Finding another instance is a normal end, so the result is 0 and not Failed.
    EXPECT_EQ(second.run(), 0);
    EXPECT_EQ(second.window.createCount(), 0);
    EXPECT_TRUE(second.factory.log.empty());
    // The raise request may arrive a little after run() returns; the limit turns a lost one into a
    // failure instead of a hang.
    EXPECT_EQ(raised.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

TEST(FrameSingleInstance, TheRunningFrameComesToTheFrontWhenAskedAndIgnoresOtherRequests) {
    FrameHarness frame;
    frame.startActive();
    // The run must outlast its last step, because the request from the second lock arrives on its
    // own time. The raise hook below ends the loop instead.
    frame.window.setQuitWhenIdle(false);
    frame.window.setRaiseHook([&] { frame.window.quit(); });
    frame.window.addStep([&] {
        InstanceLock second("PLGN WndCls");
        EXPECT_EQ(second.acquire(), InstanceLock::Result::AlreadyRunning);
        EXPECT_TRUE(second.requestRaise());
    });
    EXPECT_EQ(frame.run(), 0);
    EXPECT_EQ(frame.window.raiseCount(), 1);
    // The lock went with the frame.
    InstanceLock after("PLGN WndCls");
    // The harness is still in scope, so acquiring here shows that run() gave up the lock itself
    // and did not leave it to a destructor.
    EXPECT_EQ(after.acquire(), InstanceLock::Result::Acquired);
}

}  // namespace
