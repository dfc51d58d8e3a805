/*
 * Closes the pop-up on its own close command and leaves the other commands to PopupMenu.
 */
#include "ui/screens/DeliciousTagMenu.h"

DeliciousTagMenu::DeliciousTagMenu(Controller* owner) : PopupMenu(owner, 0, MenuBarBack) {}

void DeliciousTagMenu::handleCommand(int32_t command) {
    if (command == CommandClose) {
        dismiss();
    } else {
        PopupMenu::handleCommand(command);
    }
}
