#include "ui/toolkit/PointerCapture.h"

#include "ui/toolkit/Controller.h"

void PointerCapture::pressed(int32_t screenX, int32_t screenY) {
    m_target = nullptr;
    m_pressX = screenX;
    m_pressY = screenY;
}

void PointerCapture::capture(Controller* target, int32_t x, int32_t y) {
    m_target = target;
    m_dx = m_pressX - x;
    m_dy = m_pressY - y;
}

bool PointerCapture::move(int32_t screenX, int32_t screenY) {
    if (!m_target) return false;
    m_target->pointerMove(screenX - m_dx, screenY - m_dy);
    return true;
}

bool PointerCapture::doubleClick(int32_t screenX, int32_t screenY) {
    if (!m_target) return false;
    m_target->pointerDoubleClick(screenX - m_dx, screenY - m_dy);
    return true;
}

bool PointerCapture::release(int32_t screenX, int32_t screenY) {
    Controller* target = m_target;
    if (!target) return false;
    // Ended first: the target may capture again or delete itself while handling the release.
    m_target = nullptr;
    target->pointerUp(screenX - m_dx, screenY - m_dy);
    return true;
}
