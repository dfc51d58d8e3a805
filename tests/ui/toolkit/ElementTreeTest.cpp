// The element tree: hit testing, press routing through containers, focus, ownership of
// children and clipped painting.
#include <gtest/gtest.h>

#include "RecordingController.h"
#include "ToolkitCanvas.h"
#include "ui/toolkit/ContainerElement.h"
#include "ui/toolkit/Element.h"
#include "ui/toolkit/StyledElement.h"

namespace {

// Records presses (in the coordinates it received them) and paints; counts its destruction.
class ProbeElement : public Element {
public:
    // Tests geometry, presses, focus and painting on bare elements and small canvases. Probe
    // children count what reaches them, and a container passes presses and paint calls down to
    // them. A container deletes the children given to addChild(), so the tests create those with
    // new and do not delete them. Focus is a single pointer shared by the whole program, so the
    // focus test ends with it cleared.
    ProbeElement(int32_t x, int32_t y, int32_t w, int32_t h, int* deaths = nullptr)
        : m_deaths(deaths) {
        setBounds(Rect(x, y, w, h));
    }
    ~ProbeElement() override {
        // The counter lives outside the element so that it can be read after the element is gone.
        if (m_deaths) ++*m_deaths;
    }
    // Does not call the base method, which would pass the press on to the owner.
    void onPointerDown(int32_t x, int32_t y) override {
        ++presses;
        lastX = x;
        lastY = y;
    }
    void paintBackground(Graphics&) override { ++backgrounds; }
    void paint(Graphics& g) override {
        ++paints;
        // Marks the single pixel at the element's own (0, 0), so a test can see where the origin
        // had been moved.
        g.fillRect(Rect(0, 0, 1, 1), 0x0000FF, 255);
    }

    int presses = 0;
    int32_t lastX = -1;
    int32_t lastY = -1;
    int backgrounds = 0;
    int paints = 0;

private:
    int* m_deaths;
};

}  // namespace

TEST(ElementTree, HitTestExcludesRightAndBottomEdges) {
    Element e;
    e.setBounds(Rect(10, 20, 5, 4));
    EXPECT_TRUE(e.hitTest(10, 20));
    // The last point inside: x runs from 10 to 14 for width 5, and y from 20 to 23 for height 4.
    EXPECT_TRUE(e.hitTest(14, 23));
    EXPECT_FALSE(e.hitTest(15, 20));
    EXPECT_FALSE(e.hitTest(10, 24));
    EXPECT_FALSE(e.hitTest(9, 20));
}

TEST(ElementTree, UnhandledPressGoesToTheOwner) {
    RecordingController owner;
    Element e;
    e.onPointerDown(3, 4);  // no owner: nothing happens
    e.setOwner(&owner);
    e.onPointerDown(3, 4);
    ASSERT_EQ(owner.pointer.size(), 1u);
    EXPECT_EQ(owner.pointer[0], "down 3,4");
}

TEST(ElementTree, ContainerGivesThePressToTheTopmostChildInLocalCoordinates) {
    ContainerElement root;
    root.setBounds(Rect(100, 50, 200, 200));
    root.onPointerDown(110, 60);  // no children: dropped without harm

    auto* below = static_cast<ProbeElement*>(root.addChild(new ProbeElement(0, 0, 50, 50)));
    auto* above = static_cast<ProbeElement*>(root.addChild(new ProbeElement(20, 20, 50, 50)));
    root.onPointerDown(130, 80);  // local (30, 30): both are hit, the one added last wins
    EXPECT_EQ(above->presses, 1);
    EXPECT_EQ(below->presses, 0);
    // The child receives the container's coordinates, not its own, which would be (10, 10) for a
    // child placed at (20, 20).
    EXPECT_EQ(above->lastX, 30);
    EXPECT_EQ(above->lastY, 30);

    root.onPointerDown(105, 55);  // only the lower one
    EXPECT_EQ(below->presses, 1);
    // Local (190, 190) lies within the container but outside both children, so the press is
    // dropped and the sum stays 2.
    root.onPointerDown(290, 240);  // neither
    EXPECT_EQ(below->presses + above->presses, 2);
}

TEST(ElementTree, AddChildIgnoresNullAndDuplicatesAndRemoveAllDeletes) {
    int deaths = 0;
    {
        ContainerElement root;
        auto* child = new ProbeElement(0, 0, 1, 1, &deaths);
        EXPECT_EQ(root.addChild(child), child);
        // Adding the same child again returns it without a second entry, which would otherwise be
        // deleted twice.
        EXPECT_EQ(root.addChild(child), child);
        EXPECT_EQ(root.addChild(nullptr), nullptr);
        EXPECT_EQ(root.childCount(), 1);
        root.removeAll();
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(root.childCount(), 0);
        root.addChild(new ProbeElement(0, 0, 1, 1, &deaths));
        root.addChild(new ProbeElement(0, 0, 1, 1, &deaths));
    }
    EXPECT_EQ(deaths, 3);  // the destroyed container deleted the other two
}

