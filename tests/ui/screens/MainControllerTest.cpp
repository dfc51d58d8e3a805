// The root controller: refresh requests and the automatic refresh, command routing and closing,
// the screen stack, pointer capture, message boxes and the engine's texts.
#include "ScreensHarness.h"
#include "tests/ui/toolkit/RecordingController.h"
#include "ui/screens/AboutScreen.h"
#include "ui/toolkit/ScreenStack.h"

namespace {

// Drives a root controller with commands, keys, timer calls and pointer events, and checks what
// comes out: queued task types, message boxes, the exit request or the log of the screens. Time
// moves by advancing the harness clock, and the answer to a box is scripted before the call that
// opens it. Taking the queued types also empties the queue, so tests use it to discard earlier
// tasks as well. Screens pass unhandled commands to the root through their delegate.
std::u16string u16(const char16_t* text) { return std::u16string(text); }

// A screen that logs what the stack does to it and hands its commands up to the root.
class StackScreen : public DelegatingController {
public:
    // The log is held by reference, so several screens can write into one list and their order
    // relative to each other shows. It must outlive the screens.
    StackScreen(Controller* root, std::string name, std::vector<std::string>& log)
        : m_root(root), m_name(std::move(name)), m_log(log) {}
    // Commands the screen does not handle go on to this controller.
    Controller* getDelegate() override { return m_root; }
    void onShown() override { m_log.push_back(m_name + " shown"); }
    void onHidden() override { m_log.push_back(m_name + " hidden"); }
    void setupMenu() override { m_log.push_back(m_name + " menu"); }

private:
    Controller* m_root;
    std::string m_name;
    std::vector<std::string>& m_log;
};

TEST(RootRefresh, PostsTheRefreshOnlyForARegisteredUserOutOfAirplaneMode) {
    struct Case {
        bool registered;
        bool airplane;
        bool posts;
    } cases[] = {
        {true, false, true},
        {true, true, false},
        {false, false, false},
        {false, true, false},
    };
    for (const Case& c : cases) {
        // A new harness for each case starts with its own queue, so tasks of the case before are
        // not counted.
        ScreensHarness ui;
        MainController& root = ui.makeRoot();
        if (c.registered) {
            ScreensHarness::registerUser();
        } else {
            // Written explicitly, so the unregistered cases do not depend on the registration made
            // by earlier passes.
            settings().setString(0, String(SettingsStore::FirstRunMarker), u"10", 0);
        }
        settings().setBool(52, c.airplane, u"AirplaneMode", 1);
        root.handleCommand(MainController::CommandRefresh);
        std::vector<int32_t> queued = ui.takeQueuedTypes();
        // Searched for rather than compared, since a refresh may queue other tasks beside it.
        bool refresh = std::find(queued.begin(), queued.end(), TaskRefresh) != queued.end();
        EXPECT_EQ(refresh, c.posts) << "registered " << c.registered << " airplane " << c.airplane;
        if (!c.posts) {
            // A refused refresh must queue nothing at all, not merely lack TaskRefresh.
            EXPECT_TRUE(queued.empty());
        }
    }
}

TEST(RootRefresh, AutomaticRefreshFollowsTheIntervalSetting) {
    ScreensHarness ui;
    MainController& root = ui.makeRoot();
    ScreensHarness::registerUser();

    settings().setInt(27, 0, u"260", 1);
    // A whole day passes, so an interval of 0 cannot be mistaken for a short one that is simply
    // not over.
    ui.clock.advance(1000u * 60 * 60 * 24);
    root.onTimer();
    EXPECT_TRUE(ui.takeQueuedTypes().empty()) << "interval 0 is off";

    settings().setInt(27, 40, u"260", 1);
    // Sets the moment from which the 40 minutes count; the tasks it queues are thrown away on the
    // next line.
    root.refreshNow();
    ui.takeQueuedTypes();
    // 40 minutes are 2,400,000 ticks of the clock. The comparison is strict: at 2,400,000 nothing
    // is posted, at 2,400,001 the refresh is.
    const uint64_t interval = 40u * 60000u;
    ui.clock.advance(interval);
    root.onTimer();
    EXPECT_TRUE(ui.takeQueuedTypes().empty()) << "exactly 40 minutes is not yet past";
    ui.clock.advance(1);
    root.onTimer();
    std::vector<int32_t> queued = ui.takeQueuedTypes();
    EXPECT_NE(std::find(queued.begin(), queued.end(), TaskRefresh), queued.end());
    // The tick of the refresh is the new starting point, so another timer call at the same clock
    // time finds no time elapsed.
    EXPECT_EQ(root.lastRefreshTick(), ui.clock.now());
    root.onTimer();
    EXPECT_TRUE(ui.takeQueuedTypes().empty()) << "the interval counts again from the refresh";
}

TEST(RootCommands, KeysBecomeCommandsOfTheActiveScreenAndClimbToTheRoot) {
    ScreensHarness ui;
    MainController& root = ui.makeRoot();
    ScreensHarness::registerUser();
    // A registered user and airplane mode off are both needed, or the root would drop the refresh
    // and the key would seem to have no effect.
    settings().setBool(52, false, u"AirplaneMode", 1);
    std::vector<std::string> log;
    StackScreen screen(&root, "screen", log);
    root.pushScreen(&screen);

    // "U" is Refresh: the screen does not handle it, so it reaches the root's refresh.
    screen.onKeyDown('U', ui.app->keyMap());
    std::vector<int32_t> queued = ui.takeQueuedTypes();
    EXPECT_NE(std::find(queued.begin(), queued.end(), TaskRefresh), queued.end());
    // A key without a command does nothing.
    screen.onKeyDown('K', ui.app->keyMap());
    EXPECT_TRUE(ui.takeQueuedTypes().empty());
}

TEST(RootCommands, TheHelpPagesOfflineKeyGoesOfflineAndBack) {
    ScreensHarness ui;
    MainController& root = ui.makeRoot();
    std::vector<std::string> log;
    StackScreen screen(&root, "screen", log);
    root.pushScreen(&screen);
    // The starting state is read, not assumed: one press must invert it and the second bring it
    // back.
    const bool offline = root.engine().isOffline();
    screen.onKeyDown('F', ui.app->keyMap());
    EXPECT_EQ(root.engine().isOffline(), !offline) << "F goes offline or online";
    screen.onKeyDown('F', ui.app->keyMap());
    EXPECT_EQ(root.engine().isOffline(), offline);
}

TEST(RootCommands, TheHelpPageListsOnlyKeysThatHaveACommand) {
    const std::u16string help(String(2091, true).text());
    EXPECT_EQ(help.find(u"offset"), std::u16string::npos);
    EXPECT_NE(help.find(u"online/offline"), std::u16string::npos);
    // Every one-letter key in bold is a key the frame turns into a command.
    for (size_t at = help.find(u"<b>"); at != std::u16string::npos; at = help.find(u"<b>", at + 3)) {
        // The opening tag takes three characters, so in "<b>U</b>" the key is at offset 3 and the
        // closing tag at offset 4. Longer bold text has no closing tag there and is skipped. The
        // size check keeps both reads inside the text.
        if (help.size() > at + 4 && help.compare(at + 4, 4, u"</b>") == 0) {
            const char16_t key = help[at + 3];
            // Looked up with an empty key map, that is without modifiers; 0 means the key has no
            // command.
            EXPECT_NE(ReaderApp::keyToCommand(key, KeyMap()), 0) << "key " << static_cast<char>(key);
        }
    }
    // Searched with the tags around them, as the bare letters also occur in ordinary words.
    for (const char16_t* gone : {u"<b>Q</b>", u"<b>C</b>", u"<b>Z</b>", u"<b>O</b>", u"<b>Y</b>", u"<b>T</b>", u"<b>B</b>"}) {
        EXPECT_EQ(help.find(gone), std::u16string::npos) << "a key that does nothing is listed";
    }
}

TEST(RootCommands, CloseAsksFirstWhenTheSettingSaysSo) {
    {
        ScreensHarness ui;
        MainController& root = ui.makeRoot();
        settings().setBool(21, true, u"160", 1);
        // The answer has to be ready before the command, because the box is answered within the
        // call.
        ui.window.scriptAnswer(7);  // No
        root.handleCommand(MainController::CommandClose);
        ASSERT_EQ(ui.window.messageBoxes().size(), 1u);
        EXPECT_EQ(ui.window.messageBoxes()[0].text, u16(u"Do you want to close The Pellagrin?"));
        EXPECT_EQ(ui.window.messageBoxes()[0].flags, 0x10024u);
        EXPECT_FALSE(ui.app->exitRequested());
        // The same root is asked again: after a No, closing must still be possible.
        ui.window.scriptAnswer(6);  // Yes
        root.handleCommand(MainController::CommandClose);
        EXPECT_TRUE(ui.app->exitRequested());
    }
    {
        // A new harness is needed here because the exit was already requested in the first one.
        ScreensHarness ui;
        MainController& root = ui.makeRoot();
        settings().setBool(21, false, u"160", 1);
        root.handleCommand(MainController::CommandClose);
        EXPECT_TRUE(ui.window.messageBoxes().empty());
        EXPECT_TRUE(ui.app->exitRequested());
    }
}

TEST(RootStack, PushAndPopHideShowAndChooseTheMenuAgain) {
    ScreensHarness ui;
    MainController& root = ui.makeRoot();
    std::vector<std::string> log;
    StackScreen home(&root, "home", log);
    StackScreen page(&root, "page", log);
    // With no screen on the stack the root itself is the active controller.
    EXPECT_EQ(root.activeController(), &root);
    root.pushScreen(&home);
    root.pushScreen(&page);
    EXPECT_EQ(root.activeController(), &page);
    root.popScreen();
    EXPECT_EQ(root.activeController(), &home);
    // The covered screen is hidden before the new one is shown, and the menu is set up after the
    // showing. A pop runs the same way back, so home is shown and sets up its menu a second time.
    EXPECT_EQ(log, (std::vector<std::string>{"home shown", "home menu", "home hidden", "page shown", "page menu",
                                             "page hidden", "home shown", "home menu"}));
    root.popScreen();
    EXPECT_EQ(root.activeController(), &root);
    root.popScreen();  // an empty stack: nothing
    EXPECT_EQ(root.activeController(), &root);
    EXPECT_TRUE(root.screenStack().empty());
}

TEST(RootStack, ToolkitPopUpsUseTheRootsStack) {
    ScreensHarness ui;
    MainController& root = ui.makeRoot();
    std::vector<std::string> log;
    StackScreen home(&root, "home", log);
    StackScreen popup(&root, "popup", log);
    root.pushScreen(&home);
    // The static functions have no root passed to them, so this checks that they reach the stack
    // of the root just made, in both directions.
    ScreenStack::push(&popup);
    EXPECT_EQ(ScreenStack::current(), &popup);
    EXPECT_EQ(root.currentScreen(), &popup);
    ScreenStack::pop();
    EXPECT_EQ(root.currentScreen(), &home);
}

TEST(RootStack, AboutOpensFreshEachTimeAndOkOrBackCloseIt) {
    ScreensHarness ui;
    MainController& root = ui.makeRoot();
    std::vector<std::string> log;
    StackScreen home(&root, "home", log);
    root.pushScreen(&home);
    // Both ways of closing are tried on the same root, so the second pass also shows that About
    // can be opened again.
    for (int32_t close : {Controller::CommandOk, Controller::CommandBack}) {
        recordNetworkError(0, String());
        root.handleCommand(MainController::CommandAbout);
        // Checked with ASSERT because the close command goes to whichever controller is active; if
        // About were not on top, home would get it.
        ASSERT_EQ(root.activeController(), root.aboutScreen());
        EXPECT_EQ(ui.app->backKeyMode(), 0);
        root.activeController()->handleCommand(close);
        EXPECT_EQ(root.activeController(), &home);
    }
}

TEST(RootPointer, ACaptureGetsLaterEventsMovedByItsOrigin) {
    ScreensHarness ui;
    MainController& root = ui.makeRoot();
    RecordingController target;
    root.framePointerDown(100, 200);
    // The target sees its origin plus the distance from the press. With the press at 100,200 and
    // origin 5,7, the move to 110,210 arrives as 15,17, the double click at 96,193 as 1,0 and the
    // release at 120,230 as 25,37.
    root.capturePointer(&target, 5, 7);
    root.framePointerMove(110, 210);
    root.framePointerDoubleClick(96, 193);
    root.framePointerUp(120, 230);
    root.framePointerMove(1, 1);  // the release ended the capture
    EXPECT_EQ(target.pointer, (std::vector<std::string>{"move 15,17", "double 1,0", "up 25,37"}));

    root.framePointerDown(10, 10);
    root.capturePointer(&target, 0, 0);
    root.framePointerDown(20, 20);  // a new press clears the capture
    root.framePointerMove(30, 30);
    // Still the three events from before: neither the second press nor the move after it reached
    // the target.
    EXPECT_EQ(target.pointer.size(), 3u);
}

TEST(RootMessages, EngineTextsAndBoxesUseTheirIconsAndTitles) {
    ScreensHarness ui;
    MainController& root = ui.makeRoot();
    root.onEngineMessage(MessageError, String(u"<b>Broken</b>"));
    root.onEngineMessage(MessageInfo, String(u"Done"));
    // An unknown kind of message opens no box, which is why four boxes are counted below.
    root.onEngineMessage(7, String(u"ignored"));
    root.showWarning(String(u"Careful"));
    ui.window.scriptAnswer(2);
    // The scripted answer comes back unchanged as the result.
    EXPECT_EQ(root.askYesNoCancel(String(u"Sure?")), 2);
    const auto& boxes = ui.window.messageBoxes();
    // Stops the test if a box is missing, since the lines below index all four.
    ASSERT_EQ(boxes.size(), 4u);
    // The bold tags are removed, as the box shows plain text.
    EXPECT_EQ(boxes[0].text, u16(u"Broken"));
    EXPECT_EQ(boxes[0].title, u16(u"Error"));
    // The flags share 0x10000 and differ in the low digits: 10 for the error, 40 for the
    // information, 30 for the warning and 23 for the question with three answers.
    EXPECT_EQ(boxes[0].flags, 0x10010u);
    // Boxes without a title of their own carry the program's name.
    EXPECT_EQ(boxes[1].title, u16(ui.app->config().title.text()));
    EXPECT_FALSE(boxes[1].title.empty());
    EXPECT_EQ(boxes[3].title, boxes[1].title);
    EXPECT_EQ(boxes[1].flags, 0x10040u);
    EXPECT_EQ(boxes[2].flags, 0x10030u);
    EXPECT_EQ(boxes[3].flags, 0x10023u);
}

}  // namespace
