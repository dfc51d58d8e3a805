/*
 * Sends each kind of input its own way: presses and scrolling go to the current child, while a
 * command goes to its bound callback or, without one, to the delegate. The map holds the callbacks
 * as untyped pointers that the panel owns, so they are cast back before deletion. The child and
 * the delegate are borrowed.
 */
#include "ui/toolkit/CardPanel.h"

#include "platform/core/Callback.h"
#include "platform/graphics/Graphics.h"
#include "ui/toolkit/Element.h"

CardPanel::~CardPanel() {
    for (int i = 0; i < m_commands.count(); ++i) {
        delete static_cast<Callback*>(m_commands.valueAt(i));
    }
}

void CardPanel::bindCommand(int32_t command, Callback* callback) {
    if (m_commands.containsKey(command)) {
        Callback* previous = static_cast<Callback*>(m_commands.get(command));
        // Binding the same callback again must stop here, or the map would keep a pointer to a
        // deleted object.
        if (previous == callback) return;
        delete previous;
    }
    m_commands.put(command, callback);
}

Controller* CardPanel::activeController() {
    // The question passes down through nested panels to the innermost child; a panel without a
    // child answers with itself.
    return m_current ? m_current->activeController() : this;
}

void CardPanel::render(Graphics& g) {
    if (!m_current) return;
    Element* element = m_current->getElement();
    if (!element) return;
    element->setBounds(Rect(0, 0, g.width(), g.height()));
    element->layout(g);
    // Layout may have set the height to that of the content, so the full height is restored before
    // painting.
    element->bounds().height = g.height();
    element->paintClipped(g);
}

void CardPanel::handleCommand(int32_t command) {
    if (m_commands.containsKey(command)) {
        if (auto* callback = static_cast<Callback*>(m_commands.get(command))) callback->invoke();
        // A bound id ends here even if its callback is null, so binding null silences a command.
        return;
    }
    DelegatingController::handleCommand(command);
}

void CardPanel::pointerDown(int32_t x, int32_t y) {
    if (!m_current) return;
    if (Element* element = m_current->getElement()) element->onPointerDown(x, y);
}

bool CardPanel::scrollUp() { return m_current ? m_current->scrollUp() : false; }

bool CardPanel::scrollDown() { return m_current ? m_current->scrollDown() : false; }
