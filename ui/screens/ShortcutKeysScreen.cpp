/*
 * Fills a rich-text panel once with markup fetched by string number, refits the scroll pane to the
 * drawing surface at each paint, and turns OK and Back into a call of the owned close callback.
 */
#include "ui/screens/ShortcutKeysScreen.h"

#include "platform/core/Callback.h"
#include "platform/graphics/Graphics.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/ScrollPane.h"

namespace {

constexpr int32_t StringShortcutKeys = 2091;

}  // namespace

ShortcutKeysScreen::ShortcutKeysScreen(Controller* owner, Callback* close) : m_close(close) {
    setDelegate(owner);
    setStyle(styleWhitePage());
    setMarkup(String(StringShortcutKeys, true));
}

ShortcutKeysScreen::~ShortcutKeysScreen() = default;

void ShortcutKeysScreen::render(Graphics& g) {
    ScrollPane& pane = scrollPane();
    pane.setBounds(Rect(0, 0, g.width(), g.height()));
    pane.layout(g);
    pane.paintClipped(g);
}

void ShortcutKeysScreen::handleCommand(int32_t command) {
    // Both commands stop here even when there is no callback, so neither ever reaches the panel's
    // own handling.
    if (command == CommandOk || command == CommandBack) {
        if (m_close) {
            m_close->invoke();
        }
        return;
    }
    RichTextPanel::handleCommand(command);
}

