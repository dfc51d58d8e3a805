// Keys, commands and the stylus on their way from the window to the active screen.
#include "FrameHarness.h"
#include "platform/app/AppMessage.h"

#include <gtest/gtest.h>

namespace {

// The table is checked with an unchanged KeyMap. Lower and upper case give the same command,
// several keys may share one (space and 40 both give 41), and 0 means the key has no command.
TEST(KeyToCommand, MapsTheLettersSignsAndNavigationKeys) {
    KeyMap keys;
    struct Case {
        int32_t key;
        int32_t command;
    } cases[] = {
        {' ', 41},  {'B', 3},    {'b', 3},    {'E', 2006}, {'F', 34},   {'H', 2025}, {'L', 2011},
        {'N', 2005}, {'P', 2007}, {'Q', 21},  {'R', 2019}, {'S', 6},    {'T', 4},    {'U', 2014},
        {'Y', 7},   {'$', 4},    {'#', 3},    {38, 40},    {40, 41},    {37, 44},    {39, 45},
        {'D', 2008}, {'d', 2008},
        {13, 2003}, {'A', 0},    {'Z', 0},    {'1', 0},    {'p', 2007}, {'u', 2014},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReaderApp::keyToCommand(c.key, keys), c.command) << "key " << c.key;
    }
    // A remapped navigation key wins over the letter it shares a code with.
    KeyMap remapped;
    remapped.up = 'N';
    // With the default map 'N' gives 2005; as the up key it gives 40.
    EXPECT_EQ(ReaderApp::keyToCommand('N', remapped), 40);
}

// Three steps are needed because a key pressed in one step is handled only after that step
// returns, so its effect is checked in the next.
TEST(FullScreenKeyFilter, OnlyMovingKeysKeepFullScreen) {
    struct Case {
        int32_t key;
        bool keeps;
    } cases[] = {{'N', true}, {'P', true}, {'T', true}, {'B', true}, {'S', true}, {' ', true},
                 {38, true},  {40, true},  {37, true},  {39, true},  {13, true},  {'U', false},
                 {'R', false}, {'A', false}, {'1', false}};
    for (const Case& c : cases) {
        // A new frame for each key, so one that left full screen cannot affect the next case and
        // keysDown holds a single entry.
        FrameHarness frame;
        frame.startActive();
        frame.window.addStep([&] {
            // The splash has to go first: while it is on top, the key would go to it and not to
            // the main screen.
            frame.passSplash();
            frame.app->enterFullScreen();
        });
        frame.window.addStep([&] {
            ASSERT_TRUE(frame.app->isFullScreen());
            frame.window.pressKey(c.key);
        });
        frame.window.addStep([&] {
            EXPECT_EQ(frame.app->isFullScreen(), c.keeps) << "key " << c.key;
            // The key still reaches the screen either way.
            EXPECT_EQ(frame.mainScreen().keysDown, (std::vector<int32_t>{c.key}));
        });
        frame.run();
    }
}

// Page Down (34) arrives as 40 and Page Up (33) as 38, but their releases keep 34 and 33. Key 132
// and the lone release of 'X' appear in neither list, and 17 appears only as a press.
TEST(KeyMessages, PagingKeysMoveLikeArrowsAndReleasesMatchTheirPress) {
    FrameHarness frame;
    frame.startActive();
    frame.window.addStep([&] {
        frame.passSplash();
        frame.window.pressKey(34);   // Page Down
        frame.window.pressKey(33);   // Page Up
        frame.window.pressKey(132);  // dropped
        frame.window.keyUp('X');     // no press before it
        frame.window.keyDown(17);
        frame.window.keyUp(17);      // Control's release is never delivered
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.mainScreen().keysDown, (std::vector<int32_t>{40, 38, 17}));
        // Releases go out with the key as it was pressed.
        EXPECT_EQ(frame.mainScreen().keysUp, (std::vector<int32_t>{34, 33}));
    });
    frame.run();
}

