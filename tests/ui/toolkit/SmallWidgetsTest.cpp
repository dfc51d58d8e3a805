// Card panels, the vertical button list and word-wrapped text.
#include <gtest/gtest.h>

#include "RecordingController.h"
#include "ToolkitCanvas.h"
#include "platform/core/Callback.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/CardPanel.h"
#include "ui/toolkit/DelegatingController.h"
#include "ui/toolkit/StyledElement.h"
#include "ui/toolkit/VerticalListPanel.h"
#include "ui/toolkit/WrappedText.h"

namespace {

// Counts its calls and its destruction in variables of the test, so the numbers can still be read
// after the panel has deleted it.
class CountingCallback : public Callback {
public:
    CountingCallback(int& runs, int& deaths) : m_runs(runs), m_deaths(deaths) {}
    ~CountingCallback() override { ++m_deaths; }
    void invoke() override { ++m_runs; }

private:
    int& m_runs;
    int& m_deaths;
};

// An element that lays itself out at a fixed height and records where it was painted and tapped.
class Row : public StyledElement {
public:
    explicit Row(int32_t height, bool focusable = true) : m_height(height) { setFocusable(focusable); }
    // Sets the height and nothing else; position and width are left to the container, whose
    // results the tests compare.
    void layout(Graphics&) override { bounds().height = m_height; }
    void paint(Graphics&) override { ++paints; }
    // Keeps the coordinates just as the container passed them on, which lets a test see what they
    // are relative to.
    void onPointerDown(int32_t x, int32_t y) override { taps.push_back({x, y}); }
    int paints = 0;
    std::vector<std::pair<int32_t, int32_t>> taps;

private:
    int32_t m_height;
};

// A controller at the end of the chain: it has no delegate to ask and refuses to scroll down by
// its own answer.
class Page : public DelegatingController {
public:
    Controller* getDelegate() override { return nullptr; }
    bool scrollDown() override { return false; }
};

}  // namespace

TEST(CardPanelTest, WithoutACardItRendersNothingAndIsItsOwnActiveController) {
    ToolkitCanvas canvas(20, 30);
    Graphics g(canvas.surface);
    CardPanel panel;
    panel.render(g);
    EXPECT_EQ(panel.activeController(), &panel);
    EXPECT_FALSE(panel.scrollUp());
    // Nothing is expected of this call except that it returns although there is no card to pass
    // the press to.
    panel.pointerDown(1, 1);
}

TEST(CardPanelTest, TheCardTakesTheSurfaceAndTheInput) {
    ToolkitCanvas canvas(20, 30);
    Graphics g(canvas.surface);
    CardPanel panel;
    Page page;
    Row root(5);
    page.setElement(&root);
    panel.setCurrent(&page);
    EXPECT_EQ(panel.activeController(), &page);
    panel.render(g);
    // The row asks for a height of 5 in its layout, yet ends up with 30, so the panel must set the
    // height after laying the card out.
    EXPECT_EQ(root.bounds(), Rect(0, 0, 20, 30));  // the height is the surface's after layout
    EXPECT_EQ(root.paints, 1);
    panel.pointerDown(4, 5);
    EXPECT_EQ(root.taps.size(), 1u);
    // The two answers differ because they come from the card: the page overrides only the downward
    // scroll. Without a card, the panel itself answers false to scrolling up.
    EXPECT_TRUE(panel.scrollUp());
    EXPECT_FALSE(panel.scrollDown());
}

TEST(CardPanelTest, BoundCommandsNeverReachTheDelegate) {
    RecordingController root;
    int runs = 0;
    int deaths = 0;
    {
        // The panel lives in an inner block so that its destruction can be seen: one callback dies
        // when it is replaced, the other with the panel, which makes two.
        CardPanel panel;
        panel.setDelegate(&root);
        panel.bindCommand(2002, new CountingCallback(runs, deaths));
        panel.bindCommand(2002, new CountingCallback(runs, deaths));  // replaces the first
        EXPECT_EQ(deaths, 1);
        panel.handleCommand(2002);
        // No callback is bound to 2003, so this one goes on to the delegate, while 2002 leaves no
        // trace there.
        panel.handleCommand(2003);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(root.commands, std::vector<int32_t>{2003});
    }
    EXPECT_EQ(deaths, 2);
}

