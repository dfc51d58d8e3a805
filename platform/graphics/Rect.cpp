/*
 * Overlaps two position-and-size rectangles by their edges and writes the result back as a
 * position and a size.
 */
#include "platform/graphics/Rect.h"

#include <algorithm>

void Rect::intersect(const Rect& other) {
    // 64-bit edges: x + width of two far-apart rectangles may not fit 32 bits.
    const int64_t left = std::max<int64_t>(x, other.x);
    const int64_t top = std::max<int64_t>(y, other.y);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, int64_t{other.x} + other.width);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, int64_t{other.y} + other.height);
    // Strict comparisons: rectangles that only share an edge, such as x 0 width 10 and x 10 width
    // 5, have no overlap.
    if (left < right && top < bottom) {
        x = static_cast<int32_t>(left);
        y = static_cast<int32_t>(top);
        width = static_cast<int32_t>(right - left);
        height = static_cast<int32_t>(bottom - top);
    } else {
        x = y = width = height = 0;
    }
}
