#pragma once
// The rectangle value of the toolkit: a position and a size in signed pixels, empty when either
// side is below one. Elements keep their bounds in it and the drawing context its clip.
#include <cstdint>

class Rect {
public:
    Rect() = default;
    Rect(int32_t x, int32_t y, int32_t width, int32_t height)
        : x(x), y(y), width(width), height(height) {}
    virtual ~Rect() = default;
    Rect(const Rect&) = default;
    Rect& operator=(const Rect&) = default;

    bool isEmpty() const { return width < 1 || height < 1; }
    void translate(int32_t dx, int32_t dy) {
        x += dx;
        y += dy;
    }
    // Becomes the overlap with other, or all zeros when there is none.
    void intersect(const Rect& other);

    bool operator==(const Rect& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }

    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
