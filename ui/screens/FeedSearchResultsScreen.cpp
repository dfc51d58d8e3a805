/*
 * Runs a server feed search and shows the answer as a list of check boxes. Showing the page
 * registers it as an engine listener and posts the search; when that task is done, onEngineEvent
 * has the found feeds copied into m_results, and renderResults rebuilds the whole markup from that
 * map. A toggle changes the map first and then renders again, so the ticks live in the map, not in
 * the page, and results() gives them out.
 */
#include "ui/screens/FeedSearchResultsScreen.h"

#include "data/engine/Engine.h"
#include "data/engine/EngineEvent.h"
#include "data/engine/EngineTask.h"
#include "data/store/BookmarkTable.h"
#include "platform/core/StringBuffer.h"
#include "ui/screens/ServerText.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/CheckListScreen.h"
#include "ui/toolkit/MarkupBuilder.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/ScreenStack.h"
#include "ui/toolkit/StringCallback.h"

FeedSearchResultsScreen::FeedSearchResultsScreen(Controller* delegate, const String& searchText, bool urlOnly,
                                                 Callback* done)
    : m_root(delegate), m_done(done), m_searchText(searchText), m_urlOnly(urlOnly) {
    setDelegate(delegate);
    setStyle(styleWhitePage());
}

// Unregisters only if onShown had registered, and asks for the engine again because it may be gone
// by now.
FeedSearchResultsScreen::~FeedSearchResultsScreen() {
    if (m_listening) {
        if (Engine* engine = Engine::instance()) engine->removeListener(this);
    }
}

String FeedSearchResultsScreen::hrefOfAddress(const String& address) { return CheckListScreen::hrefOfKey(address); }

void FeedSearchResultsScreen::onShown() {
    Engine* engine = Engine::instance();
    if (engine == nullptr) return;
    // The page can be shown more than once: the flag keeps it registered a single time, while the
    // search below is posted at each showing.
    if (!m_listening) {
        engine->addListener(this);
        m_listening = true;
    }
    engine->postServerSearch(m_searchText, m_urlOnly);
}

void FeedSearchResultsScreen::setupMenu() { setMenuBar(MenuBarResults); }

void FeedSearchResultsScreen::updateMenu() {
    if (m_root) m_root->updateMenu();
    setMenuItem(MenuPopup, CommandDone, nullptr, true, false);
}

void FeedSearchResultsScreen::handleCommand(int32_t command) {
    switch (command) {
    case CommandDone:
        if (m_done) m_done->invoke();  // deletes this page later
        break;
    case CommandSelect: {
        // Select toggles the chosen result, as Open on its link does.
        String address;
        // A selected link that does not stand for a result yields no key, and the command then
        // does nothing.
        if (CheckListScreen::keyOfHref(view().selectedHref(), address)) toggleResult(address);
        break;
    }
    case CommandBack:
        // Leaves without adding anything; the custom-feed screen still owns the page.
        ScreenStack::pop();
        break;
    default:
        RichTextPanel::handleCommand(command);
        break;
    }
}

void FeedSearchResultsScreen::onEngineEvent(const EngineEvent& event) {
    if (event.kind == EventDone && event.code == TaskSearchFeeds) fillResults();
}

void FeedSearchResultsScreen::fillResults() {
    m_results.clear();
    Engine* engine = Engine::instance();
    BookmarkTable* found = engine != nullptr ? engine->searchDirectory() : nullptr;
    if (found != nullptr) {
        FeedNodeArray feeds(8);
        found->childFeeds(feeds, 0);
        for (int i = 0; i < feeds.count(); ++i) {
            const FeedNode& feed = feeds.data()[i];
            // The link is the key, so two feeds with the same link become one row under the later
            // name. Each fill starts with its rows unticked.
            m_results.put(feed.link(), FlaggedString{feed.rawName(), false});
        }
    }
    renderResults();
}

void FeedSearchResultsScreen::toggleResult(const String& address) {
    if (!m_results.containsKey(address)) return;
    FlaggedString result = m_results.get(address);
    // The flag is flipped on a copy, which has to be put back for the map to change.
    result.flag = !result.flag;
    m_results.put(address, result);
    renderResults();
}

void FeedSearchResultsScreen::renderResults() {
    RichTextView& page = view();
    page.setOwner(this);
    // Read before the markup is replaced and selected again after it, so that ticking a row keeps
    // the user's place in the list.
    const String selected = page.selectedHref();
    // The loop below adds an action for each row again; without this, actions for rows of an
    // earlier fill would stay behind.
    page.clearLinkActions();

    const String noMatches(NoMatchingFeeds, true);
    StringBuffer markup;
    MarkupBuilder builder(markup);
    // The page says what it shows, as the other check-list pages do: "Search: " and the text.
    const int32_t title = builder.openCentre();
    builder.openBold();
    builder.appendResource(StringSearch);
    StringBuffer searched;
    ServerText::appendPlain(searched, m_searchText);
    builder.append(String(u": ") + searched.toString());
    builder.closeTo(title);
    builder.br();
    for (int i = 0; i < m_results.count(); ++i) {
        const String address = m_results.keyAt(i);
        const FlaggedString result = m_results.valueAt(i);
        // Titles are the server's plain text, except its own "nothing found" line.
        StringBuffer title;
        if (result.text.equals(noMatches)) {
            title.append(result.text);
        } else {
            ServerText::appendPlain(title, result.text);
        }
        const String href = hrefOfAddress(address);
        builder.checkbox(href, title.toString(), result.flag);
        builder.br();
        page.addLinkAction(href, new StringCallback<FeedSearchResultsScreen>(
                                     this, &FeedSearchResultsScreen::toggleResult, address));
    }
    page.setMarkup(markup.toString());
    page.selectHref(selected);
    repaint();
}
