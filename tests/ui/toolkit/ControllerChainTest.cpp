// The delegate chain: what a screen does not handle reaches the root unchanged; identity tests
// follow the chain; the root's pointer capture routes later events to the capturing controller.
#include <gtest/gtest.h>

#include <memory>

#include "RecordingController.h"
#include "ui/toolkit/DelegatingController.h"
#include "ui/toolkit/Element.h"
#include "ui/toolkit/PointerCapture.h"

namespace {

// Follows calls from an inner controller through its delegates to a recording root, then tests
// pointer capture by itself. Screen keeps command 7 and leaves the rest to DelegatingController,
// which asks getDelegate() for the next link. Chains are built from the root inwards because each
// Screen holds a plain pointer to a controller that must outlive it. For captures, pressed()
// starts a press, capture() names the receiver, and release() ends it.
class Screen : public DelegatingController {
public:
    explicit Screen(Controller* delegate) : m_delegate(delegate) {}
    Controller* getDelegate() override { return m_delegate; }
    void handleCommand(int32_t command) override {
        if (command == 7) {
            ++handled;
            return;
        }
        DelegatingController::handleCommand(command);
    }
    int handled = 0;

private:
    // Not owned, and may be null for a screen that stands alone.
    Controller* m_delegate;
};

}  // namespace

TEST(ControllerChain, UnhandledCallsReachTheRootUnchanged) {
    RecordingController root;
    Screen outer(&root);
    Screen inner(&outer);

    inner.handleCommand(2014);
    inner.handleCommand(7);
    // 2014 passed through both screens, while 7 stopped at the inner one and never reached the
    // root.
    EXPECT_EQ(root.commands, std::vector<int32_t>{2014});
    EXPECT_EQ(inner.handled, 1);

    inner.onKeyDown(38, KeyMap{});
    inner.pointerMove(3, 4);
    const String text(u"Gone?");
    // The text goes by pointer so that null can mean "no text". The flags are enabled, then
    // hidden, so this entry is disabled and hidden.
    inner.setMenuItem(0, 2014, &text, false, true);
    inner.setMenuItem(1, 2002, nullptr, true, false);
    EXPECT_EQ(inner.setMenuBar(2032), 0);
    // The return value is the bar that was set before, and it comes back through the whole chain:
    // first 0, now 2032.
    EXPECT_EQ(inner.setMenuBar(2030), 2032);
    root.answer = 7;
    // An answer of 7 is unrelated to the command 7 that Screen handles; return values pass back
    // untouched.
    EXPECT_EQ(inner.askYesNo(String(u"Sure?")), 7);
    inner.schedule(50, new Callback);
    inner.scheduleUpdate();

    EXPECT_EQ(root.keysDown, std::vector<int32_t>{38});
    EXPECT_EQ(root.pointer, std::vector<std::string>{"move 3,4"});
    ASSERT_EQ(root.items.size(), 2u);
    EXPECT_TRUE(root.items[0].hidden && root.items[0].hasText && !root.items[0].enabled);
    EXPECT_EQ(root.items[1].where, 1);
    EXPECT_EQ(root.boxes, std::vector<std::u16string>{u"yesno:Sure?"});
    EXPECT_EQ(root.scheduled, std::vector<int32_t>{50});
    EXPECT_EQ(root.updates, 1);
}

TEST(ControllerChain, OwnAnswersAndDefaults) {
    RecordingController root;
    Screen screen(&root);
    // Answered by the screen itself and not passed on, or the root would be named here.
    EXPECT_EQ(screen.activeController(), &screen);
    EXPECT_TRUE(screen.scrollUp());
    EXPECT_TRUE(screen.scrollDown());
    EXPECT_FALSE(screen.preTranslateMessage(AppMessageRecord{}));
    EXPECT_EQ(screen.getElement(), nullptr);
    Element root_element;
    screen.setElement(&root_element);
    EXPECT_EQ(screen.getElement(), &root_element);
    screen.showMenuBarBack();
    EXPECT_EQ(root.menuBar, Controller::MenuBarBack);
}

