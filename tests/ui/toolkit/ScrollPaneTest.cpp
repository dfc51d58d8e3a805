// The scroll pane: when the scroll bar shows, the thumb's size and place, scrolling rectangles
// into view, track taps and thumb drags by the owner's steps, and the kinetic drag.
#include <gtest/gtest.h>

#include "RecordingController.h"
#include "ToolkitCanvas.h"
#include "platform/app/ManualClock.h"
#include "platform/os/SystemMetrics.h"
#include "ui/toolkit/ScrollPane.h"
#include "ui/toolkit/ToolkitClock.h"

namespace {

// Content of a fixed height that records the taps it gets.
class Content : public Element {
public:
    explicit Content(int32_t height) { setSize(0, height); }
    void onPointerDown(int32_t x, int32_t y) override {
        taps.push_back({x, y});
    }
    std::vector<std::pair<int32_t, int32_t>> taps;
};

// Scrolls its pane by fixed steps, as a list owner does with its rows.
class StepOwner : public RecordingController {
public:
    bool scrollDown() override {
        ++downs;
        const Rect vp = pane->viewportRect();
        return pane->scrollRectIntoViewDown(Rect(0, pane->scrollOffset() + vp.height, vp.width, step));
    }
    bool scrollUp() override {
        ++ups;
        return pane->scrollRectIntoViewUp(Rect(0, pane->scrollOffset() - step, pane->viewportRect().width, step));
    }
    ScrollPane* pane = nullptr;
    int32_t step = 10;
    int downs = 0;
    int ups = 0;
};

class ScrollPaneTest : public ::testing::Test {
protected:
    void SetUp() override { ToolkitClock::use(&clock); }
    void TearDown() override { ToolkitClock::use(nullptr); }

    // A 100 x 100 pane at (0, 0) whose content is the given height, laid out once.
    Content* makePane(int32_t contentHeight) {
        auto* content = new Content(contentHeight);
        pane = std::make_unique<ScrollPane>(content, true);
        pane->setBounds(Rect(0, 0, 100, 100));
        pane->setOwner(&owner);
        content->setOwner(&owner);
        owner.pane = pane.get();
        pane->layout(g);
        return content;
    }

    ManualClock clock{0};
    ToolkitCanvas canvas{100, 100};
    Graphics g{canvas.surface};
    StepOwner owner;
    std::unique_ptr<ScrollPane> pane;
    const int32_t bar = SystemMetrics::verticalScrollBarWidth();
};

}  // namespace

TEST_F(ScrollPaneTest, ContentAsTallAsTheViewportShowsNoScrollBar) {
    Content* content = makePane(100);
    EXPECT_EQ(pane->track().bounds().width, 0);
    EXPECT_EQ(content->bounds().width, 100);
    EXPECT_TRUE(pane->thumbRect().isEmpty());

    content->setSize(100, 101);
    pane->layout(g);
    EXPECT_EQ(pane->track().bounds(), Rect(100 - bar, 0, bar, 100));
    EXPECT_EQ(content->bounds().width, 100 - bar);
    EXPECT_EQ(pane->thumb().bounds(), pane->thumbRect());

    content->setSize(100 - bar, 60);
    pane->layout(g);
    pane->layout(g);
    EXPECT_EQ(pane->track().bounds().width, 0);
    EXPECT_EQ(content->bounds().width, 100);
}

// A long page scrolled to its end, then a short text in its place: the pane must show the new
// content from where it still has something to show, not an empty panel.
TEST_F(ScrollPaneTest, ContentThatGetsShorterIsScrolledBackIntoView) {
    struct Case {
        int32_t newHeight;
        int32_t y;  // the content's y afterwards
    };
    const Case cases[] = {{40, 0}, {100, 0}, {150, -50}, {1000, -400}};
    for (const Case& c : cases) {
        Content* content = makePane(1000);
        content->bounds().y = -400;
        content->setSize(content->bounds().width, c.newHeight);
        pane->layout(g);
        EXPECT_EQ(content->bounds().y, c.y) << c.newHeight;
        EXPECT_EQ(pane->thumbRect().isEmpty(), c.newHeight <= 100) << c.newHeight;
    }
}