TEST(VerticalListPanelTest, StacksChildrenWithMarginAndGaps) {
    ToolkitCanvas canvas(10, 10);
    Graphics g(canvas.surface);
    VerticalListPanel list;
    list.setBounds(Rect(0, 0, 100, 0));
    list.setSideMargin(3);
    list.setGap(2);
    auto* a = static_cast<Row*>(list.addChild(new Row(10)));
    auto* b = static_cast<Row*>(list.addChild(new Row(20)));
    list.layout(g);
    // The side margin is taken off twice, so 100 leaves a width of 94. The gap goes above and
    // below each child: the first spans 2 to 12, the second starts at 12 + 2 + 2 = 16 and ends at
    // 36, and the last gap makes the height 38.
    EXPECT_EQ(a->bounds(), Rect(3, 2, 94, 10));
    EXPECT_EQ(b->bounds(), Rect(3, 16, 94, 20));
    EXPECT_EQ(list.bounds().height, 38);
    // With nothing selected there is no focus rectangle, even though the children have been laid
    // out.
    EXPECT_TRUE(list.getFocusRect().isEmpty());
}

TEST(VerticalListPanelTest, SelectionSkipsUnfocusableChildrenAndStopsAtTheEnds) {
    VerticalListPanel list;
    auto* a = static_cast<Row*>(list.addChild(new Row(10)));
    // This child still takes index 1, so the step from the first row leads to index 2.
    list.addChild(new Row(10, false));
    auto* c = static_cast<Row*>(list.addChild(new Row(10)));
    list.selectFirst();  // nothing selected yet: no change
    EXPECT_EQ(list.selectedIndex(), -1);
    EXPECT_FALSE(list.selectPrevious());
    EXPECT_TRUE(list.selectNext());
    EXPECT_EQ(list.selectedIndex(), 0);
    EXPECT_EQ(a->style().backgroundKind, styleListRow(true).backgroundKind);
    EXPECT_TRUE(list.selectNext());
    EXPECT_EQ(list.selectedIndex(), 2);
    // Moving the selection must also put the old row back to its plain style, or two rows would
    // look selected.
    EXPECT_EQ(a->style().backgroundKind, Style::BackgroundNone);
    EXPECT_EQ(c->style().backgroundKind, Style::BackgroundVGradient);
    // At the end the call answers false and leaves the selection where it is; it does not wrap
    // round.
    EXPECT_FALSE(list.selectNext());
    EXPECT_EQ(list.selectedIndex(), 2);
    EXPECT_EQ(list.getFocusRect(), c->bounds());

    list.selectFirst();
    EXPECT_EQ(list.selectedIndex(), 0);
    EXPECT_EQ(focusedElement(), a);
    // Index -1 clears the selection and takes the highlight off the row that had it.
    list.select(-1);
    EXPECT_EQ(a->style().backgroundKind, Style::BackgroundNone);
}

TEST(VerticalListPanelTest, TapsGoToTheTappedChild) {
    ToolkitCanvas canvas(10, 10);
    Graphics g(canvas.surface);
    VerticalListPanel list;
    list.setBounds(Rect(0, 100, 50, 0));
    list.addChild(new Row(10));
    auto* b = static_cast<Row*>(list.addChild(new Row(10)));
    list.layout(g);
    list.onPointerDown(5, 115);
    ASSERT_EQ(b->taps.size(), 1u);
    // The child gets y counted from the top of the list, 115 - 100 = 15, not from its own top.
    EXPECT_EQ(b->taps[0], std::make_pair(5, 15));
}

