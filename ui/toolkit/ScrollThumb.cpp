/*
 * Paints the grip as three pairs of a dark and a light line, centred in the content bounds.
 */
#include "ui/toolkit/ScrollThumb.h"

#include "platform/graphics/Graphics.h"

void ScrollThumb::layout(Graphics&) {}

void ScrollThumb::paint(Graphics& g) {
    const Rect content = getContentBounds();
    const int32_t gx = content.x + 2;
    const int32_t gw = content.width - 4;
    int32_t gy = content.y + (content.height - 6) / 2;
    const Hsv hsv = rgbToHsv(m_style.backgroundColour);
    const ColorRef dark = hsvToRgb(hsv.hue, hsv.saturation, hsv.value / 2);
    // Halfway from the value to 255: a value of 100 gives 177 here and 50 for the dark line.
    const ColorRef light = hsvToRgb(hsv.hue, hsv.saturation, hsv.value + (255 - hsv.value) / 2);
    for (int i = 0; i < 3; ++i) {
        g.drawLine(gx, gy, gx + gw - 1, gy, dark);
        g.drawLine(gx + 1, gy + 1, gx + gw, gy + 1, light);
        gy += 2;
    }
}
