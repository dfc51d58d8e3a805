/*
 * Turns its close command into a dismissal and leaves other commands to the base menu.
 */
#include "ui/screens/TwitterMenu.h"

TwitterMenu::TwitterMenu(Controller* owner) : PopupMenu(owner, 0, MenuBarBack) {}

void TwitterMenu::handleCommand(int32_t command) {
    if (command == CommandClose) {
        dismiss();
    } else {
        PopupMenu::handleCommand(command);
    }
}
