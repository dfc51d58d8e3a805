/*
 * Ends a pointer capture together with its controller, and lends screens shared handlers for Back
 * bars and presses.
 */
#include "ui/toolkit/Controller.h"

#include "ui/toolkit/Element.h"
#include "ui/toolkit/PointerCapture.h"

Controller::~Controller() { PointerCapture::withdraw(this); }

void Controller::showMenuBarBack() { setMenuBar(MenuBarBack); }

void Controller::pointerDownToElement(int32_t x, int32_t y) {
    if (m_element) m_element->onPointerDown(x, y);
}
