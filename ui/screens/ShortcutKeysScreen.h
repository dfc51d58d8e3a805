#pragma once
// The help page that lists the shortcut keys: text only, set once. The main screen makes it and
// pushes it for Help; the close callback pops it.
#include <memory>

#include "ui/toolkit/RichTextPanel.h"

class ShortcutKeysScreen : public RichTextPanel {
public:
    // Takes the close callback; owner is the delegate.
    ShortcutKeysScreen(Controller* owner, Callback* close);
    ~ShortcutKeysScreen() override;

    void render(Graphics& g) override;
    void setupMenu() override { showMenuBarBack(); }
    void handleCommand(int32_t command) override;
    void pointerDown(int32_t x, int32_t y) override { pointerDownToElement(x, y); }

private:
    std::unique_ptr<Callback> m_close;
};
