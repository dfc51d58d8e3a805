/*
 * Compares the feeds the server offers for a category with those the user has, matching them by
 * name. Loading registers the listener, posts the browse task and collects the user's feeds in
 * m_chosen; when the task is done, fillRows adds a row for each offered feed, ticked if m_chosen
 * has its name. Saving reaches apply, which walks the browse directory again and turns the ticks
 * into one TaskAddFeed.
 */
#include "ui/screens/FeedSelectionScreen.h"

#include "data/engine/Engine.h"
#include "data/engine/EngineEvent.h"
#include "data/engine/EngineTask.h"
#include "data/store/BookmarkTable.h"
#include "data/store/FeedNameList.h"
#include "platform/app/ReaderApp.h"
#include "platform/core/StringBuffer.h"
#include "ui/screens/CustomFeedsScreen.h"
#include "ui/screens/FeedTab.h"

namespace {

const FeedNode* asFeed(const BookmarkNodePtr& node) {
    return node != nullptr && node->isFeed() ? static_cast<const FeedNode*>(node.get()) : nullptr;
}

}  // namespace

FeedSelectionScreen::FeedSelectionScreen(const FolderEntry& entry, FeedTab* tab, Callback* done)
    : CheckListScreen(CustomFeedsScreen::managementTitle(entry), tab, done), m_entry(entry) {}

FeedSelectionScreen::~FeedSelectionScreen() { unload(); }

String FeedSelectionScreen::chosenName(const String& title) {
    String name = title;
    const int colon = title.indexOf(u':');
    // In "News: World" the colon is at 4, so the name starts at 6 and is "World". In "News:" 4 + 1
    // equals the length 5, and the title stays whole.
    if (colon >= 0 && colon + 1 < title.length()) name = title.substringFrom(colon + 2);
    return name.trimRight(u' ');
}

void FeedSelectionScreen::load() {
    CheckListScreen::load();
    Engine* engine = Engine::instance();
    if (engine != nullptr && !m_listening) {
        engine->addListener(this);
        m_listening = true;
    }
    if (engine != nullptr) engine->post(TaskBrowseCategoryFeeds, 0, 0, m_entry.rawName());
    if (ReaderApp* app = ReaderApp::instance()) app->requestRepaintSoon();

    m_chosen.clear();
    FeedNameList feeds(m_entry.id());
    while (feeds.next()) {
        FeedName feed;
        feeds.current(feed);
        m_chosen.put(chosenName(feed.title), feed.id);
    }
}

// Does nothing when not registered, so the tab may call it before the destructor does.
void FeedSelectionScreen::unload() {
    if (!m_listening) return;
    if (Engine* engine = Engine::instance()) engine->removeListener(this);
    m_listening = false;
}

void FeedSelectionScreen::onEngineEvent(const EngineEvent& event) {
    if (event.kind == EventDone && event.code == TaskBrowseCategoryFeeds) fillRows();
}

void FeedSelectionScreen::fillRows() {
    Engine* engine = Engine::instance();
    BookmarkTable* offered = engine != nullptr ? engine->browseDirectory() : nullptr;
    if (offered != nullptr) {
        const int count = offered->nodeCount();
        for (int i = 0; i < count; ++i) {
            const FeedNode* feed = asFeed(offered->nodeAt(i));
            if (feed == nullptr) continue;
            // The display name is the row's key, which apply looks up again; only the label goes
            // through plainLabel.
            const String name = feed->displayName();
            addItemCopy(name, CustomFeedsScreen::plainLabel(name), m_chosen.containsKey(name), 0);
        }
    }
    render();
}

void FeedSelectionScreen::apply(const StringIdMap& ticked, const StringIdMap& unticked) {
    Engine* engine = Engine::instance();
    BookmarkTable* offered = engine != nullptr ? engine->browseDirectory() : nullptr;
    // Without an offer there are no names to match the ticks against, so nothing is posted.
    if (offered == nullptr) return;
    StringBuffer added;
    StringBuffer removed;
    const int count = offered->nodeCount();
    for (int i = 0; i < count; ++i) {
        const FeedNode* feed = asFeed(offered->nodeAt(i));
        if (feed == nullptr) continue;
        const String name = feed->displayName();
        if (ticked.containsKey(name)) {
            // Additions are joined by "|", each as folder id, name and link with a literal "%0d"
            // between them; the name and the link are URL-encoded, the separators are appended as
            // written.
            if (added.length() > 0) added.append(u'|');
            added.append(m_entry.id());
            added.append(u"%0d");
            added.appendUrlEncoded(name);
            added.append(u"%0d");
            added.appendUrlEncoded(feed->link());
        } else if (unticked.containsKey(name) && m_chosen.containsKey(name)) {
            // A removal needs the id kept in m_chosen, so an unticked feed the user never had is
            // passed over. Ids are joined by ";", as in "5;9".
            if (removed.length() > 0) removed.append(u';');
            removed.append(m_chosen.get(name));
        }
    }
    engine->post(TaskAddFeed, 0, 0, added.toString(), removed.toString());
}
