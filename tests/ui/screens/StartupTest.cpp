// The reader's start-up and shutdown through the frame: the engine started before the screens,
// the main screen under the splash, the splash taken away after 2 s, a failed database shown in
// the error box, and the engine stopped before the screens are deleted.
#include "ScreensHarness.h"
#include "platform/app/UiTimerThread.h"
#include "ui/screens/SplashScreen.h"
#include "ui/toolkit/CardPanel.h"

#include <filesystem>
#include <fstream>

namespace {

TEST(ReaderStartup, MainScreenUnderTheSplashUntilTwoSecondsHavePassed) {
    ScreensHarness ui;
    ScreensHarness::registerUser();
    settings().setBool(33, true, u"330", 1);
    settings().setBool(52, false, u"AirplaneMode", 1);
    settings().save();
    bool checked = false;
    ui.window.addStep([&] {
        ui.window.activate(true);
        MainController& root = *ui.factory.controller();
        ASSERT_TRUE(root.engine().isOpen());
        EXPECT_FALSE(root.engine().isStopped());
        ASSERT_NE(ui.app->timerThread(), nullptr);
        EXPECT_TRUE(ui.app->timerThread()->isStarted()) << "the timer thread runs once the engine started";
        // The root, then the main screen, are below the splash.
        ASSERT_EQ(root.screenStack().size(), 2u);
        EXPECT_EQ(root.screenStack()[0], &root);
        EXPECT_EQ(root.screenStack()[1], MainScreen::instance());
        EXPECT_NE(dynamic_cast<SplashScreen*>(root.activeController()), nullptr);
        EXPECT_TRUE(ui.app->isFullScreen());
        // A registered user with "update at first run" gets a refresh at once.
        EXPECT_TRUE(ui.server->waitEntered("updateFeeds"));

        ui.clock.advance(ReaderApp::SplashMilliseconds - 1);
        ui.app->runDueTimers();
        EXPECT_NE(dynamic_cast<SplashScreen*>(root.activeController()), nullptr);
        ui.clock.advance(1);
        ui.app->runDueTimers();
        EXPECT_EQ(root.currentScreen(), MainScreen::instance());
        EXPECT_FALSE(ui.app->isFullScreen()) << "the full screen ends with the splash";
        checked = true;
    });
    EXPECT_EQ(ui.app->run(), 0);
    EXPECT_TRUE(checked);
}

TEST(ReaderStartup, AnEngineErrorDuringTheSplashIsShownOnceTheSplashHasGone) {
    ScreensHarness ui;
    ScreensHarness::registerUser();
    bool checked = false;
    ui.window.addStep([&] {
        MainController& root = *ui.factory.controller();
        ASSERT_NE(dynamic_cast<SplashScreen*>(root.activeController()), nullptr);
        const size_t before = ui.window.messageBoxes().size();
        // What the engine reports of a send the server refused at start.
        root.onEngineMessage(MessageError, String(u"The server refused it."));
        EXPECT_EQ(ui.window.messageBoxes().size(), before) << "a box over the splash";
        ui.clock.advance(ReaderApp::SplashMilliseconds);
        ui.app->runDueTimers();
        EXPECT_EQ(root.currentScreen(), MainScreen::instance());
        ASSERT_EQ(ui.window.messageBoxes().size(), before + 1);
        EXPECT_EQ(ui.window.messageBoxes().back().text, u"The server refused it.");
        // Once only, and later texts go straight to the screen the user is on.
        root.onEngineMessage(MessageError, String(u"Later."));
        ASSERT_EQ(ui.window.messageBoxes().size(), before + 2);
        EXPECT_EQ(ui.window.messageBoxes().back().text, u"Later.");
        checked = true;
    });
    EXPECT_EQ(ui.app->run(), 0);
    EXPECT_TRUE(checked);
}

TEST(ReaderStartup, ANewUserGetsNoRefresh) {
    ScreensHarness ui;
    ui.window.addStep([&] {
        MainController& root = *ui.factory.controller();
        EXPECT_EQ(root.lastRefreshTick(), 0u);
        root.handleCommand(MainController::CommandRefresh);
        // Only the engine's own start-up task may be waiting.
        for (int32_t type : ui.takeQueuedTypes()) {
            EXPECT_EQ(type, TaskStartup);
        }
    });
    EXPECT_EQ(ui.app->run(), 0);
    EXPECT_EQ(ui.server->count("updateFeeds"), 0);
    EXPECT_EQ(ui.server->count("refreshClient"), 0);
}

TEST(ReaderStartup, ADatabaseThatDoesNotOpenIsShownAndTheEngineStaysStopped) {
    ScreensHarness ui;
    // A plain file where the database folder should be.
    std::filesystem::path blocker = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "not-a-folder";
    std::filesystem::create_directories(blocker.parent_path());
    std::ofstream(blocker) << "x";
    ui.databaseFolder = fromUtf8((blocker / "db").string());
    bool checked = false;
    ui.window.addStep([&] {
        MainController& root = *ui.factory.controller();
        EXPECT_FALSE(root.engine().isOpen());
        EXPECT_FALSE(ui.app->timerThread()->isStarted());
        ASSERT_FALSE(ui.window.messageBoxes().empty());
        EXPECT_EQ(ui.window.messageBoxes()[0].title, u"Error");
        EXPECT_FALSE(ui.window.messageBoxes()[0].text.empty());
        // The screens are there all the same; a refresh is dropped.
        EXPECT_EQ(root.screenStack().size(), 2u);
        ui.clock.advance(ReaderApp::SplashMilliseconds);
        ui.app->runDueTimers();
        EXPECT_EQ(root.currentScreen(), MainScreen::instance());
        root.handleCommand(MainController::CommandRefresh);
        // Opening a headline finds no tables and counts nothing, but still shows the page.
        MainScreen::instance()->openArticle(1, 2);
        EXPECT_EQ(root.currentScreen(), &MainScreen::instance()->articlePanel());
        root.activeController()->handleCommand(Controller::CommandBack);
        EXPECT_EQ(root.currentScreen(), MainScreen::instance());
        checked = true;
    });
    EXPECT_EQ(ui.app->run(), 0);
    EXPECT_TRUE(checked);
}

TEST(ReaderShutdown, TheEngineStopsBeforeTheScreensAreDeleted) {
    ScreensHarness ui;
    ui.pages.onDelete = [&] {
        return ui.factory.controller()->engine().isStopped() ? std::string(" after stop") : std::string(" before stop");
    };
    ui.window.addStep([&] { ui.window.activate(true); });
    EXPECT_EQ(ui.app->run(), 0);
    MainController& root = *ui.factory.controller();
    EXPECT_TRUE(root.engine().isStopped());
    EXPECT_EQ(MainScreen::instance(), nullptr);
    // The main screen's own pages went with it, after the engine had stopped.
    EXPECT_EQ(ui.pages.log, (std::vector<std::string>{"saved deleted after stop", "configure deleted after stop"}));
    // Posting after the stop does nothing.
    root.engine().post(TaskRefresh);
    EXPECT_EQ(root.engine().queue()->pendingCount(), 0);
}

}  // namespace
