#pragma once
// The contact chooser of the e-mail form: the e-mail addresses of the user's contacts, one link
// each ("name <address>"); choosing one hands its address to the form, Back chooses none. The
// e-mail form owns it and puts it on the screen stack over its form.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/String.h"
#include "platform/os/ContactBook.h"
#include "ui/toolkit/RichTextPanel.h"

class EmailFormScreen;

class ContactChooserScreen : public RichTextPanel {
public:
    static constexpr int32_t MenuBarBackOnly = 2032;

    explicit ContactChooserScreen(EmailFormScreen& form);

    // Lists the addresses and goes on the stack.
    void open(const std::vector<ContactBook::Address>& addresses);
    void choose(const String& address);

    void setupMenu() override;
    // The list takes the whole screen.
    void render(Graphics& g) override;
    // A tap chooses the address under it.
    void pointerDown(int32_t x, int32_t y) override { pointerDownToElement(x, y); }
    void handleCommand(int32_t command) override;

    int addressCount() const { return m_count; }
    static String hrefOf(const String& address);

private:
    EmailFormScreen& m_form;
    int m_count = 0;
};
