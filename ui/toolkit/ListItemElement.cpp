/*
 * Passes a row's focus, taps and keys on: focus goes to the list's selection, Enter, '5' and taps
 * to the subclass's activate, other keys to the list.
 */
#include "ui/toolkit/ListItemElement.h"

#include "ui/toolkit/ListElement.h"

ListItemElement::ListItemElement(ListElement* list) : m_list(list) {
    setOwner(this);
    setFocusable(true);
}

void ListItemElement::layout(Graphics&) {}

void ListItemElement::paint(Graphics&) {}

// The list calls this method again while selecting; it stops there because the index is already
// set. Losing the focus is not reported.
void ListItemElement::setFocused(bool focused) {
    StyledElement::setFocused(focused);
    if (focused && m_list) m_list->selectById(rowId());
}

void ListItemElement::onPointerDown(int32_t, int32_t) {
    setFocused(true);
    activate();  // may open a screen that replaces this list
}

void ListItemElement::onKeyDown(int32_t key, const KeyMap& keys) {
    if (key == KeyEnter || key == KeyFive) {
        activate();
    } else {
        DelegatingController::onKeyDown(key, keys);
    }
}

void ListItemElement::pointerDown(int32_t x, int32_t y) { onPointerDown(x, y); }

Controller* ListItemElement::getDelegate() { return m_list; }