class WrappedTextTest : public ::testing::Test {
protected:
    // Measures with the font the element wraps with, so the tests can state widths as pieces of
    // text and need no pixel numbers.
    int32_t width(const char16_t* text) { return g.measureText(String(text), wrapped.style().font); }
    std::vector<std::u16string> wrap(const char16_t* text, int32_t w) {
        wrapped.setText(String(text));
        // The height starts at 0 because layout works it out from the lines; tests read it from
        // the element after this call.
        wrapped.setBounds(Rect(0, 0, w, 0));
        wrapped.layout(g);
        std::vector<std::u16string> out;
        for (int i = 0; i < wrapped.lines().count(); ++i) out.emplace_back(wrapped.lines().get(i).text());
        return out;
    }

    ToolkitCanvas canvas{100, 100};
    Graphics g{canvas.surface};
    WrappedText wrapped;
};

TEST_F(WrappedTextTest, BreaksAtTheLastSpaceAndTheNextLineStartsAtItsWord) {
    const int32_t w = width(u"word n");
    ASSERT_GT(width(u"word next"), w);
    // The next word would fit even with its space in front, so a space wrongly kept at the start
    // of the line would show in the result.
    ASSERT_LE(width(u" next"), w);
    EXPECT_EQ(wrap(u"word next", w), (std::vector<std::u16string>{u"word", u"next"}));
    const int32_t lineHeight = g.fontHeight(wrapped.style().font);
    EXPECT_EQ(wrapped.bounds().height, 2 * lineHeight);
    // A label of several lines: no line after the first starts with a space.
    for (const std::u16string& line : wrap(u"Please provide an email address so that others know", width(u"Please provide")))
        EXPECT_NE(line.front(), u' ') << std::string(line.begin(), line.end());
}

TEST_F(WrappedTextTest, EdgeCases) {
    // A word wider than the width breaks between characters; at least one character a line.
    const auto broken = wrap(u"abcdefgh", width(u"abc"));
    // Only the first line is compared, since the letters after it may have other widths and break
    // elsewhere.
    EXPECT_EQ(broken.front(), u"abc");
    EXPECT_EQ(wrap(u"abc", 0), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    // Trailing spaces vanish; text of spaces only makes no line but one line of height.
    EXPECT_EQ(wrap(u"ab   ", 1000), (std::vector<std::u16string>{u"ab   "}));
    // The two spaces that fit stay on the first line, and the third is dropped at the break, so
    // the next line starts at its word.
    EXPECT_EQ(wrap(u"ab   cd", width(u"ab  ")), (std::vector<std::u16string>{u"ab  ", u"cd"}));
    EXPECT_TRUE(wrap(u"", 50).empty());
    // Empty text gives no lines but keeps the height of one, so the element does not collapse.
    EXPECT_EQ(wrapped.bounds().height, g.fontHeight(wrapped.style().font));
    wrapped.setStyle(Style(0, 0, Style::BorderTop | Style::BorderBottom, 0, FontSpec(), 0));
    wrap(u"x", 50);
    // The top and bottom borders add one pixel each to the single line.
    EXPECT_EQ(wrapped.bounds().height, g.fontHeight(wrapped.style().font) + 2);
}

TEST_F(WrappedTextTest, RightAlignmentDrawsAgainstTheRightEdge) {
    ToolkitCanvas white(60, 20);
    Graphics wg(white.surface);
    wrapped.setAlignment(WrappedText::AlignRight);
    wrapped.setText(String(u"ii"));
    wrapped.setBounds(Rect(0, 0, 60, 0));
    wrapped.layout(wg);
    wrapped.paintClipped(wg);
    // Starts at the canvas width, so if nothing were drawn it would stay 60 and the last check
    // would fail.
    int32_t leftmost = 60;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 60; ++x)
            if (!white.is(x, y, 0xFFFFFF)) leftmost = std::min(leftmost, x);
    // A lower bound only, as a letter's first coloured pixel may lie to the right of where its
    // measured width begins.
    EXPECT_GE(leftmost, 60 - wg.measureText(String(u"ii"), wrapped.style().font));
    EXPECT_LT(leftmost, 60);
}
