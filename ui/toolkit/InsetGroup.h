#pragma once
// One of a style's three inset groups (padding, margin, spacing): h on the left and h + r on the
// right, v on the top and v + b at the bottom, so a group can be lopsided towards the bottom right.
#include <cstdint>

struct InsetGroup {
    int32_t h = 0;
    int32_t v = 0;
    int32_t r = 0;
    int32_t b = 0;

    int32_t left() const { return h; }
    int32_t right() const { return h + r; }
    int32_t top() const { return v; }
    int32_t bottom() const { return v + b; }
    // Room the group takes across and down.
    int32_t horizontal() const { return 2 * h + r; }
    int32_t vertical() const { return 2 * v + b; }

    bool operator==(const InsetGroup& other) const {
        return h == other.h && v == other.v && r == other.r && b == other.b;
    }
};
