/*
 * Checks the markup text a builder writes and how it counts the tags still open. The builder
 * appends to a StringBuffer owned by the test, which is cleared between steps so that an
 * expectation sees just the latest output. The opening calls return the depth from before they
 * opened; closeTo with that number closes the tag and whatever was opened inside it.
 */
#include "ui/toolkit/MarkupBuilder.h"

#include "platform/core/Utf8.h"

#include <gtest/gtest.h>

namespace {

std::string text(const StringBuffer& buffer) { return toUtf8(buffer.toString()); }

TEST(MarkupBuilder, WritesEachConstructAsTheParserReadsIt) {
    StringBuffer out;
    MarkupBuilder b(out);
    b.append(String(u"a<b>"));
    b.br();
    b.halfBreak();
    b.hr();
    b.image(String(u"m.png"));
    b.imageWithAttributes(String(u"x.png"), String(u"o=\"2\""));
    EXPECT_EQ(text(out), "a<b><br/><b2/><hr/><img src=\"m.png\"/><img src=\"x.png\" o=\"2\" />");
    EXPECT_EQ(b.depth(), 0);
    EXPECT_EQ(toUtf8(makeImageTag(String(u"m.png"))), "<img src=\"m.png\"/>");
}

TEST(MarkupBuilder, ButtonsTakeTheirLabelFromTheStringTableOnlyForPositiveIds) {
    StringBuffer out;
    MarkupBuilder b(out);
    b.button(String(u"b:back"), 0);
    // An id of 0 leaves the label empty, yet both tags are still written.
    EXPECT_EQ(text(out), "<button href=\"b:back\"></button>");
    out.clear();
    b.button(String(u"b:open"), 2003);
    EXPECT_EQ(text(out), "<button href=\"b:open\">Open</button>");
    out.clear();
    b.imageButton(String(u"b:go"), 2002, String(u"i.png"));
    EXPECT_EQ(text(out), "<button href=\"b:go\" img=\"i.png\">Back</button>");
}

TEST(MarkupBuilder, CloseToClosesInnermostFirstAndOnlyBeyondTheDepth) {
    StringBuffer out;
    MarkupBuilder b(out);
    int32_t outer = b.openCentre();
    EXPECT_EQ(outer, 0);
    EXPECT_EQ(b.openBold(), 1);
    EXPECT_EQ(b.openLink(String(u"http://x"), String(u"name=\"n\"")), 2);
    EXPECT_EQ(b.pushTag(String(u"color")), 3);
    // Depth is 4 here, so 4 and 7 write nothing. 1 then closes color, a and b but leaves the
    // outermost c, and a negative depth counts as 0.
    b.closeTo(4);
    b.closeTo(7);
    EXPECT_EQ(b.depth(), 4);
    b.closeTo(1);
    EXPECT_EQ(b.depth(), 1);
    b.closeTo(-5);
    EXPECT_EQ(b.depth(), 0);
    EXPECT_EQ(text(out), "<c><b><a href=\"http://x\" name=\"n\" ></color></a></b></c>");
    out.clear();
    b.openLeft();
    b.openLarge();
    b.closeTo(0);
    EXPECT_EQ(text(out), "<x><l></l></x>");
}

TEST(MarkupBuilder, CheckboxLeavesTheDepthAsItWas) {
    StringBuffer out;
    MarkupBuilder b(out);
    b.openCentre();
    b.checkbox(String(u"b:t"), String(u"Tick"), true);
    EXPECT_EQ(b.depth(), 1);
    // The last argument becomes the 1 or 0 after the picture name. The c opened first stays open,
    // so its end tag is absent below.
    b.checkbox(String(u"b:u"), String(u"Untick"), false);
    EXPECT_EQ(toUtf8(b.toString()),
              "<c><a href=\"b:t\" class=\"checkbox\" ><img src=\"c12.png 1\"/>Tick</a>"
              "<a href=\"b:u\" class=\"checkbox\" ><img src=\"c12.png 0\"/>Untick</a>");
}

}  // namespace
