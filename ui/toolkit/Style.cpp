/*
 * Holds the box arithmetic of a style and its conversion to a frame. outerWidth and outerHeight go
 * from content to box, while contentRect goes from box to content, but they count different parts
 * and are not exact inverses.
 */
#include "ui/toolkit/Style.h"

Style::Style() = default;

Style::Style(int32_t backgroundKind, ColorRef backgroundColour, int32_t borderSides,
             ColorRef borderColour, const FontSpec& font, int32_t corner)
    : backgroundKind(backgroundKind),
      backgroundColour(backgroundColour),
      borderSides(borderSides),
      borderColour(borderColour),
      corner(corner),
      font(font) {}

Style::Style(const Background& background, const Border& border, const FontSpec& font)
    : Style(background.kind, background.colour, border.sides, border.colour, font, border.corner) {}

int32_t Style::outerWidth(int32_t contentWidth) const {
    return contentWidth + padding.horizontal() + margin.horizontal() + spacing.horizontal();
}

int32_t Style::outerHeight(int32_t contentHeight) const {
    return contentHeight + padding.vertical() + margin.vertical() + spacing.vertical();
}

// A left padding of 2, a left margin of 1 and a left border move the content 4 pixels right. A box
// smaller than its insets gives a negative width or height, as nothing is clamped here.
Rect Style::contentRect(const Rect& box) const {
    const int32_t left = padding.left() + margin.left() + (hasSide(BorderLeft) ? 1 : 0);
    const int32_t top = padding.top() + margin.top() + (hasSide(BorderTop) ? 1 : 0);
    const int32_t right = padding.right() + margin.right() + (hasSide(BorderRight) ? 1 : 0);
    const int32_t bottom = padding.bottom() + margin.bottom() + (hasSide(BorderBottom) ? 1 : 0);
    return Rect(box.x + left, box.y + top, box.width - left - right, box.height - top - bottom);
}

FrameStyle Style::frameStyle() const {
    FrameStyle frame;
    frame.backgroundKind = backgroundKind;
    frame.backgroundColour = backgroundColour;
    frame.borderSides = borderSides;
    frame.borderColour = borderColour;
    frame.corner = corner;
    // Only the margin is handed over; padding and spacing play no part in the frame.
    frame.marginH = margin.h;
    frame.marginV = margin.v;
    frame.marginR = margin.r;
    frame.marginB = margin.b;
    return frame;
}
