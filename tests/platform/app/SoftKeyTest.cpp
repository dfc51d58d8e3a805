// The soft-key bars from the resources, the rules that clean the Menu pop-up, and the bar and
// pop-up as the user works them.
#include "FrameHarness.h"
#include "platform/app/AppMessage.h"
#include "platform/app/SoftKeyBar.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

namespace {

// Tests the bars in two settings: a SoftKeyBar alone, loaded by resource id and edited by command,
// and a running frame driven through FrameHarness. The frame tests queue steps with addStep before
// run() starts. A step injects keys, taps or commands and a later step checks what the frame made
// of them, so input and its checks belong in separate steps, in order. Commands tie the parts
// together: a screen picks a bar id at its paint, the chosen key or entry sends its command, and
// the fake screen records it.
std::u16string u16(const String& text) { return std::u16string(text.text(), static_cast<size_t>(text.length())); }

// Walks the resource table so that a bar added there is covered as well, then pins a few bars by
// id. Entries must load disabled, because cleaning drops whatever nobody has enabled by the time
// the pop-up opens.
TEST(SoftKeyResources, EveryBarLoadsWithLabelledKeysAndDisabledEntries) {
    int count = 0;
    const resources::MenuBarEntry* bars = resources::menuBarTable(&count);
    EXPECT_EQ(count, 23);
    for (int i = 0; i < count; ++i) {
        SoftKeyBar bar;
        ASSERT_TRUE(bar.load(bars[i].id));
        for (int which = 0; which < 2; ++which) {
            EXPECT_FALSE(bar.key(which).label.isEmpty()) << "bar " << bars[i].id;
        }
        for (int item = 0; item < bar.menu().count(); ++item) {
            EXPECT_FALSE(bar.menu().at(item).enabled);
            // Comparing the two flags checks both directions: a separator has no label, and an
            // entry without a label is a separator.
            EXPECT_EQ(bar.menu().at(item).isSeparator(), bar.menu().at(item).label.isEmpty());
        }
    }
    SoftKeyBar main, copy;
    ASSERT_TRUE(main.load(2001));
    ASSERT_TRUE(copy.load(2017));
    // The count includes separators, since count() and at() walk them like other entries.
    ASSERT_EQ(main.menu().count(), 20);
    ASSERT_EQ(copy.menu().count(), main.menu().count());
    EXPECT_EQ(u16(main.key(0).label), u"Back");
    EXPECT_EQ(u16(main.key(1).label), u"Menu");
    EXPECT_TRUE(main.opensMenu(1));
    SoftKeyBar yesNo;
    ASSERT_TRUE(yesNo.load(2033));
    EXPECT_EQ(u16(yesNo.key(0).label), u"Yes");
    EXPECT_EQ(u16(yesNo.key(1).label), u"No");
    EXPECT_EQ(yesNo.menu().count(), 0);
    SoftKeyBar closeOnly;
    ASSERT_TRUE(closeOnly.load(2067));
    EXPECT_EQ(closeOnly.key(0).state, SoftKey::Hidden);
    // An id without a bar in the resources makes load return false.
    EXPECT_FALSE(SoftKeyBar().load(1234));
}

// The entries left after cleaning bar 2018's pop-up with the given commands enabled.
std::vector<int32_t> cleaned(int32_t barId, std::vector<int32_t> enabled) {
    SoftKeyBar bar;
    bar.load(barId);
    for (int32_t command : enabled) {
        // Entries start disabled after load, so this list alone decides what can survive the
        // cleaning.
        bar.menu().setItem(command, nullptr, true);
    }
    bar.menu().clean();
    std::vector<int32_t> left;
    for (int i = 0; i < bar.menu().count(); ++i) {
        // A separator is reported as command 0, which is how the expected lists show it.
        left.push_back(bar.menu().at(i).command);
    }
    return left;
}

// A separator survives only between two entries that remain. In bar 2018, enabling 2003, 2025 and
// 2002 leaves 2003, 0, 2025, 0, 2002, as the three lie in different groups. In bar 2047 the
// entries 2048 and 2002 stay neighbours without a separator, and with nothing enabled the menu
// ends up empty rather than holding stray separators.
TEST(SoftKeyMenuClean, DropsDisabledEntriesAndSeparatorsWithNothingToSeparate) {
    struct Case {
        int32_t bar;
        std::vector<int32_t> enabled;
        std::vector<int32_t> left;
    } cases[] = {
        // Only Settings and Back: one separator between them.
        {2001, {2016, 2002}, {2016, 0, 2002}},
        // A separator that would end up first goes too.
        {2018, {2019, 2028}, {2019, 0, 2028}},
        {2018, {2016}, {2016}},
        {2018, {}, {}},
        {2018, {2003, 2025, 2002}, {2003, 0, 2025, 0, 2002}},
        {2047, {2048, 2002}, {2048, 2002}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cleaned(c.bar, c.enabled), c.left) << "bar " << c.bar;
    }
}

TEST(SoftKeyItems, EntriesAndKeysChangeByCommand) {
    SoftKeyBar bar;
    ASSERT_TRUE(bar.load(2001));
    String retitled(u"Send to friends");
    EXPECT_TRUE(bar.menu().setItem(2008, &retitled, true));
    EXPECT_EQ(u16(bar.menu().at(bar.menu().indexOf(2008)).label), u"Send to friends");
    EXPECT_TRUE(bar.menu().remove(2013));
    EXPECT_EQ(bar.menu().indexOf(2013), -1);
    // The second removal finds no entry with that command and reports false.
    EXPECT_FALSE(bar.menu().remove(2013));
    // Keys are found by their command, here 2002 on key 0. The last two arguments are enabled and
    // hidden: false, false gives Grayed, while true, true gives Hidden, so hiding wins over
    // enabling.
    EXPECT_TRUE(bar.setKey(2002, nullptr, false, false));
    EXPECT_EQ(bar.key(0).state, SoftKey::Grayed);
    EXPECT_TRUE(bar.setKey(2002, nullptr, true, true));
    EXPECT_EQ(bar.key(0).state, SoftKey::Hidden);
    // Neither key of this bar carries command 2031, so nothing is changed and the call reports it.
    EXPECT_FALSE(bar.setKey(2031, nullptr, true, false));
}

// setSoftKeyBar returns the id chosen before the call, not the id of the loaded bar. It is 0 until
// the first choice made while active, although bar 2067 is already loaded, and 2001 from then on,
// even for the call that switches to 2030.
TEST(SoftKeyBarChoice, RebuildsOnlyForANewIdOrADirtyBarWhileActiveAndClosed) {
    FrameHarness frame;
    frame.window.addStep([&] {
        // Inactive: nothing changes.
        EXPECT_EQ(frame.app->setSoftKeyBar(2001), 0);
        EXPECT_EQ(frame.app->softKeyBar().id(), 2067);
        // Activation comes last in this step, because the checks above need the frame inactive and
        // the next step needs it active.
        frame.window.activate(true);
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.app->setSoftKeyBar(2001), 0);
        EXPECT_EQ(frame.app->softKeyBar().id(), 2001);
        // Same id: no rebuild, so a retitled entry stays.
        String title(u"Mine");
        frame.app->setSoftKeyItem(0, 2016, &title, true, false);
        EXPECT_EQ(frame.app->setSoftKeyBar(2001), 2001);
        EXPECT_EQ(u16(frame.app->softKeyBar().menu().at(frame.app->softKeyBar().menu().indexOf(2016)).label),
                  u"Mine");
        // Cleaning marks it dirty: the same id rebuilds it from the resource.
        frame.app->cleanSoftKeyMenu();
        EXPECT_TRUE(frame.app->isBarDirty());
        EXPECT_EQ(frame.app->setSoftKeyBar(2001), 2001);
        EXPECT_FALSE(frame.app->isBarDirty());
        // Cleaning had dropped the disabled entries, so the full 20 and the original label below
        // show that both the cuts and the retitling were undone.
        EXPECT_EQ(frame.app->softKeyBar().menu().count(), 20);
        EXPECT_EQ(u16(frame.app->softKeyBar().menu().at(frame.app->softKeyBar().menu().indexOf(2016)).label),
                  u"Settings");
        EXPECT_EQ(frame.app->setSoftKeyBar(2030), 2001);
    });
    frame.run();
}

