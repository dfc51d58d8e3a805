#pragma once
// The fixed looks of the brand: tab bar and tabs, list rows, links, buttons, pages, quote cells
// and the scroll bar, in the newspaper's colour. Widgets call these each time they lay out or
// paint, with flags for focused and current.
#include <cstdint>

#include "platform/core/String.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/FontSpec.h"
#include "ui/toolkit/Style.h"

namespace BrandColour {
inline constexpr ColorRef Brand = 0x00913829;      // #293891
inline constexpr ColorRef LightGrey = 0x00DDDDDD;
inline constexpr ColorRef MidGrey = 0x00999999;
inline constexpr ColorRef DimGrey = 0x00696969;
inline constexpr ColorRef RowInk = 0x009E5C2C;     // #2C5C9E
inline constexpr ColorRef NearBlack = 0x00191919;
inline constexpr ColorRef LinkBlue = 0x00FF0000;   // #0000FF
inline constexpr ColorRef RiseGreen = 0x0034993D;  // #3D9934
inline constexpr ColorRef FallRed = 0x000000CC;    // #CC0000
inline constexpr ColorRef TrackGrey = 0x00DCDCDC;
inline constexpr ColorRef White = 0x00FFFFFF;
inline constexpr ColorRef Black = 0x00000000;
}  // namespace BrandColour

// A medium (size class 1) font with the given style bits, colour black.
void makeMediumFont(FontSpec& out, bool bold, bool italic, bool underline);
// Medium bold in the colour: the font of most brand styles.
FontSpec makeBoldFont(ColorRef colour);

Style styleTabBar();
Style styleTab(bool current, bool focused, bool enabled);
Style styleSubTab(bool current, bool focused, bool enabled);
Style styleListRow(bool focused);
Style styleLink(bool focused);
Style styleButton(bool focused);
Style styleWhitePage();
Style styleBlackPage();
Style styleQuoteCell(bool focused);
Style styleQuoteCellPlain(bool focused);
// rising: the change is not negative.
Style styleQuoteChange(bool rising, bool focused);
Style styleScrollTrack();
Style styleScrollThumb();
// "tab" gives styleTab, "subTab" and "configTab" styleSubTab, anything else (compared exactly)
// styleWhitePage.
Style styleForTabClass(const String& className, bool current, bool focused, bool enabled);
