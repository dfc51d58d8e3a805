/*
 * Turns a choice in the pop-up into calls on the form screen, with unknown commands left to the
 * base menu. Picking a contact needs the form built first, and CommandForm and CommandEmail act
 * alike.
 */
#include "ui/screens/SendToMenu.h"

#include "ui/screens/EmailFormScreen.h"

SendToMenu::SendToMenu(EmailFormScreen& screen) : PopupMenu(&screen, TitleId, MenuBarBack), m_screen(screen) {}

void SendToMenu::handleCommand(int32_t command) {
    switch (command) {
    case EmailFormScreen::CommandMyself:
        dismiss();
        m_screen.sendToMyself();
        break;
    case EmailFormScreen::CommandContact:
        dismiss();
        m_screen.buildForm();
        m_screen.pickContact();
        break;
    case EmailFormScreen::CommandForm:
    case EmailFormScreen::CommandEmail:
        dismiss();
        m_screen.buildForm();
        break;
    default:
        PopupMenu::handleCommand(command);
        break;
    }
}