TEST_F(ScrollPaneTest, ThumbLengthAndPlace) {
    Content* content = makePane(300);
    content->bounds().y = -100;  // 100 hidden above, 100 below
    EXPECT_EQ(pane->thumbRect(), Rect(100 - bar, 33, bar, 33));

    content->setSize(content->bounds().width, 1000000);
    content->bounds().y = 0;
    EXPECT_EQ(pane->thumbRect(), Rect(100 - bar, 0, bar, ScrollPane::MinThumbLength));
    content->bounds().y = -(1000000 - 100);
    const Rect end = pane->thumbRect();
    EXPECT_EQ(end.height, ScrollPane::MinThumbLength);
    EXPECT_EQ(end.y + end.height, 100);
}

TEST_F(ScrollPaneTest, ScrollRectangleIntoView) {
    struct Case {
        bool down;
        Rect rect;
        bool moved;
        int32_t childY;
    };
    // Viewport 100 tall, child scrolled to y -200.
    const Case cases[] = {
        {true, Rect(0, 350, 10, 20), true, -270},    // just below: its bottom at the viewport's
        {true, Rect(0, 250, 10, 50), false, -200},   // already in view
        {true, Rect(0, 250, 10, 300), true, -250},   // taller: its top at the viewport's top
        {true, Rect(0, 150, 10, 200), true, -250},   // starts above: only the part below counts
        {false, Rect(0, 150, 10, 20), true, -150},   // just above: its top at the viewport's
        {false, Rect(0, 200, 10, 20), false, -200},  // top already at the viewport's top
        {false, Rect(0, 0, 10, 180), true, -80},     // taller: its lower end is shown
        {false, Rect(0, 150, 10, 200), true, -150},  // reaches past the bottom: the part above
    };
    for (const Case& c : cases) {
        Content* content = makePane(1000);
        content->bounds().y = -200;
        const bool moved = c.down ? pane->scrollRectIntoViewDown(c.rect)
                                  : pane->scrollRectIntoViewUp(c.rect);
        EXPECT_EQ(moved, c.moved) << c.rect.y << "+" << c.rect.height;
        EXPECT_EQ(content->bounds().y, c.childY) << c.rect.y << "+" << c.rect.height;
    }
}

TEST_F(ScrollPaneTest, SmallFingerMovesAreATapAtTheReleasePoint) {
    Content* content = makePane(1000);
    pane->onPointerDown(30, 50);
    EXPECT_EQ(owner.captured, &pane->dragScroller());
    DragScroller& drag = pane->dragScroller();
    drag.pointerMove(30, 31);  // 19 up
    drag.pointerMove(31, 50);  // 19 back down
    drag.pointerMove(31, 69);  // 19 down
    EXPECT_EQ(content->bounds().y, 0);
    drag.pointerUp(32, 68);
    ASSERT_EQ(content->taps.size(), 1u);
    EXPECT_EQ(content->taps[0], std::make_pair(32, 68));
    EXPECT_EQ(drag.velocity(), 0);
}

TEST_F(ScrollPaneTest, DragScrollsByTheMoveThatCrossesTheThresholdAndStopsAtTheEnds) {
    Content* content = makePane(300);
    DragScroller& drag = pane->dragScroller();
    drag.pointerDown(10, 50);
    drag.pointerMove(10, 40);
    EXPECT_EQ(content->bounds().y, 0);
    drag.pointerMove(10, 30);  // total 20: scrolls by this move's 10
    EXPECT_EQ(content->bounds().y, -10);
    drag.pointerMove(10, 60);  // back past the top
    EXPECT_EQ(content->bounds().y, 0);
    // One step moves at most a viewport; far past the end it stops with the bottom in place.
    for (int32_t y = -1000; y >= -4000; y -= 1000) drag.pointerMove(10, y);
    EXPECT_EQ(content->bounds().y + content->bounds().height, 100);
    drag.pointerUp(10, -4000);
    EXPECT_TRUE(content->taps.empty());
}

TEST_F(ScrollPaneTest, KineticMotionSlowsByTheDeceleration) {
    Content* content = makePane(5000);
    DragScroller& drag = pane->dragScroller();
    drag.pointerDown(10, 100);
    drag.pointerMove(10, 79);  // 21: the drag starts
    clock.advance(10);
    drag.pointerMove(10, 74);  // 5 px in 10 ms
    clock.advance(10);
    drag.pointerUp(10, 74);
    EXPECT_EQ(drag.velocity(), 5000);
    const int32_t before = content->bounds().y;

    clock.advance(125);
    pane->layout(g);
    EXPECT_EQ(before - content->bounds().y, 59);
    EXPECT_EQ(drag.velocity(), 4500);
    EXPECT_EQ(owner.updates, 1);

    // A long pause ends the motion without scrolling back or overflowing.
    clock.advance(10'000'000);
    const int32_t paused = content->bounds().y;
    pane->layout(g);
    EXPECT_EQ(drag.velocity(), 0);
    EXPECT_EQ(content->bounds().y, paused);
}

