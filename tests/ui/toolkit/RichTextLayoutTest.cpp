// Rich text laid out, painted and tapped: line breaking by width, breaks and gaps, alignment,
// images and rules, the line geometry queries, link selection and focus.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Callback.h"
#include "platform/core/Utf8.h"
#include "platform/graphics/Fonts.h"
#include "platform/services/CacheFiles.h"
#include "platform/services/SettingsStore.h"
#include "resources/Resources.h"
#include "tests/support/FuzzSeeds.h"
#include "tests/ui/toolkit/ToolkitCanvas.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/ImageEnvironment.h"
#include "ui/toolkit/LineBuilder.h"
#include "ui/toolkit/RichTextView.h"

namespace {

class CountingAction : public Callback {
public:
    explicit CountingAction(int* calls) : m_calls(calls) {}
    void invoke() override { ++*m_calls; }

private:
    int* m_calls;
};

class RichTextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        setCurrentSurface(&canvas.surface);
        ImageEnvironment::setDisplay(&canvas.display);
        h = FontSpec(1, 0).heightOnCurrentSurface();
        ASSERT_GT(h, 0);
    }
    void TearDown() override {
        ImageEnvironment::setDisplay(nullptr);
        setCurrentSurface(nullptr);
    }

    // A view of that width at (0, 0), laid out.
    void show(RichTextView& view, const std::string& markup, int32_t width) {
        testsupport::saveFuzzSeed("markup", markup);
        view.setMarkup(fromUtf8(markup));
        view.layoutIn(g, Rect(0, 0, width, 0));
    }
    static int32_t widthOf(const char16_t* text) {
        String s(text);
        return FontSpec(1, 0).spanWidth(s, 0, s.length());
    }
    static int32_t linkWidthOf(const char16_t* text) {
        String s(text);
        return styleLink(false).font.spanWidth(s, 0, s.length());
    }
    static const LineRecord& line(const RichTextView& view, int i) { return view.lines().data()[i]; }

    ToolkitCanvas canvas{240, 320};
    Graphics g{canvas.surface};
    int32_t h = 0;
};

TEST_F(RichTextLayout, EmptyMarkupHasNoLinesAndOnlyMarginsAndBorders) {
    RichTextView view;
    view.setMargins(3, 5);
    show(view, "", 100);
    EXPECT_EQ(view.runs().count(), 0);
    EXPECT_EQ(view.lines().count(), 0);
    EXPECT_EQ(view.bounds().height, 10);
    EXPECT_EQ(view.lineAt(4), -1);
    Style bordered;
    bordered.borderSides = Style::BorderTop | Style::BorderBottom;
    view.setStyle(bordered);
    show(view, "", 100);
    EXPECT_EQ(view.bounds().height, 12);
}

TEST_F(RichTextLayout, TextBreaksAfterTheLastSpaceThatFits) {
    RichTextView view;
    show(view, "aaa bbb ccc", widthOf(u"aaa bbb c"));
    ASSERT_EQ(view.lines().count(), 2);
    EXPECT_EQ(line(view, 0).startChar, 0);
    EXPECT_EQ(line(view, 0).endChar, 8);  // the space stays at the end of the upper line
    EXPECT_EQ(line(view, 1).startChar, 8);
    EXPECT_EQ(line(view, 1).endChar, 11);
    EXPECT_EQ(view.bounds().height, 2 * h);
}

TEST_F(RichTextLayout, ASpaceWithNoRoomLeftOnTheLineDoesNotOpenTheNextLine) {
    RichTextView view;
    // "bbb" ends exactly at the right edge, so the space after it fits on neither line.
    show(view, "aaa bbb ccc ddd", widthOf(u"aaa bbb"));
    ASSERT_EQ(view.lines().count(), 2);
    EXPECT_EQ(line(view, 0).endChar, 7);
    EXPECT_EQ(line(view, 0).width, widthOf(u"aaa bbb"));
    EXPECT_EQ(line(view, 1).startChar, 8) << "the next line starts with the space";
    EXPECT_EQ(line(view, 1).endChar, 15);
    EXPECT_EQ(line(view, 1).width, widthOf(u"ccc ddd"));
}

TEST_F(RichTextLayout, AWordTooLongIsCutAndEveryLineTakesOneCharacterAtLeast) {
    RichTextView view;
    show(view, "abcdefghij", widthOf(u"abcd") + 1);
    ASSERT_EQ(view.lines().count(), 3);
    EXPECT_EQ(line(view, 0).endChar, 4);
    EXPECT_EQ(line(view, 1).startChar, 4);
    EXPECT_EQ(line(view, 2).startChar, 8);
    show(view, "abc", 1);
    EXPECT_EQ(view.lines().count(), 3);
}