TEST(SoftKeyPopup, OpensFilledByTheRootAndSendsTheChosenCommand) {
    FrameHarness frame;
    frame.startActive();
    frame.window.addStep([&] {
        frame.passSplash();
        frame.mainScreen().barId = 2001;
        // The root enables these two when the pop-up opens; the other entries stay disabled and
        // are cleaned away.
        frame.root().enableOnOpen = {2016, 2002};
        frame.window.command(2014);  // a paint, in which the screen picks its bar
    });
    frame.window.addStep([&] {
        ASSERT_EQ(frame.app->softKeyBar().id(), 2001);
        frame.window.pressSoftKey(1);
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.root().menuUpdates, 1);
        EXPECT_TRUE(frame.app->isMenuOpen());
        ASSERT_TRUE(frame.app->isPopupShowing());
        const SoftKeyMenu& menu = frame.app->softKeyBar().menu();
        // The 20 entries are cleaned down to 2016, one separator and 2002.
        ASSERT_EQ(menu.count(), 3);
        EXPECT_EQ(menu.at(frame.app->popupSelection()).command, 2016);
        // While it shows, the screen picks its bar before each paint without effect.
        frame.window.pressKey(40);
        // Down moves from 2016 over the separator to 2002, and Enter then sends 2002.
        frame.window.pressKey(13);
    });
    frame.window.addStep([&] {
        EXPECT_FALSE(frame.app->isMenuOpen());
        EXPECT_FALSE(frame.app->isPopupShowing());
        EXPECT_EQ(frame.mainScreen().commands, (std::vector<int32_t>{2014, 2002}));
        // The keys worked the pop-up and never reached the screen.
        EXPECT_TRUE(frame.mainScreen().keysDown.empty());
        // The paint after it rebuilt the bar whole.
        EXPECT_EQ(frame.app->softKeyBar().menu().count(), 20);
        // The left key of bar 2001 carries command 2002 itself, so it is sent without the pop-up.
        frame.window.pressSoftKey(0);
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.mainScreen().commands.back(), 2002);
        // Back closes the pop-up without a command.
        frame.window.pressSoftKey(1);
    });
    frame.window.addStep([&] {
        ASSERT_TRUE(frame.app->isPopupShowing());
        frame.window.pressBack();
    });
    frame.window.addStep([&] {
        EXPECT_FALSE(frame.app->isPopupShowing());
        // The three are 2014 from the first step, 2002 from the pop-up and 2002 from the left key;
        // closing with Back added none.
        EXPECT_EQ(frame.mainScreen().commands.size(), 3u);
    });
    frame.run();
}

