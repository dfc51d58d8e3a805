#pragma once
// The pointer capture a root controller keeps: a press clears it; a controller that wants the
// following events captures with a point in its own coordinates, and the later moves, double
// clicks and the release go to it moved by the same offset. The release ends the capture;
// without a capture those events go nowhere. A controller that goes away withdraws every capture
// that names it, so a scroller deleted while the button is down gets nothing more. UI thread only.
#include <cstdint>

class Controller;

class PointerCapture {
public:
    // Every press clears the capture; its screen point is kept to work out a capture's offset.
    PointerCapture();
    ~PointerCapture();
    PointerCapture(const PointerCapture&) = delete;
    PointerCapture& operator=(const PointerCapture&) = delete;

    // Clears every live capture whose target is the controller.
    static void withdraw(const Controller* target);

    void pressed(int32_t screenX, int32_t screenY);
    // (x, y) is the press point in the target's coordinates.
    void capture(Controller* target, int32_t x, int32_t y);
    void clear() { m_target = nullptr; }
    Controller* target() const { return m_target; }

    // Each delivers to the target when there is one and answers whether it did.
    bool move(int32_t screenX, int32_t screenY);
    bool doubleClick(int32_t screenX, int32_t screenY);
    bool release(int32_t screenX, int32_t screenY);

private:
    Controller* m_target = nullptr;
    int32_t m_pressX = 0;
    int32_t m_pressY = 0;
    int32_t m_dx = 0;
    int32_t m_dy = 0;
};
