#pragma once
// The pop-up of the e-mail form that asks where an article or an invitation goes: to the user
// (the server knows the address), to a contact, or to a typed address.
#include <cstdint>

#include "ui/toolkit/PopupMenu.h"

class EmailFormScreen;

class SendToMenu final : public PopupMenu {
public:
    static constexpr int32_t TitleId = 2126;

    explicit SendToMenu(EmailFormScreen& screen);
    ~SendToMenu() override = default;

    // Each choice takes the pop-up down first, then opens the form or sends.
    void handleCommand(int32_t command) override;

private:
    EmailFormScreen& m_screen;
};