TEST(SoftKeyBarTaps, ATapOnEitherHalfOfTheStripPressesThatKey) {
    FrameHarness frame;
    frame.startActive();
    frame.window.addStep([&] {
        frame.passSplash();
        frame.mainScreen().barId = 2033;
        frame.window.command(2014);
    });
    frame.window.addStep([&] {
        // The strip begins where the client area ends, so 5 pixels further down is inside it. On
        // the 240-pixel-wide screen x = 10 falls on the left key and x = 230 on the right one.
        int32_t y = frame.app->clientHeight() + 5;
        frame.window.tap(10, y);
        frame.window.tap(230, y);
        // A press that slides to the other key presses nothing.
        frame.window.pointerDown(10, y);
        frame.window.pointerUp(230, y);
    });
    frame.window.addStep([&] {
        // 2034 and 2035 come from the two taps; a third command would mean that the slide had
        // pressed a key. The root's empty pointer list below shows that the strip keeps its taps
        // to itself.
        EXPECT_EQ(frame.mainScreen().commands, (std::vector<int32_t>{2014, 2034, 2035}));
        EXPECT_TRUE(frame.root().pointer.empty());
    });
    frame.run();
}

// Each change of the client area must reach the screen as a resize. With a bar height of 24 the
// client goes from 240 x 296 to 240 x 320 and back, and the rotated screen gives 320 x 216.
TEST(FullScreen, HidesTheBarAndGivesItsHeightToTheClient) {
    FrameHarness frame;
    frame.startActive();
    frame.window.addStep([&] {
        frame.passSplash();
        EXPECT_EQ(frame.app->clientHeight(), 320 - SoftKeyBar::Height);
        frame.app->enterFullScreen();
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.app->clientHeight(), 320);
        EXPECT_FALSE(frame.app->isMenuBarVisible());
        EXPECT_EQ(frame.mainScreen().resizes.back(), (std::pair<int32_t, int32_t>{240, 320}));
        // The soft keys reach the window as keys while the bar is hidden.
        frame.window.pressSoftKey(0);
    });
    frame.window.addStep([&] {
        // 112 is the key code of the left soft key; with the bar shown the same press would send a
        // command instead.
        EXPECT_EQ(frame.mainScreen().keysDown, (std::vector<int32_t>{112}));
        frame.app->leaveFullScreen();
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.app->clientHeight(), 320 - SoftKeyBar::Height);
        EXPECT_EQ(frame.mainScreen().resizes.back(), (std::pair<int32_t, int32_t>{240, 320 - SoftKeyBar::Height}));
        frame.window.resizeScreen(320, 240);
    });
    frame.window.addStep([&] {
        EXPECT_TRUE(frame.app->isLandscape());
        EXPECT_EQ(frame.mainScreen().resizes.back(), (std::pair<int32_t, int32_t>{320, 240 - SoftKeyBar::Height}));
    });
    frame.run();
}

}  // namespace