TEST_F(RichTextLayout, AWordInItsOwnRunMovesToTheNextLineWholeRatherThanBeingCut) {
    RichTextView view;
    // "visit: " and the start of the address fit on the first line; the address as a whole not.
    show(view, "visit: <b>www.example.org</b>", widthOf(u"visit: www.example.o"));
    ASSERT_EQ(view.lines().count(), 2);
    EXPECT_EQ(line(view, 1).startChar, 7) << "the address was broken inside the word";
    EXPECT_EQ(line(view, 1).first, 1);
}

TEST_F(RichTextLayout, TextThatNoLongerFitsBehindARunStartsTheNextLine) {
    RichTextView view;
    const int32_t width = widthOf(u"aaaa");
    show(view, "<b>aaaa</b>bb", width + widthOf(u"b") / 2);
    ASSERT_EQ(view.lines().count(), 2);
    EXPECT_EQ(line(view, 0).first, 0);
    EXPECT_EQ(line(view, 0).end, 1);
    EXPECT_LE(line(view, 0).width, width + widthOf(u"b") / 2);
    EXPECT_EQ(line(view, 1).startChar, 4);
}

// A link or a bold part that starts inside a word must not split the word at the right edge: the
// word moves down whole, and only a word wider than the line is cut.
TEST_F(RichTextLayout, AWordWithAStyledPartMovesToTheNextLineWhole) {
    struct Case {
        const char* markup;
        const char16_t* fits;  // the text the width holds
        int32_t secondLineStart;
        int32_t lines;
    };
    const Case cases[] = {
        {"one H<b>\xc3\xb8r</b>", u"one H\u00f8", 4, 2},
        {"one H<b>\xc3\xb8r</b>", u"one H", 4, 2},
        {"see hyper<a href=\"http://x\">linked</a> text", u"see hyperlink", 4, 3},
        {"see hy<b>per</b>linked", u"see hyperlink", 4, 2},
        {"pic <i>a</i>b<b>c</b>d", u"pic ab", 4, 2},
    };
    for (const Case& c : cases) {
        RichTextView view;
        show(view, c.markup, widthOf(c.fits) + 1);
        ASSERT_EQ(view.lines().count(), c.lines) << c.markup;
        EXPECT_EQ(line(view, 0).startChar, 0) << c.markup;
        EXPECT_EQ(line(view, 0).endChar, c.secondLineStart) << c.markup;
        EXPECT_EQ(line(view, 1).startChar, c.secondLineStart) << c.markup;
        EXPECT_LE(line(view, 0).width, widthOf(c.fits) + 1) << c.markup;
        // Every character is on exactly one line.
        const LineRecord& last = line(view, view.lines().count() - 1);
        EXPECT_EQ(last.endChar, view.text().length()) << c.markup;
    }
}

// A span's padding is painted before its first line's text; the layout must count it, or the line
// runs past the right edge (and a centred one is off centre).
TEST_F(RichTextLayout, ASpanWithPaddingIsLaidOutAsWideAsItIsPainted) {
    RichTextView view;
    const std::string words = "aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk lll mmm nnn";
    show(view, "<span style=\"padding:30\" b=\"transparent\">" + words + "</span>", 200);
    ASSERT_GT(view.lines().count(), 1);
    for (int i = 0; i < view.lines().count(); ++i) {
        EXPECT_LE(line(view, i).width, 200) << "line " << i;
    }
    // The first line holds the padding and still fits.
    const int32_t padding = view.runs().data()[line(view, 0).first].style.outerWidth(0);
    ASSERT_GT(padding, 0);
    EXPECT_GT(line(view, 0).width, padding);
    // Centred, the padded line sits in the middle of the width it takes.
    RichTextView centred;
    show(centred, "<c><span style=\"padding:30\" b=\"transparent\">ab</span>", 200);
    ASSERT_GE(centred.lines().count(), 1);
    const LineRecord& first = line(centred, 0);
    EXPECT_EQ(first.x, (200 - first.width) / 2);
    EXPECT_EQ(first.width, centred.runs().data()[first.first].style.outerWidth(0) + widthOf(u"ab"));
}

TEST_F(RichTextLayout, AlignmentPlacesTheLineInTheAvailableWidth) {
    TextRunArray runs;
    TextRun run;
    run.kind = RunImage;
    run.style.spacing.r = 101;  // an outer width of 101 around nothing
    run.alignment = AlignCentre;
    runs.add(run);
    run.alignment = AlignRight;
    runs.add(run);
    LineArray lines;
    LineBuilder(runs, String(), lines, 200).build();
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(lines.data()[0].x, 49);
    EXPECT_EQ(lines.data()[1].x, 99);
}

