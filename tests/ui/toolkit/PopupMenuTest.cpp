// The full-screen pop-up menu: its screen-stack life, keyboard selection with scrolling, taps,
// Open and the commands that reach the owner.
#include <gtest/gtest.h>

#include "RecordingController.h"
#include "TestScreenStack.h"
#include "ToolkitCanvas.h"
#include "platform/graphics/Fonts.h"
#include "ui/toolkit/ButtonWidget.h"
#include "ui/toolkit/PopupMenu.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/ScrollPane.h"
#include "ui/toolkit/VerticalListPanel.h"

namespace {

constexpr int32_t LabelRefresh = 2014;  // "Refresh articles"
constexpr int32_t LabelSettings = 2016;
constexpr int32_t TitleMenu = 2000;     // "Menu"
constexpr int32_t BarBack = 2032;

// A menu whose buttons are added again before every show, as the real menus do.
class NumberMenu : public PopupMenu {
public:
    NumberMenu(Controller* owner, int32_t titleId, int buttons)
        : PopupMenu(owner, titleId, BarBack), m_buttons(buttons) {}
    // The buttons go in before PopupMenu::show(), which selects the first one. Dismissing empties
    // the list, so showing again does not double them. Button i sends command 100 + i.
    void show() override {
        for (int i = 0; i < m_buttons; ++i) {
            addButton(list(), i % 2 ? LabelSettings : LabelRefresh, 100 + i);
        }
        // The Open button always comes last, at index m_buttons. The flag must be set before
        // show() to have an effect.
        if (openButton) addButton(list(), LabelRefresh, Controller::CommandOpen);
        PopupMenu::show();
    }
    bool openButton = false;

private:
    int m_buttons;
};

// The menu pushes itself on the test screen stack and sends its commands to the recording owner.
// The canvas is only 80 high, so that a dozen rows do not fit.
struct PopupFixture : ::testing::Test {
    TestScreenStack stack;
    RecordingController owner;
    ToolkitCanvas canvas{120, 80};
    Graphics g{canvas.surface};
    void SetUp() override { setCurrentSurface(&canvas.surface); }
    void TearDown() override { setCurrentSurface(nullptr); }
};

}  // namespace

TEST_F(PopupFixture, ShowPushesSelectsTheFirstButtonAndShowsItsBar) {
    NumberMenu menu(&owner, 0, 3);
    menu.show();
    ASSERT_EQ(stack.current(), &menu);
    EXPECT_EQ(owner.menuBar, BarBack);
    EXPECT_EQ(menu.list()->selectedIndex(), 0);
    menu.render(g);
    // Without a title the list starts at the top of the screen and spans it.
    EXPECT_EQ(menu.pane()->bounds(), Rect(0, 0, 120, 80));
    EXPECT_EQ(menu.title(), nullptr);
}

TEST_F(PopupFixture, ATitleBarPushesThePaneDown) {
    NumberMenu menu(&owner, TitleMenu, 2);
    menu.show();
    menu.render(g);
    ASSERT_NE(menu.title(), nullptr);
    const int32_t titleHeight = menu.title()->bounds().height;
    EXPECT_GT(titleHeight, 0);
    // The pane gets exactly what the title leaves, so the two heights add up to the 80 of the
    // screen.
    EXPECT_EQ(menu.pane()->bounds(), Rect(0, titleHeight, 120, 80 - titleHeight));
}

TEST_F(PopupFixture, UpAndDownStopAtTheEndsAndScrollOnlyAsFarAsNeeded) {
    NumberMenu menu(&owner, 0, 12);
    menu.show();
    menu.render(g);
    const int32_t rowHeight = menu.list()->childAt(0)->bounds().height;
    ASSERT_GT(rowHeight * 12, 80) << "the list must be taller than the screen";

    menu.handleCommand(Controller::CommandUp);
    EXPECT_EQ(menu.list()->selectedIndex(), 0);
    EXPECT_EQ(menu.pane()->scrollOffset(), 0);

    // Down until the selection first leaves the viewport: the pane moves just enough to show
    // the selected button's bottom edge.
    int steps = 0;
    // The step limit ends the loop if the pane never scrolls; the check after it then fails
    // instead of the test hanging.
    while (menu.pane()->scrollOffset() == 0 && steps < 12) {
        menu.handleCommand(Controller::CommandDown);
        menu.render(g);
        ++steps;
    }
    const Rect selected = menu.list()->getFocusRect();
    // The focus rectangle is in list coordinates, so the offset is taken off to get its place in
    // the viewport. With rows of 15, the sixth would end at 90 and need an offset of 10 to end at
    // 80.
    EXPECT_EQ(selected.y + selected.height - menu.pane()->scrollOffset(),
              menu.pane()->viewportRect().height);

    // More presses than there are rows, so the selection must stop at index 11.
    for (int i = 0; i < 20; ++i) menu.handleCommand(Controller::CommandDown);
    EXPECT_EQ(menu.list()->selectedIndex(), 11);
    const int32_t bottomOffset = menu.pane()->scrollOffset();
    menu.handleCommand(Controller::CommandDown);
    EXPECT_EQ(menu.list()->selectedIndex(), 11);
    EXPECT_EQ(menu.pane()->scrollOffset(), bottomOffset);
    // Up and Down are used up by the menu and must not reach the owner.
    EXPECT_TRUE(owner.commands.empty());
}

