#pragma once
// How toolkit screens that put themselves up (pop-up menus, form hosts) reach the root
// controller's screen stack, which lives above the toolkit. The root controller sets the hooks at
// start-up; until then pushing and popping do nothing and there is no current screen.
class Controller;

class ScreenStack {
public:
    struct Hooks {
        // The screen becomes current; the one before goes onto the stack.
        void (*push)(Controller* screen);
        // The screen below the current one becomes current again.
        void (*pop)();
        // The current screen, or null.
        Controller* (*current)();
    };

    static Hooks hooks();
    // Null members are allowed and do nothing (current then answers null).
    static void setHooks(const Hooks& hooks);

    static void push(Controller* screen);
    static void pop();
    static Controller* current();
};
