/*
 * Builds the article page as one markup string from the stored record and rebuilds it when engine
 * events change what it shows. Showing an article also posts its side effects: an ad request, the
 * seen mark and, if the setting asks for it, the read mark. Links in the page and menu commands
 * end in the same methods, which post tasks to the engine or call the share actions. The article
 * and folder ids tell a new article from a rebuild and decide which events belong to this page.
 * Events arrive only between activate and deactivate.
 */
#include "ui/screens/ArticleScreen.h"

#include "data/engine/Engine.h"
#include "data/engine/EngineEvent.h"
#include "data/engine/EngineTask.h"
#include "data/engine/UsageStats.h"
#include "data/store/ArticleListCache.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/BookmarkTable.h"
#include "data/store/SettingsTable.h"
#include "platform/core/DateTime.h"
#include "platform/core/MemberCallback.h"
#include "platform/services/BrandProfile.h"
#include "platform/services/SettingsStore.h"
#include "ui/screens/PhotoGalleryScreen.h"
#include "ui/screens/ServerText.h"
#include "ui/screens/ShareActions.h"
#include "ui/toolkit/CardPanel.h"
#include "ui/toolkit/ImageCache.h"
#include "ui/toolkit/MarkupBuilder.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/StyleClasses.h"

namespace {

// Through the link hooks, where every link leaving the program goes.
void openLinkInBrowser(const String& address) {
    // With no hook installed the link does nothing.
    if (RichTextView::linkHooks().openUrl) RichTextView::linkHooks().openUrl(address);
}

constexpr int32_t StringBackToHeadlines = 2416;
constexpr int32_t StringSend = 2399;
constexpr int32_t StringDelicious = 2370;
constexpr int32_t StringTwitter = 2381;
constexpr int32_t StringSaveArticle = 2400;
constexpr int32_t StringUnsaveArticle = 2401;
constexpr int32_t StringBy = 2403;

constexpr int32_t CommandPrevious = 2007;
constexpr int32_t CommandNextUnread = 2006;
constexpr int32_t CommandSendArticle = 2008;
constexpr int32_t CommandDelicious = 2009;
constexpr int32_t CommandTwitter = 2010;
constexpr int32_t CommandSave = 2011;
constexpr int32_t CommandUnsave = 2012;
constexpr int32_t CommandViewInBrowser = 2013;
constexpr int32_t CommandMarkRead = 2019;
constexpr int32_t CommandMarkUnread = 2020;

// A logo that names a picture: "none" (and the "none:" captions of the headline rows) name none.
bool hasLogo(const String& logo) {
    return !logo.isEmpty() && !logo.startsWith(u"none") && ServerText::isPictureName(logo);
}

}  // namespace

ArticleScreen::ArticleScreen(CardPanel* cardPanel, ShareActions* share)
    : m_cardPanel(cardPanel), m_share(share) {
    setDelegate(cardPanel);
    view().setMargins(2, 0);
}

ArticleScreen::~ArticleScreen() { deactivate(); }

void ArticleScreen::activate() {
    // The flag keeps a second activation from registering twice. It stays false when there is no
    // engine, so a later activation can still register.
    if (Engine* engine = Engine::instance(); engine && !m_listening) {
        engine->addListener(this);
        m_listening = true;
    }
    view().setPosition(0, 0);
}

void ArticleScreen::deactivate() {
    if (!m_listening) return;
    // Cleared even if the engine is already gone, so the destructor can call this after an earlier
    // deactivate without removing the listener twice.
    m_listening = false;
    if (Engine* engine = Engine::instance()) engine->removeListener(this);
}

// Ties a link address in the markup to a method of this screen. The address must match the one
// given to the button or link exactly, or the link finds no action.
void ArticleScreen::addAction(const char16_t* href, void (ArticleScreen::*method)()) {
    view().addLinkAction(String(href), MemberCallback::create(this, method));
}