TEST(ControllerChain, IsOrContainsFollowsTheDelegates) {
    RecordingController root;
    RecordingController stranger;
    Screen outer(&root);
    Screen inner(&outer);
    EXPECT_TRUE(inner.isOrContains(&inner));
    EXPECT_TRUE(inner.isOrContains(&outer));
    EXPECT_TRUE(inner.isOrContains(&root));
    EXPECT_FALSE(inner.isOrContains(&stranger));
    // The walk goes from a screen towards the root, so an outer screen does not find the one that
    // delegates to it.
    EXPECT_FALSE(outer.isOrContains(&inner));
}

TEST(ControllerChain, ScreenWithoutDelegateDropsWhatItCannotPassOn) {
    Screen alone(nullptr);
    alone.handleCommand(2014);
    alone.schedule(10, new Callback);  // deleted, not leaked
    // With nobody to ask, the answer is 0 and the application is null.
    EXPECT_EQ(alone.askYesNo(String(u"?")), 0);
    EXPECT_EQ(alone.getApp(), nullptr);
    // The null delegate ends the walk and is not compared, so asking for null does not match.
    EXPECT_FALSE(alone.isOrContains(nullptr));
}

TEST(ControllerChain, PressToElementUsesTheRootElement) {
    RecordingController owner;
    Screen page(&owner);
    page.pointerDownToElement(1, 1);  // no element: nothing
    Element element;
    // The press goes from page to element, and a plain element hands it to its owner, where it is
    // recorded.
    element.setOwner(&owner);
    page.setElement(&element);
    page.pointerDownToElement(5, 6);
    EXPECT_EQ(owner.pointer, std::vector<std::string>{"down 5,6"});
}

TEST(PointerCaptureRouting, LaterEventsGoToTheCaptorMovedByTheOffset) {
    PointerCapture capture;
    RecordingController pane;
    EXPECT_FALSE(capture.move(1, 1));  // nothing captured yet: dropped
    EXPECT_FALSE(capture.release(1, 1));

    capture.pressed(110, 220);
    capture.capture(&pane, 10, 20);  // the pane sees the press at (10, 20)
    EXPECT_TRUE(capture.move(115, 230));
    // The offset is the press position minus the pane's own: 110 - 10 = 100 and 220 - 20 = 200. So
    // (100, 200) arrives as (0, 0) and (115, 230) as (15, 30).
    EXPECT_TRUE(capture.doubleClick(100, 200));
    EXPECT_TRUE(capture.release(120, 221));
    EXPECT_EQ(pane.pointer,
              (std::vector<std::string>{"move 15,30", "double 0,0", "up 20,21"}));
    // The release ended the capture.
    EXPECT_FALSE(capture.move(1, 1));

    capture.pressed(0, 0);
    capture.capture(&pane, 0, 0);
    capture.pressed(5, 5);  // a new press clears it
    EXPECT_FALSE(capture.release(5, 5));
}

// A scroller that captured the press is deleted while the button is down (the tabs were rebuilt
// after a refresh): the release must not reach it.
TEST(PointerCaptureRouting, ACaptorThatGoesAwayGetsNoMoreEvents) {
    PointerCapture capture;
    RecordingController stays;
    auto gone = std::make_unique<RecordingController>();
    capture.pressed(10, 10);
    capture.capture(gone.get(), 0, 0);
    EXPECT_EQ(capture.target(), gone.get());
    // Destroying the controller is all that happens here; nobody tells the capture, yet its target
    // must become null.
    gone.reset();
    EXPECT_EQ(capture.target(), nullptr);
    EXPECT_FALSE(capture.move(12, 12));
    EXPECT_FALSE(capture.release(12, 12));

    // Another controller going away leaves a capture alone.
    capture.pressed(0, 0);
    capture.capture(&stays, 0, 0);
    // The temporary dies at the end of this statement, so a different controller is destroyed
    // while "stays" holds the capture.
    RecordingController().handleCommand(1);
    EXPECT_TRUE(capture.release(3, 4));
    EXPECT_EQ(stays.pointer, std::vector<std::string>{"up 3,4"});
}