TEST_F(PopupFixture, OpenSendsTheSelectedCommandToTheOwnerAndStaysUp) {
    NumberMenu menu(&owner, 0, 3);
    menu.openButton = true;
    menu.show();
    menu.handleCommand(Controller::CommandDown);
    menu.handleCommand(Controller::CommandOpen);
    // One step down selects button 1, whose command is 100 + 1. The owner gets that command and
    // not Open.
    EXPECT_EQ(owner.commands, std::vector<int32_t>{101});
    EXPECT_EQ(stack.current(), &menu);

    // A button whose own command is Open does nothing when opened.
    for (int i = 0; i < 5; ++i) menu.handleCommand(Controller::CommandDown);
    ASSERT_EQ(menu.list()->selectedIndex(), 3);
    menu.handleCommand(Controller::CommandOpen);
    EXPECT_EQ(owner.commands, std::vector<int32_t>{101});

    // A command the menu has no use for goes to the owner unchanged, and the menu stays up.
    menu.handleCommand(2049);
    EXPECT_EQ(owner.commands, (std::vector<int32_t>{101, 2049}));
    EXPECT_EQ(stack.current(), &menu);
}

TEST_F(PopupFixture, ATapSendsTheButtonsCommandWithoutMovingTheSelection) {
    NumberMenu menu(&owner, 0, 3);
    menu.show();
    menu.render(g);
    // The list bounds serve as screen coordinates here because there is no title and nothing has
    // been scrolled.
    const Rect third = menu.list()->childAt(2)->bounds();
    const int32_t x = third.x + 5;
    const int32_t y = third.y + third.height / 2;
    menu.pointerDown(x, y);
    ASSERT_NE(owner.captured, nullptr) << "a press on the content goes to the drag scroller";
    // The press alone sends nothing, since it could be the start of a drag. The release at the
    // same point makes it a tap, and command 102 belongs to the third button.
    owner.captured->pointerUp(x, y);
    EXPECT_EQ(owner.commands, std::vector<int32_t>{102});
    EXPECT_EQ(menu.list()->selectedIndex(), 0);
}

TEST_F(PopupFixture, BackDoneAndOkDismissAndTheNextShowStartsAtTheTopAgain) {
    for (int32_t command : {Controller::CommandBack, Controller::CommandDone, Controller::CommandOk}) {
        RecordingController below;
        // Gives the stack a screen underneath, so that a dismissed menu has something to uncover.
        stack.screens().push_back(&below);
        NumberMenu menu(&owner, 0, 4);
        menu.show();
        menu.handleCommand(Controller::CommandDown);
        menu.handleCommand(Controller::CommandDown);
        menu.handleCommand(command);
        EXPECT_EQ(stack.current(), &below) << command;
        EXPECT_EQ(menu.list()->childCount(), 0) << command;
        EXPECT_FALSE(menu.isShown());

        menu.show();
        // Four and not eight: the dismissal emptied the list before show() filled it again.
        EXPECT_EQ(menu.list()->childCount(), 4);
        EXPECT_EQ(menu.list()->selectedIndex(), 0);
        menu.dismiss();
        // The stack outlives this round while the screen below does not, so its pointer has to go
        // first.
        stack.screens().clear();
    }
}

TEST_F(PopupFixture, DismissingAMenuThatIsNotCurrentLeavesTheStackAlone) {
    NumberMenu menu(&owner, 0, 2);
    menu.dismiss();  // never shown
    EXPECT_EQ(stack.size(), 0u);

    menu.show();
    RecordingController above;
    stack.screens().push_back(&above);
    // The menu is on the stack but not on top. Dismissing it must neither remove the screen above
    // nor pull the menu out from under it.
    menu.dismiss();
    EXPECT_EQ(stack.current(), &above);
    EXPECT_EQ(stack.size(), 2u);
}

TEST_F(PopupFixture, ButtonsTakeTheRowStyleAndSizeTheirLabel) {
    ButtonWidget button(LabelRefresh, 7);
    button.setOwner(&owner);
    EXPECT_TRUE(button.isFocusable());
    // Only the width is given; layout works out the height from the label and adds one pixel for
    // the top border.
    button.setBounds(Rect(0, 0, 100, 0));
    button.layout(g);
    // The unfocused row style borders only the top side.
    EXPECT_EQ(button.bounds().height, button.label().bounds().height + 1);
    EXPECT_GT(button.label().bounds().height, 0);
    EXPECT_EQ(button.label().marginH(), 2);
    EXPECT_EQ(button.label().style().font.colour(), button.style().font.colour());
    // Called directly, the button sends its command on the press itself. Waiting for the release
    // is the work of the menu's drag scroller.
    button.onPointerDown(3, 3);
    EXPECT_EQ(owner.commands, std::vector<int32_t>{7});
}