void ArticleScreen::showArticle(double articleId, double folderId) {
    // Worked out before the new ids are stored below. The first call counts as different whatever
    // the ids are, since nothing has been shown yet.
    const bool different = !m_shown || articleId != m_articleId || folderId != m_folderId;
    if (different) {
        view().setPosition(0, 0);
        // The former article's ad must not appear here. A rebuild keeps the ad, which is how one
        // that has just arrived gets onto the page.
        m_ad = AdContent();
    }
    m_articleId = articleId;
    m_folderId = folderId;
    m_shown = true;

    // For an article that cannot be found, this header is the whole page.
    StringBuffer page(headerLogoMarkup());
    Engine* engine = Engine::instance();
    ArticleRecord record;
    if (!engine || !engine->articles() || !engine->articles()->findById(articleId, record)) {
        // Nothing of an article shown before may be shared or opened in this one's name.
        m_link = String();
        m_title = String();
        m_read = false;
        m_saved = false;
        setMarkup(page);
        return;
    }
    m_link = record.link();
    m_title = record.title();
    // An unread value of 0 makes the article read, 1 makes it unread.
    m_read = record.unread() < 1;
    m_saved = record.saved() > 0;
    // Asked for once per newly shown article. The arriving ad triggers a rebuild, so without this
    // condition each answer would ask for the next ad.
    if (different) engine->postAdRequestUrgent(articleId);
    // Goes by the stored record, not by whether the article is new here, so a rebuild posts it
    // again only while the record still says unseen.
    if (record.seen() < 1) engine->post(TaskMarkSeen, articleId, 0);
    // Only a newly shown article is read by showing it: a rebuild of the open page after an
    // event must not undo a "Mark unread" the user just chose. Showing sets the read mark
    // rather than toggling it, so a toggle the user posts while this one still waits is not
    // an equal task that the writer's queue would drop.
    if (different && !m_read && settings().getBool(AutoReadSetting)) {
        engine->post(TaskMarkRead, articleId, 0);
        // The task may not have run yet, so the menu is told at once. The next rebuild takes the
        // value from the record again.
        m_read = true;
    }

    // The builder and the direct appends below write to the same buffer, so the order of the calls
    // is the order on the page.
    MarkupBuilder builder(page);
    addAction(u"b:back", &ArticleScreen::back);
    builder.button(String(u"b:back"), StringBackToHeadlines);
    builder.br();
    appendAdArea(builder);
    builder.br();

    int32_t depth = builder.openBold();
    builder.openLeft();
    builder.openLarge();
    ServerText::appendPlain(page, m_title);
    // Closes the bold, left and large elements together by going back to the depth taken before
    // them.
    builder.closeTo(depth);
    builder.br();

    const String& thumbnail = record.thumbnail();
    if (!thumbnail.isEmpty() && ServerText::isPictureName(thumbnail)) {
        ImageCache::instance().imageFor(thumbnail, -1).requestDownloadAltIfAllowed(0);
        // The thumbnail leads to the gallery only when there is a photo to show there.
        if (PhotoGalleryScreen::hasPhotos(articleId)) {
            // The styles for the plain and the focused link are registered before the markup that
            // uses the class is set.
            registerStyleClass(String(u"enclosure_photo.focus"), String(u"padding:2,2,2,2;background:blue"));
            registerStyleClass(String(u"enclosure_photo"), String(u"padding:2,2,2,2"));
            addAction(u"b:photos", &ArticleScreen::showPhotos);
            depth = builder.openLink(String(u"b:photos"), String(u"class=\"enclosure_photo\""));
            builder.image(thumbnail);
            builder.closeTo(depth);
        } else {
            builder.image(thumbnail);
        }
        builder.br();
    }

    page.append(u"<s><color f=\"0x888888\">");
    const String& logo = record.logo();
    if (hasLogo(logo)) {
        ImageCache::instance().imageFor(logo, -1).requestDownloadAltIfAllowed(0);
        builder.br();
        builder.imageWithAttributes(logo, String(u"align=\"left\""));
    }
    SettingsTable* state = engine->serverState();
    formatDate(record.date(), state ? state->timeZone() : 0, DateStyleRelativeTime, page);
    const String& author = record.author();
    if (!author.isEmpty()) {
        builder.br();
        const String by(StringBy, true);
        // Avoids a doubled label: if the label were "By ", then "Ann" would get it in front, while
        // "By Ann" would stay as it is.
        if (!author.startsWith(by.text())) page.append(by);
        ServerText::appendPlain(page, author);
    }
    page.append(u"</color></s>");
    builder.br();

    if (m_saved) {
        builder.image(String(u"g12.png 3"));
        page.append(u' ');
        builder.br();
    }
    builder.halfBreak();
    appendShareButtons(builder);

    // The body can be null or empty. The page then ends after the first row of share buttons; with
    // a body, a second row follows it.
    std::unique_ptr<StringBuffer> body = record.bodyText();
    if (body && body->length() > 0) {
        builder.br();
        builder.halfBreak();
        depth = builder.openLeft();
        ServerText::appendMarkup(page, body->toString());
        builder.closeTo(depth);
        builder.br();
        appendShareButtons(builder);
    }
    builder.hr();
    // Closes whatever is still open before the markup is handed over.
    builder.closeTo(0);
    setMarkup(page);
}