TEST(ElementTree, OnlyTheFocusedElementCanClearTheFocus) {
    // Created with new so that it can be destroyed while it has the focus.
    auto* a = new Element;
    Element b;
    a->setFocused(true);
    EXPECT_EQ(focusedElement(), a);
    // This element does not hold the focus, so clearing it must leave the other one's focus alone.
    b.setFocused(false);
    EXPECT_EQ(focusedElement(), a);
    b.setFocused(true);
    EXPECT_EQ(focusedElement(), &b);
    // Focusing another element was enough; nobody called setFocused(false) on this one.
    EXPECT_FALSE(a->isFocused());
    a->setFocused(true);
    delete a;  // a destroyed focused element leaves no dangling focus
    EXPECT_EQ(focusedElement(), nullptr);
    b.setFocused(false);
    EXPECT_EQ(focusedElement(), nullptr);
}

TEST(ElementTree, CenterInRoundsTowardZero) {
    Element e;
    e.setSize(5, 5);
    e.centerIn(Rect(10, 10, 8, 8));
    // The free space is 8 - 5 = 3, halved to 1, so the corner moves from 10 to 11.
    EXPECT_EQ(e.bounds(), Rect(11, 11, 5, 5));
    e.centerIn(Rect(0, 0, 2, 2));  // (2 - 5) / 2 = -1, not -2
    EXPECT_EQ(e.bounds(), Rect(-1, -1, 5, 5));
}

TEST(ElementTree, PaintingMovesTheOriginAndSkipsElementsOutsideTheClip) {
    ToolkitCanvas canvas(40, 40);
    Graphics g(canvas.surface);
    ContainerElement root;
    root.setBounds(Rect(0, 0, 40, 40));
    auto* inside = static_cast<ProbeElement*>(root.addChild(new ProbeElement(7, 9, 5, 5)));
    // Starts at x = 45, beyond the 40-pixel clip, so neither its background nor its content is
    // painted.
    auto* outside = static_cast<ProbeElement*>(root.addChild(new ProbeElement(45, 0, 5, 5)));
    root.paintClipped(g);
    EXPECT_EQ(inside->backgrounds, 1);
    EXPECT_EQ(inside->paints, 1);
    EXPECT_TRUE(canvas.is(7, 9, 0x0000FF));  // the child's (0, 0)
    EXPECT_EQ(outside->backgrounds, 0);
    EXPECT_EQ(outside->paints, 0);
    EXPECT_EQ(g.originX(), 0);  // context restored
    EXPECT_EQ(g.clipRect(), Rect(0, 0, 40, 40));

    inside->paintContentClipped(g);
    // Painting the content alone leaves the background count unchanged while the paint count rises
    // to 2.
    EXPECT_EQ(inside->backgrounds, 1);
    EXPECT_EQ(inside->paints, 2);
}

TEST(ElementTree, StyledElementWithoutBackgroundPaintsNothingUnlessWhiteDefaultAsked) {
    ToolkitCanvas canvas(10, 10, 0x000000);
    Graphics g(canvas.surface);
    StyledElement e;
    e.setBounds(Rect(0, 0, 10, 10));
    e.paintClipped(g);
    // All 10 x 10 pixels keep the black the canvas was filled with.
    EXPECT_EQ(canvas.countOf(0x000000), 100);
    e.paintWithWhiteDefault(g);
    EXPECT_EQ(canvas.countOf(0xFFFFFF), 100);
}

TEST(ElementTree, StyledElementBackgroundKinds) {
    struct Case {
        int32_t kind;
        uint16_t expected;
    };
    // Red is in the low byte, so 0x0000FF is pure red, and the half kind should land midway
    // between the black canvas and that red.
    const Case cases[] = {
        {Style::BackgroundSolid, toRgb565(0x0000FF)},
        {Style::BackgroundHalf, half565(toRgb565(0x000000), toRgb565(0x0000FF))},
    };
    for (const Case& c : cases) {
        ToolkitCanvas canvas(6, 6, 0x000000);
        Graphics g(canvas.surface);
        StyledElement e(Style(c.kind, 0x0000FF, 0, 0, FontSpec(), 0));
        e.setBounds(Rect(0, 0, 6, 6));
        e.paintBackground(g);
        // Half opacity is a blend; allow the blend's rounding either way by one step of red.
        const uint16_t got = canvas.surface.pixel(3, 3);
        // Red has 5 bits in RGB565, so one step is about 8 on the 0 to 255 scale. Green is zero in
        // both colours and must match exactly.
        EXPECT_NEAR(red8(got), red8(c.expected), 8) << "kind " << c.kind;
        EXPECT_EQ(green8(got), green8(c.expected)) << "kind " << c.kind;
    }
}

TEST(ElementTree, PlainStyledSizesCountOnePixelPerBorderedSide) {
    StyledElement e(Style(0, 0, Style::BorderLeft | Style::BorderBottom, 0, FontSpec(), 0));
    // The argument is the content size and the border is added to it: 10 + 1 for the left side,
    // and 20 + 1 for the bottom one below.
    e.setOuterWidth(10);
    e.setOuterHeight(20);
    EXPECT_EQ(e.bounds().width, 11);
    EXPECT_EQ(e.bounds().height, 21);
    // The content starts at x = 1, after the left border, and at y = 0, since there is no top
    // border.
    EXPECT_EQ(e.getContentBounds(), Rect(1, 0, 10, 20));
}
