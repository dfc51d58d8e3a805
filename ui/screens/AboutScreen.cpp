/*
 * Puts the whole page together as one markup string when the screen is shown and leaves display to
 * the inherited rich text panel. Painting only lays out and draws that string, so the connection
 * state and the error age stay as they were at the last showing. Closing goes through the
 * callback, and other commands go to the base class.
 */
#include "ui/screens/AboutScreen.h"

#include "data/engine/Engine.h"
#include "platform/core/Callback.h"
#include "platform/core/StringBuffer.h"
#include "platform/graphics/Graphics.h"
#include "platform/net/NetworkError.h"
#include "platform/services/BrandProfile.h"
#include "platform/services/DeviceServices.h"
#include "ui/screens/ServerText.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/ScrollPane.h"

namespace {

constexpr int32_t StringAppTitle = 2070;
constexpr int32_t StringPoweredBy = 2094;

}  // namespace

AboutScreen::AboutScreen(Controller* delegate, Callback* close) : m_close(close) {
    setDelegate(delegate);
    setStyle(styleWhitePage());
}

AboutScreen::~AboutScreen() = default;

String AboutScreen::buildMarkup() {
    StringBuffer title(u"<b>");
    title.appendResource(StringAppTitle);
    title.appendResource(StringPoweredBy);
    title.append(u"<br>");

    StringBuffer page;
    page.append(brandLabelMarkup(title.toString()));
    page.append(u"<br>Version: <b>");
    page.append(appVersion());
    page.append(u"</b>  Jan 22 2010 6941<hr>");
    page.append(u"<br>Platform: <b>");
    // Outside texts (the system's name, a failing host's context) are shown, never read as markup.
    ServerText::appendPlain(page, oemInfo());
    page.append(u"</b><hr>");
    page.append(u"<br>Connection status: <b>");
    Engine* engine = Engine::instance();
    // Without an engine the page says Online; only an engine that reports itself offline changes
    // that.
    page.append(engine != nullptr && engine->isOffline() ? u"Offline" : u"Online");
    page.append(u"</b>");
    NetworkErrorRecord error = lastNetworkError();
    if (error.code != 0) {
        page.append(u"<br>Last network error: ");
        ServerText::appendPlain(page, lastNetworkErrorText());
        page.append(u"<br>Seconds ago: ");
        // Ticks are divided by 1000 and the rest is dropped: an error at tick 10000 seen at 14500
        // shows 4. A zero or negative difference shows 0.
        int64_t elapsed = networkTickCount() - error.tick;
        page.append(static_cast<int64_t>(elapsed > 0 ? elapsed / 1000 : 0));
    }
    page.append(u"<hr><sm>Pictures drawn after the Tango icon set, tango.freedesktop.org</sm><br>");
    return page.toString();
}

void AboutScreen::onShown() { setMarkup(buildMarkup()); }

void AboutScreen::render(Graphics& g) {
    ScrollPane& pane = scrollPane();
    // The bounds follow the canvas on each paint, and they and the margins are set before layout,
    // which comes before painting.
    pane.setBounds(Rect(0, 0, g.width(), g.height()));
    view().setMargins(2, 0);
    pane.layout(g);
    pane.paintClipped(g);
}

void AboutScreen::handleCommand(int32_t command) {
    if (command == CommandOk || command == CommandBack) {
        if (m_close) {
            m_close->invoke();
        }
        // Reached without a callback too: OK and Back then do nothing and are not passed to the
        // base class.
        return;
    }
    RichTextPanel::handleCommand(command);
}