// The frame pictures and the link are written even before an ad has arrived, with an empty picture
// name and no text inside.
void ArticleScreen::appendAdArea(MarkupBuilder& builder) {
    addAction(u"b:ad", &ArticleScreen::openAd);
    const int32_t depth = builder.openCentre();
    builder.image(String(u"ad.png"));
    builder.br();
    const int32_t link = builder.openLink(String(u"b:ad"), String());
    builder.image(ServerText::isPictureName(m_ad.image) ? m_ad.image : String());
    builder.closeTo(link);
    StringBuffer text;
    ServerText::appendMarkup(text, m_ad.text);
    builder.append(text.toString());
    // The break separates the text from a picture above it, so it is left out while the picture
    // has no width in the cache.
    if (!m_ad.text.isEmpty() && ImageCache::instance().imageFor(m_ad.image, -1).width() > 0) {
        builder.br();
    }
    builder.image(String(u"ad_b.png"));
    builder.br();
    builder.closeTo(depth);
}

void ArticleScreen::appendShareButtons(MarkupBuilder& builder) {
    const int32_t depth = builder.openCentre();
    addAction(u"b:send", &ArticleScreen::sendByMail);
    builder.imageButton(String(u"b:send"), StringSend, String(u"g12.png 4"));
    addAction(u"b:delicious", &ArticleScreen::sendToDelicious);
    builder.imageButton(String(u"b:delicious"), StringDelicious, String(u"g12.png 5"));
    addAction(u"b:twitter", &ArticleScreen::sendToTwitter);
    builder.imageButton(String(u"b:twitter"), StringTwitter, String(u"g12.png 11"));
    addAction(u"b:save", &ArticleScreen::toggleSave);
    // The label follows the saved flag, so the flag must be set from the record before the buttons
    // are built.
    builder.imageButton(String(u"b:save"), m_saved ? StringUnsaveArticle : StringSaveArticle,
                        String(u"g12.png 3"));
    builder.closeTo(depth);
}

// Passing the current ids makes the article count as not different: the scroll position and the ad
// stay, and neither the ad request nor the automatic read mark is repeated.
void ArticleScreen::rebuild() {
    showArticle(m_articleId, m_folderId);
    repaint();
}

// Looks for the neighbour in the cached list of the same folder. At the end of the list, or with
// no unread article left in that direction, the page is left as if Back had been chosen.
void ArticleScreen::navigate(bool forward, bool unreadOnly) {
    ArticleSummary found;
    if (!ArticleListCache::instance().findNeighbour(m_articleId, m_folderId, forward, unreadOnly, found)) {
        handleCommand(CommandBack);
        return;
    }
    if (Engine* engine = Engine::instance(); engine && engine->directory()) {
        engine->usage().countOpen(engine->directory()->folderName(m_folderId));
    }
    showArticle(found.id(), m_folderId);
    repaint();
}

void ArticleScreen::toggleRead() {
    if (Engine* engine = Engine::instance()) engine->post(TaskToggleUnread, m_articleId, 0);
    // Flipped at once so the menu offers the opposite command; the rebuild after the task's event
    // then reads the stored value.
    m_read = !m_read;
}

