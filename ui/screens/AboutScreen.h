#pragma once
// The About page: title, version and build, the phone, the connection state, the last network
// error and the credits, rebuilt each time it is shown. The root controller makes it once,
// is its delegate and pushes it for About; the close callback pops it.
#include <memory>

#include "ui/toolkit/RichTextPanel.h"

class AboutScreen : public RichTextPanel {
public:
    // Takes the close callback.
    AboutScreen(Controller* delegate, Callback* close);
    ~AboutScreen() override;

    // The page's markup as it would be shown now.
    static String buildMarkup();

    void onShown() override;
    void render(Graphics& g) override;
    void setupMenu() override { showMenuBarBack(); }
    // OK and Back run the close callback.
    void handleCommand(int32_t command) override;
    void pointerDown(int32_t x, int32_t y) override { pointerDownToElement(x, y); }

private:
    std::unique_ptr<Callback> m_close;
};