TEST_F(RichTextLayout, AlignmentChangesStartALineUnlessNothingWideCameBefore) {
    RichTextView view;
    show(view, "<c>one</c><r>two", 200);
    ASSERT_EQ(view.lines().count(), 2);
    EXPECT_EQ(line(view, 0).x, (200 - widthOf(u"one")) / 2);
    EXPECT_EQ(line(view, 1).x, 200 - widthOf(u"two"));
    // A span start has no width, so the centred text joins its line.
    show(view, "<span><c>x</c></span>", 200);
    ASSERT_EQ(view.lines().count(), 1);
    EXPECT_EQ(line(view, 0).end - line(view, 0).first, 3);
    EXPECT_EQ(line(view, 0).x, (200 - widthOf(u"x")) / 2);
    // Rules and span starts always begin a line of their own.
    show(view, "a<hr>b<span>c</span>", 200);
    EXPECT_EQ(view.lines().count(), 4);
}

TEST_F(RichTextLayout, BreaksMakeGapsOfFractionsOfTheFontHeight) {
    RichTextView view;
    show(view, "<b2/>x", 200);
    ASSERT_EQ(view.lines().count(), 1);
    EXPECT_EQ(line(view, 0).gap, -4 * h / 8);
    show(view, "a<br>b<br><br>c<br><b2>d", 200);
    ASSERT_EQ(view.lines().count(), 4);
    EXPECT_EQ(line(view, 1).gap, 0);
    EXPECT_EQ(line(view, 2).gap, h);
    EXPECT_EQ(line(view, 3).gap, h / 2);
    EXPECT_EQ(view.bounds().height, 4 * h + h + h / 2);
}

TEST_F(RichTextLayout, RemoteImagesStandAloneAndLocalOnesJoinTheLine) {
    RichTextView view;
    show(view, "one <img src=\"http://example.invalid/p.jpg\"/> two", 200);
    EXPECT_EQ(view.lines().count(), 3);
    show(view, "one <img src=\"m.png\"/> two", 200);
    ASSERT_EQ(view.lines().count(), 1);
    EXPECT_EQ(line(view, 0).width, widthOf(u"one ") + 32 + widthOf(u" two"));
    // Too wide for what is left of the line: the image moves down.
    show(view, "one <img src=\"m.png\"/>", widthOf(u"one ") + 31);
    EXPECT_EQ(view.lines().count(), 2);
}

// Lines are kept from one layout to the next, but a new width, a new text or a picture that
// arrived since must give new lines.
TEST_F(RichTextLayout, KeptLinesFollowTheWidthTheTextAndArrivingPictures) {
    RichTextView view;
    show(view, "aaa bbb ccc ddd", 400);
    ASSERT_EQ(view.lines().count(), 1);
    view.layout(g);
    EXPECT_EQ(view.lines().count(), 1);
    view.layoutIn(g, Rect(0, 0, widthOf(u"aaa bbb "), 0));
    EXPECT_EQ(view.lines().count(), 2);
    view.setMarkup(String(u"aaa"));
    view.layout(g);
    ASSERT_EQ(view.lines().count(), 1);
    EXPECT_EQ(line(view, 0).endChar, 3);

    // A feed icon that is not on the device yet, then its file arrives.
    settings().setBool(25, true, nullptr, 0);
    const std::string folder = toUtf8(cacheFolderPath(u"thumb")) + "7";
    const std::string file = folder + "/3.png";
    unlink(file.c_str());
    show(view, "a <img src=\"f7-layout-3\"/> b", 400);
    ASSERT_EQ(view.lines().count(), 1);
    EXPECT_EQ(line(view, 0).width, widthOf(u"a ") + widthOf(u" b"));
    mkdir(folder.c_str(), 0700);
    const resources::ImageEntry* picture = resources::findImage(u"n70.png");
    ASSERT_NE(picture, nullptr);
    FILE* out = fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fwrite(picture->data, 1, static_cast<size_t>(picture->size), out);
    fclose(out);
    view.layout(g);
    EXPECT_EQ(line(view, 0).width, widthOf(u"a ") + 70 + widthOf(u" b"));
    unlink(file.c_str());
}