void ArticleScreen::toggleSave() {
    // The saved flag is not flipped here. The button and menu change when the finished task's
    // event rebuilds the page.
    if (Engine* engine = Engine::instance()) engine->post(TaskToggleSaved, m_articleId, 0, String());
}

void ArticleScreen::openAd() {
    if (m_ad.link.isEmpty()) return;
    // An ad without a link has already returned, so a click is reported only when there is an
    // address to open, and before it is opened.
    m_reporter.reportClick(m_ad);
    openLinkInBrowser(m_ad.link);
}

// Takes the same path as the Back command, which the base class handles.
void ArticleScreen::back() { handleCommand(CommandBack); }

void ArticleScreen::showPhotos() {
    if (m_share) m_share->showPhotos(m_articleId);
}

void ArticleScreen::sendByMail() {
    if (m_share) m_share->sendByMail(m_articleId);
}

void ArticleScreen::sendToDelicious() {
    if (m_share) m_share->sendToDelicious(m_title, m_link);
}

void ArticleScreen::sendToTwitter() {
    if (m_share) m_share->sendToTwitter(m_title, m_link);
}

void ArticleScreen::setupMenu() { setMenuBar(MenuBarArticle); }

void ArticleScreen::updateMenu() {
    auto enable = [this](int32_t command) { setMenuItem(MenuPopup, command, nullptr, true, false); };
    enable(CommandNext);
    enable(CommandNextUnread);
    enable(CommandPrevious);
    // Of each pair only the command that fits the current state is enabled, so the flags must be
    // up to date when the menu is.
    enable(m_read ? CommandMarkUnread : CommandMarkRead);
    enable(CommandSendArticle);
    enable(CommandDelicious);
    enable(CommandTwitter);
    enable(m_saved ? CommandUnsave : CommandSave);
    enable(CommandViewInBrowser);
    enable(CommandBack);
}

void ArticleScreen::handleCommand(int32_t command) {
    switch (command) {
    case CommandLeft:
    case CommandPrevious:
        navigate(false, false);
        break;
    case CommandRight:
    case CommandNext:
        navigate(true, false);
        break;
    case CommandNextUnread:
        navigate(true, true);
        break;
    case CommandSendArticle:
        sendByMail();
        break;
    case CommandDelicious:
        sendToDelicious();
        break;
    case CommandTwitter:
        sendToTwitter();
        break;
    case CommandSave:
    // Both commands toggle, so the result depends on the stored state and not on which of the two
    // was sent.
    case CommandUnsave:
        toggleSave();
        break;
    case CommandViewInBrowser:
        openLinkInBrowser(m_link);
        break;
    case CommandMarkRead:
    case CommandMarkUnread:
        toggleRead();
        break;
    default:
        RichTextPanel::handleCommand(command);
        break;
    }
}

void ArticleScreen::onAdArrived(const EngineEvent& event) {
    // Stored before the rebuild, which reads it for the ad area. The view is reported here, once
    // per arrival, because later rebuilds draw the same ad again.
    m_ad = AdContent(event.params);
    m_reporter.reportView(m_ad);
    rebuild();
}

void ArticleScreen::onEngineEvent(const EngineEvent& event) {
    // Before the first article is shown the ids name nothing, so no event can belong to this page.
    if (!m_shown) return;
    if (event.kind == EventResult && event.code == TaskFetchAds) {
        // Lists ask for ads of their own, answered with their folder's id; only the article's
        // own ad belongs on this page.
        if (event.id1 == m_articleId) onAdArrived(event);
    } else if (event.kind == EventDone && event.code == TaskFetchThumbnail) {
        // The markup already names the picture, so drawing again is enough. This is not tied to
        // the article id: any finished thumbnail repaints.
        repaint();
    } else if (event.kind == EventDone && event.code >= TaskToggleUnread && event.code <= TaskDeleteArticle &&
               event.id1 == m_articleId) {
        // The toggle too: the reading mark and a toggle of the user's may land in either order
        // of their events, and the page shows what was stored last.
        rebuild();
    }
}
