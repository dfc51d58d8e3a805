// Style classes by name and the brand style factories.
#include <gtest/gtest.h>

#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/StyleClasses.h"

using namespace BrandColour;

// Pins two lookups: style text registered under a class name, and ready Style values picked by
// name or by boolean flags. The registry test works through the map behind styleClassMap(), which
// outlives the test, so its count of 3 assumes that no other test in the same program has
// registered further names. The factory tests compare fields of returned values and can run in any
// order.
TEST(StyleClasses, RegisteringAgainReplacesAndAbsentNamesReadEmpty) {
    registerStyleClass(String(u"button"), String(u"background:#ffffff;border:solid"));
    registerStyleClass(String(u"button.focus"), String(u"background:#d0d0d0;border:solid"));
    registerStyleClass(String(u"enclosure_photo"), String(u"padding:2,2,2,2"));
    registerStyleClass(String(u"button"), String(u"padding:1"));
    // The second registration replaces the whole text; the background and border given first are
    // not merged in.
    EXPECT_TRUE(styleClassMap().get(String(u"button")).equals(u"padding:1"));
    // Four registrations leave three entries, because the second "button" reuses the first one's
    // place.
    EXPECT_EQ(styleClassMap().count(), 3);
    // Names that sort before, between and after the registered ones.
    for (const char16_t* absent : {u"a", u"buttom", u"button.f", u"checkbox", u"zz", u""}) {
        // "buttom" sorts just before "button", and "button.f" lies between "button" and
        // "button.focus", so a search that settled for a neighbour or a prefix would return text
        // here.
        EXPECT_TRUE(styleClassMap().get(String(absent)).isEmpty());
    }
}

TEST(BrandStyles, TabClassNamesAreComparedExactly) {
    const Style tab = styleForTabClass(String(u"tab"), false, false, true);
    EXPECT_EQ(tab.backgroundColour, Brand);
    EXPECT_EQ(styleForTabClass(String(u"subTab"), true, false, true).backgroundColour, White);
    EXPECT_EQ(styleForTabClass(String(u"configTab"), false, false, true).backgroundColour, LightGrey);
    // Differs from "tab" by case alone, which is enough to fall through to the default: solid
    // white without borders.
    const Style other = styleForTabClass(String(u"Tab"), false, false, true);
    EXPECT_EQ(other.backgroundKind, Style::BackgroundSolid);
    EXPECT_EQ(other.backgroundColour, White);
    EXPECT_EQ(other.borderSides, 0);
}

TEST(BrandStyles, TabsByCurrentFocusedAndEnabled) {
    const Style current = styleTab(true, true, true);
    // The bottom side is missing, so a current tab is open towards what lies below it.
    EXPECT_EQ(current.borderSides, Style::BorderLeft | Style::BorderTop | Style::BorderRight);
    EXPECT_EQ(current.font.colour(), Brand);
    EXPECT_EQ(current.font.styleBits(), FontSpec::StyleBold | FontSpec::StyleUnderline);
    // With just the focus flag changed, the underline goes and bold stays: bold marks the current
    // tab, underline the focus.
    EXPECT_EQ(styleTab(true, false, true).font.styleBits(), FontSpec::StyleBold);
    const Style locked = styleTab(false, false, false);
    EXPECT_EQ(locked.borderColour, LightGrey);
    EXPECT_EQ(locked.font.colour(), MidGrey);
    const Style lockedSub = styleSubTab(false, false, false);
    EXPECT_EQ(lockedSub.backgroundColour, Brand);
    EXPECT_EQ(lockedSub.borderColour, White);
    EXPECT_EQ(lockedSub.font.colour(), White);
    // Enabling is the sole difference from lockedSub, and it changes the font from White to
    // DimGrey.
    EXPECT_EQ(styleSubTab(false, false, true).font.colour(), DimGrey);
}

TEST(BrandStyles, LinksAndButtons) {
    const Style focusedLink = styleLink(true);
    EXPECT_EQ(focusedLink.backgroundKind, Style::BackgroundSolid);
    EXPECT_EQ(focusedLink.backgroundColour, LinkBlue);
    EXPECT_EQ(focusedLink.borderSides, Style::BorderAll);
    // The border has the same colour as the fill, so the focused link looks like one solid block
    // with white text.
    EXPECT_EQ(focusedLink.borderColour, LinkBlue);
    EXPECT_EQ(focusedLink.font.colour(), White);
    EXPECT_EQ(focusedLink.font.styleBits(), FontSpec::StyleBold);
    const Style link = styleLink(false);
    EXPECT_EQ(link.backgroundKind, Style::BackgroundNone);
    EXPECT_EQ(link.borderSides, 0);
    EXPECT_EQ(link.font.colour(), LinkBlue);

    const Style button = styleButton(false);
    // The style adds 9 pixels on each axis: 20 + 9 = 29 here and 12 + 9 = 21 for the height.
    EXPECT_EQ(button.outerWidth(20), 29);
    EXPECT_EQ(button.outerHeight(12), 21);
    EXPECT_EQ(button.corner, 3);
    EXPECT_EQ(button.font.colour(), Brand);
    EXPECT_EQ(styleButton(true).backgroundColour, Brand);
}

TEST(BrandStyles, RowsQuotesAndScrollBar) {
    EXPECT_EQ(styleListRow(true).backgroundKind, Style::BackgroundVGradient);
    EXPECT_EQ(styleListRow(false).backgroundKind, Style::BackgroundNone);
    EXPECT_EQ(styleListRow(false).borderSides, Style::BorderTop);
    EXPECT_EQ(styleListRow(false).font.colour(), RowInk);
    EXPECT_EQ(styleQuoteCellPlain(false).font.styleBits(), 0);
    EXPECT_EQ(styleQuoteChange(true, false).font.colour(), RiseGreen);
    EXPECT_EQ(styleQuoteChange(false, true).font.colour(), FallRed);
    EXPECT_EQ(styleScrollThumb().borderSides, 31);
    EXPECT_EQ(styleScrollTrack().backgroundKind, Style::BackgroundHGradient);
    EXPECT_EQ(styleTabBar().backgroundKind, Style::BackgroundVGradient);
}
