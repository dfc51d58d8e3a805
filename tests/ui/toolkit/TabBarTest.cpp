/*
 * Drives a tab bar through selection, locking, overflow, dragging and painting, with fake tabs and
 * a recording listener in place of real screens. A selection runs from the bar to the old tab's
 * deselect and then to the listener, which gets the new page. Offsets, arrows and cuts are settled
 * in layout, so the tests lay the bar out again after a scroll or a step before they read
 * positions. The display, the current surface, the toolkit clock and the tab lock are shared state
 * that the fixture sets before each test and puts back afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/app/ManualClock.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "tests/ui/toolkit/RecordingController.h"
#include "tests/ui/toolkit/ToolkitCanvas.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/ImageButton.h"
#include "ui/toolkit/ImageEnvironment.h"
#include "ui/toolkit/Tab.h"
#include "ui/toolkit/TabBar.h"
#include "ui/toolkit/TabBarListener.h"
#include "ui/toolkit/TabButton.h"
#include "ui/toolkit/TabStrip.h"
#include "ui/toolkit/TabStripScroller.h"
#include "ui/toolkit/ToolkitClock.h"

namespace {

// Hands out the address of its own page, so a test can tell by pointer which tab the listener was
// told about, and counts the calls the bar makes on it.
class FakeTab : public Tab {
public:
    Controller* controller() override { return &page; }
    void select() override { ++selects; }
    void deselect() override { ++deselects; }

    RecordingController page;
    int selects = 0;
    int deselects = 0;
};

// Keeps the pages in the order reported, including the null that comes when the bar loses its last
// tab.
class RecordingListener : public TabBarListener {
public:
    void onTabSelected(Controller* page) override { pages.push_back(page); }
    std::vector<Controller*> pages;
};

class TabBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ImageEnvironment::setDisplay(&canvas.display);
        setCurrentSurface(&canvas.surface);
        ToolkitClock::use(&clock);
        // The lock is not part of the bar, and one test leaves it on, so it is cleared here and
        // again at the end.
        setTabBarLocked(false);
        bar = std::make_unique<TabBar>(&listener, &screen);
    }
    void TearDown() override {
        // The bar goes first because it still points at the buttons, and the buttons go before the
        // tabs they were built with.
        bar.reset();
        ownedButtons.clear();
        ToolkitClock::use(nullptr);
        setCurrentSurface(nullptr);
        ImageEnvironment::setDisplay(nullptr);
        setTabBarLocked(false);
    }

    // Gives the bar n tabs with the given captions.
    void giveTabs(const std::vector<const char16_t*>& captions, const char16_t* styleClass = u"tab") {
        // Holds bare pointers for the bar; the buttons themselves stay in the fixture's vector.
        // The tabs are numbered in caption order and keep those numbers, while a button's index
        // follows the strip and shifts when tabs are removed or replaced.
        PointerVector buttons;
        for (const char16_t* caption : captions) {
            tabs.push_back(std::make_unique<FakeTab>());
            ownedButtons.push_back(
                std::make_unique<TabButton>(String(caption), tabs.back().get(), bar.get(), String(styleClass)));
            buttons.add(ownedButtons.back().get());
        }
        bar->setTabs(buttons);
    }
    TabButton* button(int i) { return bar->strip()->buttonAt(i); }
    // The height goes in as 0, and layout gives the bar its real one, which tests read afterwards.
    void layout(int32_t width) {
        bar->setSize(width, 0);
        bar->layout(g);
    }
    // The x of a button on the bar, as the user sees it.
    int32_t shownX(int i) { return bar->strip()->bounds().x + button(i)->bounds().x; }

    ToolkitCanvas canvas{240, 40};
    Graphics g{canvas.surface};
    ManualClock clock{5000};
    RecordingController screen;
    RecordingListener listener;
    std::vector<std::unique_ptr<FakeTab>> tabs;
    std::vector<std::unique_ptr<TabButton>> ownedButtons;  // the test owns its buttons, as screens do
    std::unique_ptr<TabBar> bar;
};

TEST_F(TabBarTest, SetTabsMakesTheFirstCurrentOrKeepsTheCurrentOne) {
    giveTabs({u"News", u"Sport", u"Weather"});
    ASSERT_EQ(bar->current(), button(0));
    ASSERT_EQ(listener.pages.size(), 1u);
    EXPECT_EQ(listener.pages[0], &tabs[0]->page);
    EXPECT_EQ(button(0)->owner(), &tabs[0]->page);

    // This brings the listener to two messages, one from the first setTabs and one from here; the
    // next setTabs must not add a third.
    bar->selectTab(button(2));
    TabButton* kept = button(2);
    PointerVector again;
    again.add(button(1));
    again.add(kept);
    bar->setTabs(again);
    EXPECT_EQ(bar->current(), kept);
    EXPECT_EQ(listener.pages.size(), 2u);  // no word about an unchanged selection

    // The current tab gone: the one now at its index takes over without a deselect.
    PointerVector others;
    // The strip now holds Sport and Weather, so button 0 is Sport. The current tab was at index 1,
    // which the new list no longer has, so the one button left takes over and its page is that of
    // tab 1.
    others.add(button(0));
    bar->setTabs(others);
    EXPECT_EQ(bar->current(), button(0));
    EXPECT_EQ(tabs[2]->deselects, 0);
    EXPECT_EQ(listener.pages.back(), &tabs[1]->page);

    // An empty list is reported too: the listener gets null, not silence.
    bar->setTabs(PointerVector());
    EXPECT_EQ(bar->current(), nullptr);
    EXPECT_EQ(listener.pages.back(), nullptr);
}

TEST_F(TabBarTest, SelectingDeselectsTheOldPageAndCarriesTheFocus) {
    giveTabs({u"News", u"Sport"});
    button(0)->setFocused(true);
    bar->selectTab(button(1));
    EXPECT_EQ(tabs[0]->deselects, 1);
    EXPECT_FALSE(button(0)->isFocused());
    EXPECT_TRUE(button(1)->isFocused());
    EXPECT_EQ(listener.pages.back(), &tabs[1]->page);
    EXPECT_EQ(tabs[1]->selects, 0);  // showing the page is the listener's job
}

TEST_F(TabBarTest, TappingTheCurrentTabOpensItsPage) {
    giveTabs({u"News", u"Sport"});
    layout(240);
    button(0)->onPointerDown(button(0)->bounds().x + 1, 3);
    // Pressing the tab that is already current sends the open command to its page, and the
    // listener hears nothing new.
    EXPECT_EQ(tabs[0]->page.commands, std::vector<int32_t>{Controller::CommandOpen});
    EXPECT_EQ(listener.pages.size(), 1u);
}

TEST_F(TabBarTest, LockBlocksTapsArrowsAndKeysAndGreysTheTabs) {
    giveTabs({u"News", u"Sport", u"Weather", u"Business", u"Culture"});
    layout(120);
    setTabBarLocked(true);
    bar->selectTab(button(1));
    // While locked, the key steps still answer true, as if handled, although the selection stays
    // put.
    EXPECT_TRUE(bar->selectNext());
    EXPECT_TRUE(bar->selectPrevious());
    bar->rightArrow()->onPointerDown(bar->rightArrow()->bounds().x + 1, 5);
    EXPECT_EQ(bar->current(), button(0));
    EXPECT_EQ(bar->stripOffset(), 0);
    EXPECT_EQ(listener.pages.size(), 1u);
    layout(120);
    // The two styles compared here differ only in the last flag, so the checks pin down the colour
    // a locked tab gets.
    EXPECT_EQ(button(1)->style().font.colour(), styleTab(false, false, false).font.colour());
    EXPECT_NE(button(1)->style().font.colour(), styleTab(false, false, true).font.colour());
}

TEST_F(TabBarTest, OverflowShowsTheRightArrowAndNextScrollsBeforeMoving) {
    giveTabs({u"News", u"Sport", u"Weather", u"Business", u"Culture"});
    layout(600);
    EXPECT_EQ(bar->rightArrow()->bounds().width, 0);  // everything fits
    EXPECT_EQ(bar->leftArrow()->bounds().width, 0);

    layout(120);
    ASSERT_GT(bar->rightArrow()->bounds().width, 0);
    EXPECT_GE(bar->rightArrow()->bounds().width, 13);
    EXPECT_EQ(bar->rightArrow()->bounds().x + bar->rightArrow()->bounds().width, 120);
    EXPECT_EQ(bar->leftArrow()->bounds().width, 0);
    int32_t h = bar->bounds().height;
    EXPECT_EQ(button(0)->bounds().height, h);      // current
    // The other tabs start 2 lower and are 2 shorter, so their lower edges line up with the
    // current one.
    EXPECT_EQ(button(1)->bounds().y, 2);           // others sit lower
    EXPECT_EQ(button(1)->bounds().height, h - 2);

    // Walk right: each step either reveals the current tab or moves on.
    int guard = 0;
    // The loop ends when the bar refuses a further step; the guard stops it if that never happens.
    // Each step needs a fresh layout, because what is cut and what is visible is only known after
    // it.
    while (bar->selectNext() && ++guard < 40) {
        layout(120);
    }
    EXPECT_EQ(bar->current(), button(4));
    EXPECT_LT(bar->stripOffset(), 0);
    // The last tab ends at the strip's right end and the left arrow is shown.
    EXPECT_GT(bar->leftArrow()->bounds().width, 0);
    // The button's x already includes the scroll offset, so reaching the strip's width means that
    // the last tab ends exactly at the right edge.
    EXPECT_EQ(button(4)->bounds().x + button(4)->bounds().width, bar->strip()->bounds().width);
    EXPECT_EQ(button(4)->cutRight(), 0);
    EXPECT_GT(button(0)->cutLeft(), 0);
}

TEST_F(TabBarTest, LeftArrowKeepsTheCaptionsInPlaceAndTheOffsetReturnsWhenTheyFit) {
    giveTabs({u"News", u"Sport", u"Weather", u"Business", u"Culture"});
    layout(120);
    int32_t before = shownX(2);
    bar->setStripOffset(-30);
    layout(120);
    int32_t arrow = bar->leftArrow()->bounds().width;
    ASSERT_GT(arrow, 0);
    // The strip starts one arrow width further right while the offset drops by the same amount, so
    // the two cancel and only the scroll of 30 is seen.
    EXPECT_EQ(shownX(2), before - 30);  // the arrow's width was taken back by the offset
    EXPECT_EQ(bar->stripOffset(), -30 - arrow);

    // Wider bar: the captions no longer overflow, so the strip scrolls back to the start.
    layout(600);
    EXPECT_EQ(bar->stripOffset(), 0);
    // The first wide layout brings the offset back to 0; the arrow is checked after a second one,
    // which starts from that offset.
    layout(600);
    EXPECT_EQ(bar->leftArrow()->bounds().width, 0);
    EXPECT_EQ(shownX(0), 0);
}

TEST_F(TabBarTest, PreviousRevealsATabCutOnTheLeftFirst) {
    giveTabs({u"News", u"Sport", u"Weather", u"Business", u"Culture"});
    layout(120);
    bar->selectTab(button(1));
    // Pushes the start of the current tab out on the left, so the next step back has something to
    // reveal.
    bar->setStripOffset(-40);
    layout(120);
    ASSERT_LT(button(1)->bounds().x, 0);
    // The step is used up by scrolling: it answers true but leaves the current tab as it was, and
    // only the call after it moves on.
    EXPECT_TRUE(bar->selectPrevious());
    EXPECT_EQ(bar->current(), button(1));
    layout(120);
    EXPECT_GE(button(1)->bounds().x, 0);
    EXPECT_TRUE(bar->selectPrevious());
    EXPECT_EQ(bar->current(), button(0));
    layout(120);
    EXPECT_EQ(button(0)->bounds().x, 0);
    EXPECT_FALSE(bar->selectPrevious());
}

TEST_F(TabBarTest, DragUnderTwentyPixelsIsATapAndTwentyScrolls) {
    giveTabs({u"News", u"Sport", u"Weather", u"Business", u"Culture"});
    layout(120);
    int32_t y = 5;
    int32_t onSport = bar->strip()->bounds().x + button(1)->bounds().x + 3;

    bar->onPointerDown(onSport + 9, y);
    EXPECT_EQ(screen.captured, bar->scroller());
    // Counted from the press, the finger is at -9, then +10, then -9. The distance from the press
    // decides, not the path: the steps add up to 47, yet the press remains a tap.
    bar->scroller()->pointerMove(onSport, y);
    bar->scroller()->pointerMove(onSport + 19, y);  // 19 to the left, back, then 19 to the right
    bar->scroller()->pointerMove(onSport, y);
    bar->scroller()->pointerUp(onSport, y);
    EXPECT_EQ(bar->stripOffset(), 0);
    EXPECT_EQ(bar->current(), button(1));

    bar->onPointerDown(100, y);
    bar->scroller()->pointerMove(90, y);
    // The step that reaches 20 scrolls by its own 10 only, so the offset is -10 and not -20.
    bar->scroller()->pointerMove(80, y);  // 20 in total: the drag starts with this step
    EXPECT_TRUE(bar->scroller()->isDragging());
    EXPECT_EQ(bar->stripOffset(), -10);
    clock.advance(10);
    bar->scroller()->pointerUp(80, y);
    EXPECT_EQ(bar->current(), button(1));
    // Speed is pixels times 10000 divided by milliseconds: the last step of 10 over the 10 ms
    // since then gives 10000.
    EXPECT_EQ(bar->scroller()->velocity(), 10 * 10000 / 10);

    // The motion goes on at the next layouts and slows to a stop.
    int updates = screen.updates;
    clock.advance(20);
    bar->layout(g);
    EXPECT_LT(bar->stripOffset(), -10);
    // The motion advances inside layout, so while it lasts the bar has to ask its owner for
    // another update.
    EXPECT_GT(screen.updates, updates);
    clock.advance(1000000);
    bar->layout(g);
    EXPECT_EQ(bar->scroller()->velocity(), 0);
}

// The screens own the buttons they hand to the bar: a bar that goes while it still shows them
// must leave them to their owner (a second delete would free them twice).
TEST_F(TabBarTest, ABarThatGoesLeavesItsButtonsToTheirOwner) {
    // Static because a local class cannot use the ordinary local variables of the function around
    // it; it is set to 0 below so that a repeated run starts afresh.
    static int destroyed = 0;
    struct CountedButton : TabButton {
        using TabButton::TabButton;
        ~CountedButton() override { ++destroyed; }
    };
    destroyed = 0;
    FakeTab page;
    auto first = std::make_unique<CountedButton>(String(u"News"), &page, bar.get(), String(u"tab"));
    auto second = std::make_unique<CountedButton>(String(u"Sport"), &page, bar.get(), String(u"tab"));
    PointerVector buttons;
    buttons.add(first.get());
    buttons.add(second.get());
    bar->setTabs(buttons);
    layout(240);
    bar.reset();
    EXPECT_EQ(destroyed, 0);
    // The buttons were built with a pointer to the bar and now go after it, so their destructors
    // must manage without it.
    first.reset();
    second.reset();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(TabBarTest, RemovingATabKeepsOrPassesOnTheSelection) {
    giveTabs({u"News", u"Sport", u"Weather"});
    TabButton* sport = button(1);
    bar->removeTab(sport);
    EXPECT_EQ(bar->current(), button(0));
    EXPECT_EQ(bar->strip()->buttonCount(), 2);

    TabButton* news = button(0);
    bar->removeTab(news);
    // With News and Sport gone, button 0 is Weather, whose page is that of tab 2.
    EXPECT_EQ(bar->current(), button(0));
    EXPECT_EQ(listener.pages.back(), &tabs[2]->page);
}

TEST_F(TabBarTest, CaptionCutOnBothSidesShowsDotsAtBothEnds) {
    giveTabs({u"International headlines"});
    layout(240);
    TabButton* b = button(0);
    b->setSize(b->bounds().width, b->bounds().height);
    b->setCuts(20, 20);
    int32_t start = 0;
    String shown = b->visibleCaption(start);
    std::u16string text = shown.text();
    // An uncut caption starts at 5, and the 20 cut off on the left come on top of that.
    EXPECT_EQ(start, 25);
    // Two groups of three dots need six characters; a shorter text would make the substrings below
    // overlap or fail.
    ASSERT_GE(text.size(), 6u);
    EXPECT_EQ(text.substr(0, 3), u"...");
    EXPECT_EQ(text.substr(text.size() - 3), u"...");
    // What is shown has to end before the right cut, so the room is the button's width less 20 and
    // less the start.
    EXPECT_LE(b->getStyle().font.stringWidth(shown), b->bounds().width - 20 - start);

    b->setCuts(0, 0);
    EXPECT_EQ(std::u16string(b->visibleCaption(start).text()), u"International headlines");
    EXPECT_EQ(start, 5);
}

TEST_F(TabBarTest, SubTabsPutTheBarInSubTabModeWithFullHeightArrows) {
    giveTabs({u"Markets", u"Currencies", u"Commodities", u"Bonds"}, u"subTab");
    layout(100);
    // The style class of the buttons alone switches the mode. Here the tabs that are not current
    // start at y 0, where ordinary ones sit 2 lower.
    EXPECT_TRUE(bar->isSubTabMode());
    EXPECT_EQ(bar->rightArrow()->bounds().y, 0);
    EXPECT_EQ(bar->rightArrow()->bounds().height, bar->bounds().height);
    EXPECT_EQ(button(1)->bounds().y, 0);
}

TEST_F(TabBarTest, ArrowTapsMoveTheSelection) {
    giveTabs({u"News", u"Sport"});
    layout(60);
    ASSERT_GT(bar->rightArrow()->bounds().width, 0);
    const Rect& right = bar->rightArrow()->bounds();
    bar->onPointerDown(right.x + 1, right.y + 1);
    // The first press scrolls the current tab into view when it is cut, then moves on.
    int guard = 0;
    // The arrow's bounds are read anew on each round, as a layout may move it; the guard ends the
    // loop if the selection never arrives.
    while (bar->current() != button(1) && ++guard < 10) {
        layout(60);
        bar->onPointerDown(bar->rightArrow()->bounds().x + 1, bar->rightArrow()->bounds().y + 1);
    }
    EXPECT_EQ(bar->current(), button(1));
}

}  // namespace

namespace {

TEST_F(TabBarTest, PaintsTabsArrowsAndCutCaptions) {
    giveTabs({u"News", u"Sport", u"Weather", u"Business", u"Culture"});
    layout(120);
    bar->setStripOffset(-30);
    // This layout turns the offset into a left arrow and cut captions, so the paint call goes
    // through those cases as well.
    layout(120);
    bar->paintClipped(g);
    EXPECT_GT(canvas.countOf(BrandColour::Brand), 0);        // the other tabs' background
    EXPECT_GT(canvas.countOf(BrandColour::LightGrey), 0);    // the current tab
}

}  // namespace