TEST_F(ScrollPaneTest, ReleaseInTheSameMillisecondCountsOne) {
    makePane(5000);
    DragScroller& drag = pane->dragScroller();
    drag.pointerDown(10, 100);
    drag.pointerMove(10, 70);  // 30 px at once
    drag.pointerUp(10, 70);
    EXPECT_EQ(drag.velocity(), 30 * 10000);

    drag.pointerDown(10, 100);  // a new press stops the motion at once
    EXPECT_EQ(drag.velocity(), 0);
}

TEST_F(ScrollPaneTest, TrackTapStepsUntilTheThumbCentrePassesTheTap) {
    Content* content = makePane(1000);
    const Rect thumb = pane->thumbRect();
    pane->onPointerDown(100 - bar / 2 - 1, 60);
    const Rect after = pane->thumbRect();
    EXPECT_GE(after.y + after.height / 2, 60);
    EXPECT_LT(after.y + after.height / 2 - 60, 10);  // no further than one step past
    EXPECT_GT(owner.downs, 0);
    EXPECT_LT(content->bounds().y, 0);
    EXPECT_LT(thumb.y, after.y);

}

TEST_F(ScrollPaneTest, TrackTapStopsAtTheFirstRefusedStep) {
    class Refusing : public RecordingController {
    public:
        bool scrollDown() override {
            ++downs;
            return false;
        }
        int downs = 0;
    };
    Content* content = makePane(1000);
    Refusing refusing;
    content->setOwner(&refusing);
    pane->onPointerDown(100 - bar / 2 - 1, 90);
    EXPECT_EQ(refusing.downs, 1);
}

TEST_F(ScrollPaneTest, ThumbDragIsCapturedByTheOwnerAndEndsWhenNothingMoves) {
    Content* content = makePane(1000);
    const Rect thumb = pane->thumbRect();
    pane->onPointerDown(thumb.x + 1, thumb.y + 2);
    EXPECT_EQ(owner.captured, &owner);
    pane->scrollToThumbPos(0, thumb.y + 2 + 40);
    EXPECT_GE(pane->thumbRect().y, thumb.y + 40);
    pane->scrollToThumbPos(0, thumb.y + 2);  // back up in whole steps of the owner
    EXPECT_EQ(pane->thumbRect().y, thumb.y);
    EXPECT_GT(owner.ups, 0);

    // A content owner that answers true without moving anything does not keep the pane stepping.
    RecordingController idle;
    content->setOwner(&idle);
    const int32_t before = content->bounds().y;
    pane->layout(g);
    const Rect held = pane->thumb().bounds();
    pane->onPointerDown(held.x + 1, held.y + 2);
    pane->scrollToThumbPos(0, 90);
    EXPECT_EQ(content->bounds().y, before);
}

TEST_F(ScrollPaneTest, PaintsContentInsideTheViewportThenTheBar) {
    Content* content = makePane(1000);
    (void)content;
    pane->paintClipped(g);
    // The white thumb with a black border sits at the top of the track.
    EXPECT_FALSE(canvas.is(100 - bar, 0, 0xFFFFFF));
}

TEST(ScrollThumbGrip, ThreeRidgesInTheCentreOfTheThumb) {
    ToolkitCanvas canvas(13, 40, 0x000000);
    Graphics g(canvas.surface);
    ScrollThumb thumb;
    thumb.setStyle(Style(Style::BackgroundSolid, 0x00FF0000, 0, 0, FontSpec(), 0));
    thumb.setBounds(Rect(0, 0, 13, 40));
    thumb.paint(g);
    // Content 13 x 40: the grip starts at x 2 and row (40 - 6) / 2 = 17, in blue of half value.
    const ColorRef dark = hsvToRgb(rgbToHsv(0x00FF0000).hue, rgbToHsv(0x00FF0000).saturation, 127);
    for (int32_t row : {17, 19, 21}) {
        EXPECT_TRUE(canvas.is(2, row, dark)) << row;
        EXPECT_TRUE(canvas.is(9, row, dark)) << row;
        EXPECT_FALSE(canvas.is(2, row + 1, dark)) << row;
    }
    EXPECT_TRUE(canvas.is(2, 16, 0x000000));
    EXPECT_TRUE(canvas.is(2, 23, 0x000000));
}
