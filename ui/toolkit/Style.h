#pragma once
// The look of one box: background, border, font with its text colour and the three inset groups.
// A plain value copied freely; elements keep one, the markup language builds them from
// declarations and the brand styles are made by factory functions.
#include <cstdint>

#include "platform/graphics/Color.h"
#include "platform/graphics/FontSpec.h"
#include "platform/graphics/FrameStyle.h"
#include "platform/graphics/Rect.h"
#include "ui/toolkit/InsetGroup.h"

class Style {
public:
    enum BackgroundKind : int32_t {
        BackgroundNone = 0,
        BackgroundSolid = 1,
        BackgroundHalf = 2,  // opacity 128
        BackgroundHGradient = 3,
        BackgroundVGradient = 4,
    };

    // BorderSides bits; further bits (the bevel, 16) go to the drawing context unchanged.
    static constexpr int32_t BorderLeft = 1;
    static constexpr int32_t BorderTop = 2;
    static constexpr int32_t BorderRight = 4;
    static constexpr int32_t BorderBottom = 8;
    static constexpr int32_t BorderAll = 15;

    struct Background {
        int32_t kind = BackgroundNone;
        ColorRef colour = 0;
    };
    struct Border {
        int32_t sides = 0;
        ColorRef colour = 0;
        int32_t corner = 0;
    };

    // No background, no border, medium plain black font, all insets zero.
    Style();
    Style(int32_t backgroundKind, ColorRef backgroundColour, int32_t borderSides,
          ColorRef borderColour, const FontSpec& font, int32_t corner);
    Style(const Background& background, const Border& border, const FontSpec& font);
    virtual ~Style() = default;
    Style(const Style&) = default;
    Style& operator=(const Style&) = default;

    void assign(const Style& other) { *this = other; }

    // Size of a box around content of the given size: the three inset groups are counted, the
    // border lines are not.
    int32_t outerWidth(int32_t contentWidth) const;
    int32_t outerHeight(int32_t contentHeight) const;
    // Where the content of a box goes: inside padding, margin and any bordered side. Spacing is
    // only room at the right and bottom and does not move the content.
    Rect contentRect(const Rect& box) const;
    // Background and border in the form the drawing context paints (inside the margin).
    FrameStyle frameStyle() const;

    bool hasSide(int32_t side) const { return (borderSides & side) != 0; }

    int32_t backgroundKind = BackgroundNone;
    ColorRef backgroundColour = 0;
    int32_t borderSides = 0;
    ColorRef borderColour = 0;
    int32_t corner = 0;
    FontSpec font;
    InsetGroup padding;
    InsetGroup margin;
    InsetGroup spacing;
};