TEST_F(RichTextLayout, LineQueriesCountFromTheContentTop) {
    RichTextView view;
    view.setMargins(4, 2);
    show(view, "a<br>b", 100);
    ASSERT_EQ(view.lines().count(), 2);
    EXPECT_EQ(view.lineAt(0), 0);
    EXPECT_EQ(view.lineAt(2 + h), 0);  // the bottom edge belongs to the line
    EXPECT_EQ(view.lineAt(3 + h), 1);
    EXPECT_EQ(view.lineAt(10000), 1);
    EXPECT_EQ(view.lineRect(1), Rect(0, 2 + h, 100, h));
    EXPECT_EQ(view.lineRect(7), Rect(0, 2 + 2 * h, 100, 0));
    EXPECT_EQ(view.bounds().height, 2 * h + 4);
}

TEST_F(RichTextLayout, FocusMovesOverLinksAndTheFocusRectFollows) {
    RichTextView view;
    show(view, "<a href=\"b:one\">one</a><br><br><a href=\"b:two\">two</a>", 100);
    EXPECT_EQ(view.getFocusRect(), view.getLocalBounds());
    EXPECT_FALSE(view.focusPrevious());
    ASSERT_TRUE(view.focusNext());
    EXPECT_EQ(view.selectedLink(), 0);
    EXPECT_EQ(view.getFocusRect(), Rect(0, 0, 100, h));
    ASSERT_TRUE(view.focusNext());
    EXPECT_EQ(toUtf8(view.selectedHref()), "b:two");
    // The rectangle starts below the line's gap.
    EXPECT_EQ(view.getFocusRect(), Rect(0, 2 * h, 100, h));
    EXPECT_FALSE(view.focusNext());
    EXPECT_TRUE(view.focusPrevious());
    EXPECT_EQ(view.selectedLink(), 0);
    view.selectHref(String(u"b:none"));
    EXPECT_EQ(view.selectedLink(), 0);
    view.selectHref(String(u"b:two"));
    EXPECT_EQ(view.selectedLink(), 1);
    view.setMarkup(String(u"x"));
    EXPECT_EQ(view.selectedLink(), -1);
    EXPECT_TRUE(view.selectedHref().isEmpty());
}

TEST_F(RichTextLayout, TapsOpenTheLinkUnderThePointOnly) {
    RichTextView view;
    view.setMargins(10, 6);
    show(view, "<a href=\"b:one\">one</a> plain<br><br><a href=\"b:two\">two</a>", 200);
    int one = 0;
    int two = 0;
    view.addLinkAction(String(u"b:one"), new CountingAction(&one));
    view.addLinkAction(String(u"b:two"), new CountingAction(&two));

    view.onPointerDown(10 + linkWidthOf(u"one") + 2, 6 + 1);  // on " plain"
    view.onPointerDown(10 + 1, 6 + h + 2);                // in the gap above "two"
    view.onPointerDown(5, 6 + 1);                         // in the margin
    EXPECT_EQ(one + two, 0);
    EXPECT_EQ(view.selectedLink(), -1);

    view.onPointerDown(10 + 1, 6 + 1);
    EXPECT_EQ(one, 1);
    EXPECT_EQ(view.selectedLink(), 0);
    view.onPointerDown(10 + 1, 6 + 2 * h + 1);
    EXPECT_EQ(two, 1);
    EXPECT_EQ(view.selectedLink(), 1);
    // The point is in the parent's coordinates.
    view.setPosition(50, 50);
    view.onPointerDown(50 + 10 + 1, 50 + 6 + 1);
    EXPECT_EQ(one, 2);
}

TEST_F(RichTextLayout, ASelectedLinkPaintsItsFocusStyle) {
    RichTextView view;
    show(view, "<a href=\"http://x\">link</a>", 100);
    view.paintClipped(g);
    EXPECT_TRUE(canvas.is(0, 0, 0xFFFFFF));
    view.selectLink(0);
    view.paintClipped(g);
    const ColorRef blue = styleLink(true).backgroundColour;
    EXPECT_TRUE(canvas.is(0, 0, blue));
    EXPECT_TRUE(canvas.is(linkWidthOf(u"link") - 1, h - 1, blue));
    EXPECT_TRUE(canvas.is(linkWidthOf(u"link") + 1, 1, 0xFFFFFF));
}

TEST_F(RichTextLayout, SpanBackgroundsCoverTheViewWidthFromStartToEnd) {
    RichTextView view;
    show(view, "above<span b=\"00ff00\">in<br>side</span>below", 100);
    ASSERT_EQ(view.lines().count(), 4);
    view.paintClipped(g);
    EXPECT_TRUE(canvas.is(99, 1, 0xFFFFFF));
    EXPECT_TRUE(canvas.is(99, h + 1, 0x00FF00));
    EXPECT_TRUE(canvas.is(99, 3 * h - 1, 0x00FF00));
    EXPECT_TRUE(canvas.is(99, 3 * h + 1, 0xFFFFFF));
}

}  // namespace
