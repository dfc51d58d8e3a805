#pragma once
// What the drawing context needs of a styled box to paint its frame: the background, the border
// and the margin group that insets both. The toolkit's Style hands its values over in this form.
#include <cstdint>

#include "platform/graphics/Color.h"

struct FrameStyle {
    enum BackgroundKind : int32_t {
        BackgroundNone = 0,
        BackgroundSolid = 1,
        BackgroundHalf = 2,
        BackgroundHGradient = 3,
        BackgroundVGradient = 4,
    };

    int32_t backgroundKind = BackgroundNone;
    ColorRef backgroundColour = 0;
    int32_t borderSides = 0;  // BorderSides bits of the drawing context
    ColorRef borderColour = 0;
    int32_t corner = 0;
    // The margin group: h on the left, h + r on the right, v on top, v + b at the bottom.
    int32_t marginH = 0;
    int32_t marginV = 0;
    int32_t marginR = 0;
    int32_t marginB = 0;
};
