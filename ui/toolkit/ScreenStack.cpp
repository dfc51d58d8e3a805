/*
 * Forwards each stack call to a replaceable function pointer held in one function-local static,
 * checking it for null on every call, so calls made before setHooks are harmless.
 */
#include "ui/toolkit/ScreenStack.h"

namespace {

ScreenStack::Hooks& installed() {
    static ScreenStack::Hooks hooks{nullptr, nullptr, nullptr};
    return hooks;
}

}  // namespace

ScreenStack::Hooks ScreenStack::hooks() { return installed(); }

void ScreenStack::setHooks(const Hooks& hooks) { installed() = hooks; }

void ScreenStack::push(Controller* screen) {
    if (installed().push) installed().push(screen);
}

void ScreenStack::pop() {
    if (installed().pop) installed().pop();
}

Controller* ScreenStack::current() { return installed().current ? installed().current() : nullptr; }
