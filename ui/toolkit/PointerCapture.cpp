#include "ui/toolkit/PointerCapture.h"

#include <algorithm>
#include <vector>

#include "ui/toolkit/Controller.h"

namespace {

// Every capture alive; a root controller keeps one, tests a few. Never destroyed: controllers
// of static lifetime may still withdraw at exit.
std::vector<PointerCapture*>& liveCaptures() {
    static auto* captures = new std::vector<PointerCapture*>();
    return *captures;
}

}  // namespace

PointerCapture::PointerCapture() { liveCaptures().push_back(this); }

PointerCapture::~PointerCapture() {
    auto& captures = liveCaptures();
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

void PointerCapture::withdraw(const Controller* target) {
    for (PointerCapture* capture : liveCaptures()) {
        if (capture->m_target == target) capture->m_target = nullptr;
    }
}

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
