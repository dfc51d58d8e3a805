/*
 * Passes controller calls one link up the chain, to whatever getDelegate returns at that moment;
 * the delegate then handles the call or passes it on in turn. Nothing is cached here, so a
 * subclass may return a different delegate from one call to the next. Without a delegate the calls
 * end quietly, with null, false or 0 where an answer is due. Only schedule still has work to do
 * then, because it has already taken over a callback.
 */
#include "ui/toolkit/DelegatingController.h"

#include "platform/core/Callback.h"

// Tests this controller first and then recurses along the delegates. In a chain A, B, root, A
// answers true for all three, while B answers false for A. The chain must not form a loop, or the
// search for a controller outside it would not end.
bool DelegatingController::isOrContains(Controller* c) {
    if (c == this) return true;
    Controller* d = getDelegate();
    return d && d->isOrContains(c);
}

Application* DelegatingController::getApp() {
    Controller* d = getDelegate();
    return d ? d->getApp() : nullptr;
}

// The caller must not touch the callback after this call: without a delegate it is already deleted
// on return.
void DelegatingController::schedule(int32_t ms, Callback* callback) {
    if (Controller* d = getDelegate()) {
        d->schedule(ms, callback);
    } else {
        delete callback;  // the receiver owns a scheduled callback, even one it cannot run
    }
}

void DelegatingController::repaint() {
    if (Controller* d = getDelegate()) d->repaint();
}

void DelegatingController::scheduleUpdate() {
    if (Controller* d = getDelegate()) d->scheduleUpdate();
}

void DelegatingController::onKeyDown(int32_t key, const KeyMap& keys) {
    if (Controller* d = getDelegate()) d->onKeyDown(key, keys);
}

void DelegatingController::onKeyUp(int32_t key, const KeyMap& keys) {
    if (Controller* d = getDelegate()) d->onKeyUp(key, keys);
}

void DelegatingController::render(Graphics& g) {
    if (Controller* d = getDelegate()) d->render(g);
}

void DelegatingController::onResize(int32_t width, int32_t height) {
    if (Controller* d = getDelegate()) d->onResize(width, height);
}

void DelegatingController::setupMenu() {
    if (Controller* d = getDelegate()) d->setupMenu();
}

void DelegatingController::updateMenu() {
    if (Controller* d = getDelegate()) d->updateMenu();
}

// Without a delegate no bar changes, and 0 stands in for the id of the previous bar.
int32_t DelegatingController::setMenuBar(int32_t barId) {
    Controller* d = getDelegate();
    return d ? d->setMenuBar(barId) : 0;
}

void DelegatingController::setMenuItem(int32_t where, int32_t command, const String* text,
                                       bool enabled, bool hidden) {
    if (Controller* d = getDelegate()) d->setMenuItem(where, command, text, enabled, hidden);
}

void DelegatingController::handleCommand(int32_t command) {
    if (Controller* d = getDelegate()) d->handleCommand(command);
}

void DelegatingController::capturePointer(Controller* target, int32_t x, int32_t y) {
    if (Controller* d = getDelegate()) d->capturePointer(target, x, y);
}

void DelegatingController::pointerDown(int32_t x, int32_t y) {
    if (Controller* d = getDelegate()) d->pointerDown(x, y);
}

void DelegatingController::pointerUp(int32_t x, int32_t y) {
    if (Controller* d = getDelegate()) d->pointerUp(x, y);
}

void DelegatingController::pointerDoubleClick(int32_t x, int32_t y) {
    if (Controller* d = getDelegate()) d->pointerDoubleClick(x, y);
}

void DelegatingController::pointerMove(int32_t x, int32_t y) {
    if (Controller* d = getDelegate()) d->pointerMove(x, y);
}

void DelegatingController::showInfo(const String& text) {
    if (Controller* d = getDelegate()) d->showInfo(text);
}

void DelegatingController::showError(const String& text) {
    if (Controller* d = getDelegate()) d->showError(text);
}

void DelegatingController::showWarning(const String& text) {
    if (Controller* d = getDelegate()) d->showWarning(text);
}

// The 0 given without a delegate differs from AnswerYes (6), so a caller that compares with
// AnswerYes does not take a question nobody saw for a Yes.
int32_t DelegatingController::askYesNo(const String& text) {
    Controller* d = getDelegate();
    return d ? d->askYesNo(text) : 0;
}

int32_t DelegatingController::askYesNoCancel(const String& text) {
    Controller* d = getDelegate();
    return d ? d->askYesNoCancel(text) : 0;
}
