// The box model of Style: outer sizes from the three inset groups, the content rectangle with
// borders, and the frame handed to the drawing context.
#include <gtest/gtest.h>

#include "ui/toolkit/Style.h"

TEST(StyleBoxModel, InsetGroupsAddToTheOuterSize) {
    Style style;
    style.padding = {2, 2, 0, 0};
    EXPECT_EQ(style.outerWidth(10), 14);
    EXPECT_EQ(style.outerHeight(10), 14);
    style.margin = {1, 1, 1, 1};
    EXPECT_EQ(style.outerWidth(10), 17);
    EXPECT_EQ(style.outerHeight(10), 17);
    EXPECT_EQ(style.contentRect(Rect(0, 0, 17, 17)), Rect(3, 3, 10, 10));
    style.spacing = {0, 1, 2, 0};
    EXPECT_EQ(style.outerWidth(10), 19);
    EXPECT_EQ(style.outerHeight(10), 19);
    // Spacing never moves the content.
    EXPECT_EQ(style.contentRect(Rect(0, 0, 19, 19)).x, 3);
}

TEST(StyleBoxModel, BorderedSidesTakeOnePixelOfTheContentRectangle) {
    Style style(0, 0, Style::BorderLeft | Style::BorderTop | Style::BorderRight, 0, FontSpec(), 0);
    style.padding = {1, 2, 3, 4};
    EXPECT_EQ(style.contentRect(Rect(10, 20, 30, 40)), Rect(12, 23, 30 - 2 - 4 - 1, 40 - 3 - 6));
    // The border is not part of the measured outer size.
    EXPECT_EQ(style.outerWidth(5), 10);
}

TEST(StyleBoxModel, ConstructorsCopiesAndFrame) {
    const Style defaults;
    EXPECT_EQ(defaults.backgroundKind, Style::BackgroundNone);
    EXPECT_EQ(defaults.font.colour(), 0u);
    EXPECT_EQ(defaults.font.styleBits(), 0);

    Style a({Style::BackgroundSolid, 0x123456}, {Style::BorderAll, 0x654321, 3},
            FontSpec(1, true, false, false));
    a.margin = {1, 2, 3, 4};
    Style b;
    b.assign(a);
    EXPECT_EQ(b.backgroundColour, 0x123456u);
    EXPECT_EQ(b.corner, 3);
    EXPECT_EQ(b.font.styleBits(), FontSpec::StyleBold);
    EXPECT_EQ(b.margin, (InsetGroup{1, 2, 3, 4}));

    const FrameStyle frame = b.frameStyle();
    EXPECT_EQ(frame.backgroundKind, FrameStyle::BackgroundSolid);
    EXPECT_EQ(frame.borderSides, Style::BorderAll);
    EXPECT_EQ(frame.borderColour, 0x654321u);
    EXPECT_EQ(frame.marginH, 1);
    EXPECT_EQ(frame.marginV, 2);
    EXPECT_EQ(frame.marginR, 3);
    EXPECT_EQ(frame.marginB, 4);
}