// Mode 0 turns the back key into command 2002; mode 1 delivers it as key 27, both press and
// release.
TEST(BackKey, GivesBackInModeZeroAndGoesToTheScreenAsAKeyOtherwise) {
    FrameHarness frame;
    frame.startActive();
    frame.window.addStep([&] {
        frame.passSplash();
        frame.app->setBackKeyMode(0);
        frame.window.pressBack();
        // A release without its press does nothing.
        WindowEvent release;
        release.kind = WindowEvent::HotKeyUp;
        release.key = 27;
        // Injected directly, so that no press goes with it. If it counted, the next step would
        // find a second 2002.
        frame.window.inject(release);
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.mainScreen().commands, (std::vector<int32_t>{2002}));
        frame.app->setBackKeyMode(1);
        frame.window.pressBack();
    });
    frame.window.addStep([&] {
        // The list is never cleared, so a single 2002 still here shows that mode 1 sent no
        // command.
        EXPECT_EQ(frame.mainScreen().commands, (std::vector<int32_t>{2002}));
        EXPECT_EQ(frame.mainScreen().keysDown, (std::vector<int32_t>{27}));
        EXPECT_EQ(frame.mainScreen().keysUp, (std::vector<int32_t>{27}));
    });
    frame.run();
}

// Command 1 becomes 2002, command 0 is dropped, 2014 passes unchanged and the close button arrives
// as 2028, which makes three entries from four inputs.
TEST(Commands, OkActsAsBackAndTheCloseButtonAsksThroughClose) {
    FrameHarness frame;
    frame.startActive();
    frame.window.addStep([&] {
        frame.passSplash();
        frame.window.command(1);
        frame.window.command(0);
        frame.window.command(2014);
        frame.window.closeButton();
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.mainScreen().commands, (std::vector<int32_t>{2002, 2014, 2028}));
        // The close button alone does not end the program: the "Close" command decides.
        EXPECT_FALSE(frame.app->exitRequested());
        // Set only after the first close was seen to leave the program running, so the second
        // close is the one that ends it.
        frame.mainScreen().onCommand = [&](int32_t command) {
            if (command == 2028) {
                frame.app->requestExit();
            }
        };
        frame.window.closeButton();
    });
    // Set by a step queued behind the exit. It stays false only if the loop ends without waiting
    // for input again.
    bool afterExit = false;
    frame.window.addStep([&] { afterExit = true; });
    frame.run();
    EXPECT_FALSE(afterExit);
}

// The pointer list keeps presses, moves and releases together, so their order is checked along
// with their positions.
TEST(Stylus, PressesMovesAndReleasesReachTheRootInScreenPixels) {
    FrameHarness frame;
    frame.startActive();
    frame.window.addStep([&] {
        frame.passSplash();
        frame.window.pointerDown(10, 20);
        frame.window.pointerMove(15, 25);
        frame.window.pointerUp(16, 26);
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.root().pointer, (std::vector<std::string>{"down 10,20", "move 15,25", "up 16,26"}));
        // Moves while inactive are dropped.
        frame.window.activate(false);
        // A press still gets through while the window is inactive. The last entry is therefore
        // "down 1,1", and "move 2,2" would stand there if the move had not been dropped.
        frame.window.pointerDown(1, 1);
        frame.window.pointerMove(2, 2);
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.root().pointer.back(), "down 1,1");
    });
    frame.run();
}

// The hook sees a message before it becomes a key, and returning true ends its way there. It
// refuses only the press of 'Q', so 'W' sent right after it shows that other keys still arrive.
TEST(MessageHook, ASwallowedMessageGoesNoFurther) {
    FrameHarness frame;
    frame.startActive();
    frame.window.addStep([&] {
        frame.passSplash();
        // Set after the splash has gone, when the main screen is the one whose hook is asked.
        frame.mainScreen().swallow = [](const AppMessageRecord& message) {
            return message.message == AppMessage::KeyDown && message.wParam == 'Q';
        };
        frame.window.pressKey('Q');
        frame.window.pressKey('W');
    });
    frame.window.addStep([&] { EXPECT_EQ(frame.mainScreen().keysDown, (std::vector<int32_t>{'W'})); });
    frame.run();
}

}  // namespace
