/*
 * Builds a new Style by value on each call from the fixed colours and the flags passed in, so a
 * change of focus or state shows when the widget asks again. The fonts all come from
 * makeMediumFont, through fontIn or makeBoldFont. Quote cells start from the list-row look, and
 * styleForTabClass picks a tab look by class name.
 */
#include "ui/toolkit/BrandStyles.h"

#include "platform/graphics/Graphics.h"

using namespace BrandColour;

namespace {

FontSpec fontIn(bool bold, bool underline, ColorRef colour) {
    FontSpec font;
    // The colour has to be set after this call, which assigns a whole new FontSpec and would
    // discard an earlier one.
    makeMediumFont(font, bold, false, underline);
    font.setColour(colour);
    return font;
}

// The thumb's border: all four sides with the bevel shading.
constexpr int32_t ThumbBorder = Style::BorderAll | Graphics::SideBevel;

}  // namespace

void makeMediumFont(FontSpec& out, bool bold, bool italic, bool underline) {
    out = FontSpec(1, bold, italic, underline);
}

FontSpec makeBoldFont(ColorRef colour) { return fontIn(true, false, colour); }

Style styleTabBar() {
    return Style(Style::BackgroundVGradient, Brand, Style::BorderAll, Brand,
                 fontIn(false, false, Black), 0);
}

Style styleTab(bool current, bool focused, bool enabled) {
    // Current is tested first, so a current tab looks the same whether enabled or not. Its bottom
    // edge has no border, and focus underlines the label. For the other tabs focus makes no
    // difference.
    if (current) {
        return Style(Style::BackgroundSolid, LightGrey, Style::BorderLeft | Style::BorderTop |
                     Style::BorderRight, LightGrey, fontIn(true, focused, Brand), 0);
    }
    return Style(Style::BackgroundSolid, Brand, Style::BorderAll, enabled ? Brand : LightGrey,
                 fontIn(true, false, enabled ? White : MidGrey), 0);
}

Style styleSubTab(bool current, bool focused, bool enabled) {
    if (current) {
        return Style(Style::BackgroundSolid, White, Style::BorderLeft | Style::BorderTop |
                     Style::BorderRight, White, fontIn(true, focused, Brand), 0);
    }
    // Here the brand fill marks a disabled sub-tab, with white text and border, while an enabled
    // one is light grey. In styleTab both states keep the brand fill and differ in border and
    // text.
    return Style(Style::BackgroundSolid, enabled ? LightGrey : Brand, Style::BorderAll,
                 enabled ? LightGrey : White, fontIn(true, false, enabled ? DimGrey : White), 0);
}

Style styleListRow(bool focused) {
    // Just the top edge has a border, so stacked rows get a single line between them.
    return Style(focused ? Style::BackgroundVGradient : Style::BackgroundNone,
                 focused ? NearBlack : White, Style::BorderTop, NearBlack, makeBoldFont(RowInk), 0);
}

Style styleLink(bool focused) {
    if (focused) {
        return Style(Style::BackgroundSolid, LinkBlue, Style::BorderAll, LinkBlue,
                     makeBoldFont(White), 0);
    }
    return Style(Style::BackgroundNone, White, 0, White, makeBoldFont(LinkBlue), 0);
}

Style styleButton(bool focused) {
    // Border, padding, margin and spacing are the same in both states, so focus changes the fill
    // and the colours but not the size of the button.
    Style style(focused ? Style::BackgroundSolid : Style::BackgroundNone, focused ? Brand : White,
                Style::BorderAll, White, makeBoldFont(focused ? White : Brand), 3);
    style.padding = {1, 1, 1, 1};
    style.margin = {1, 1, 1, 1};
    style.spacing = {1, 1, 1, 1};
    return style;
}

Style styleWhitePage() {
    return Style(Style::BackgroundSolid, White, 0, Black, makeBoldFont(Black), 0);
}

Style styleBlackPage() {
    return Style(Style::BackgroundSolid, Black, 0, Black, makeBoldFont(Black), 0);
}

Style styleQuoteCell(bool focused) { return styleListRow(focused); }

Style styleQuoteCellPlain(bool focused) {
    Style style = styleListRow(focused);
    // Replacing the font alone keeps fill and border equal to the bold cell's, so both kinds look
    // alike side by side in a focused row.
    style.font = fontIn(false, false, RowInk);
    return style;
}

Style styleQuoteChange(bool rising, bool focused) {
    // The text colour alone tells the direction, and a change of zero counts as rising and is
    // green. There is no border, unlike the other quote cells.
    return Style(focused ? Style::BackgroundVGradient : Style::BackgroundNone,
                 focused ? NearBlack : 0, 0, 0, makeBoldFont(rising ? RiseGreen : FallRed), 0);
}

Style styleScrollTrack() {
    return Style(Style::BackgroundHGradient, TrackGrey, Style::BorderLeft, Black,
                 fontIn(false, false, Black), 0);
}

Style styleScrollThumb() {
    return Style(Style::BackgroundSolid, White, ThumbBorder, Black, fontIn(false, false, Black), 0);
}

Style styleForTabClass(const String& className, bool current, bool focused, bool enabled) {
    // The comparison is exact: "Tab" matches nothing here and gets the white page, for which the
    // three flags have no effect.
    if (className.equals(u"tab")) return styleTab(current, focused, enabled);
    if (className.equals(u"subTab") || className.equals(u"configTab")) {
        return styleSubTab(current, focused, enabled);
    }
    return styleWhitePage();
}
