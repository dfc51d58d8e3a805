/*
 * Gathers caption and address pairs from the store into one flat list, in which a single index
 * picks the photo to lay out. openFirst or openAt fills the list, show starts listening to the
 * engine and raises the position line, and paging moves the index. layoutView, called through the
 * view, builds the image, position line and caption from that state each time. A finished image
 * download leads to a repaint and to new requests for the whole list, until detach stops the
 * listening.
 */
#include "ui/screens/PhotoGalleryScreen.h"

#include "data/engine/Engine.h"
#include "data/engine/EngineEvent.h"
#include "data/store/ArticleListCache.h"
#include "data/store/EnclosureTable.h"
#include "platform/core/MemberCallback.h"
#include "platform/core/StringBuffer.h"
#include "ui/screens/PhotoCaptionPanel.h"
#include "ui/screens/PhotoView.h"
#include "ui/screens/ServerText.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/CardPanel.h"
#include "ui/toolkit/ImageCache.h"
#include "ui/toolkit/ImageWidget.h"
#include "ui/toolkit/RichTextPanel.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/ScrollPane.h"

namespace {

constexpr int32_t CommandPreviousKey = 44;
constexpr int32_t CommandNextKey = 45;
// The engine's done event for a downloaded image.
constexpr int32_t CodeImageArrived = 48;
constexpr int32_t KindJpeg = 1;
// "of", between the photo number and the count.
constexpr int32_t StringPhotoOf = 2580;
// What an empty gallery says instead of showing a black page.
constexpr int32_t StringNoPhotos = 2581;

// Null when there is no engine or it is not open; callers then find no photos.
EnclosureTable* storedEnclosures() {
    Engine* engine = Engine::instance();
    return engine && engine->isOpen() ? engine->enclosures() : nullptr;
}

// Videos are not photos; an address with '"' cannot be named in the markup.
bool isPhoto(const EnclosureRecord& record) {
    return record.kind() == KindJpeg && ServerText::isPictureName(record.url());
}

}  // namespace

PhotoGalleryScreen::PhotoGalleryScreen(CardPanel* photoPanel)
    : m_panel(photoPanel), m_view(new PhotoView(*this, styleBlackPage())), m_caption(new PhotoCaptionPanel(this)) {
    m_view->setOwner(this);
    setElement(m_view);
    m_image = new ImageWidget();
    m_image->setStyle(styleBlackPage());
    m_view->addChild(m_image);
    m_position = new RichTextView(String(u""));
    m_view->addChild(m_position);
    Style overlay = m_position->getStyle();
    overlay.backgroundKind = Style::BackgroundHalf;
    overlay.backgroundColour = 0x000000;
    m_position->setStyle(overlay);
    m_caption->setStyle(overlay);
    m_caption->view().setMargins(2, 2);
    // Added last, so it lies over the image and the position line and takes the taps for the
    // gallery, its owner.
    m_cover = new StyledElement();
    m_cover->setOwner(this);
    m_view->addChild(m_cover);
}

// Listening ends before the parts are deleted, because an engine event uses m_view. The caption
// panel is not a child of the view, so each needs its own delete.
PhotoGalleryScreen::~PhotoGalleryScreen() {
    detach();
    delete m_caption;
    delete m_view;
}

void PhotoGalleryScreen::openFirst(double articleId) {
    m_photos.clear();
    m_current = 0;
    addPhotosOf(articleId);
}

// An article that is not in the folder's list leaves the index at 0, the first photo of all.
void PhotoGalleryScreen::openAt(double folderId, double articleId) {
    m_photos.clear();
    m_current = 0;
    HeadlineCursor headlines;
    ArticleListCache::instance().getList(headlines, folderId);
    while (headlines.next()) {
        ArticleSummary summary;
        headlines.current(summary);
        // Taken before the article's own photos are added, so the count so far is the index of its
        // first one. With articles of 2, 0 and 3 photos, choosing the second stores 2, which
        // becomes the third article's first photo.
        if (summary.id() == articleId) m_current = photoCount();
        addPhotosOf(summary.id());
    }
    // The chosen article has no photo of its own and is the last: its place is past the end.
    if (m_current >= photoCount()) m_current = photoCount() > 0 ? photoCount() - 1 : 0;
}

void PhotoGalleryScreen::addPhotosOf(double articleId) {
    EnclosureTable* table = storedEnclosures();
    if (table == nullptr) return;
    int count = table->countForArticle(articleId);
    for (int i = 0; i < count; ++i) {
        EnclosureRecord record;
        if (!table->getForArticle(articleId, i, record)) continue;
        // i counts every enclosure, so a skipped one leaves no gap in m_photos.
        if (!isPhoto(record)) continue;
        m_photos.emplace_back(record.caption(), record.url());
    }
}

// Applies the same tests as addPhotosOf and must stay in step with it, or an article could be
// reported to have photos and then open an empty gallery.
bool PhotoGalleryScreen::hasPhotos(double articleId) {
    EnclosureTable* table = storedEnclosures();
    if (table == nullptr) return false;
    int count = table->countForArticle(articleId);
    for (int i = 0; i < count; ++i) {
        EnclosureRecord record;
        if (table->getForArticle(articleId, i, record) && isPhoto(record)) return true;
    }
    return false;
}

void PhotoGalleryScreen::show() {
    // The flag keeps a repeated show from adding the listener twice. Without an engine it stays
    // false, so a later show tries again.
    if (Engine* engine = Engine::instance(); engine && !m_listening) {
        engine->addListener(this);
        m_listening = true;
    }
    captionToTop();
    showOverlay();
}

void PhotoGalleryScreen::detach() {
    if (!m_listening) return;
    if (Engine* engine = Engine::instance()) engine->removeListener(this);
    m_listening = false;
}

void PhotoGalleryScreen::next() {
    // Paging does not wrap: with 5 photos, index 4 stops here, as does an empty list.
    if (m_current + 1 >= photoCount()) return;
    ++m_current;
    captionToTop();
    showOverlay();
}

void PhotoGalleryScreen::previous() {
    if (m_current - 1 < 0) return;
    --m_current;
    captionToTop();
    showOverlay();
}

void PhotoGalleryScreen::toggleCaption() {
    m_captionShown = !m_captionShown;
    captionToTop();
    repaint();
}

void PhotoGalleryScreen::captionToTop() { m_caption->view().bounds().y = 0; }

void PhotoGalleryScreen::showOverlay() {
    m_overlayShown = true;
    // Each change makes the timers before it stale. If the token goes from 7 to 8 while timer 7 is
    // pending, that timer finds 7 != 8 and leaves the line up, so the time runs from the last
    // change.
    ++m_overlayToken;
    schedule(OverlayMs, MemberCallback::create(this, &PhotoGalleryScreen::hideOverlay, m_overlayToken));
    repaint();
}

void PhotoGalleryScreen::hideOverlay(int32_t token) {
    if (token != m_overlayToken) return;
    m_overlayShown = false;
    repaint();
}

Controller* PhotoGalleryScreen::getDelegate() { return m_panel; }

Controller* PhotoGalleryScreen::activeController() {
    return m_captionShown ? static_cast<Controller*>(m_caption) : this;
}

// The caption flag can be on while the list is empty; there is no text to paint then.
Element* PhotoGalleryScreen::shownCaption() {
    return m_captionShown && photoCount() > 0 ? &m_caption->scrollPane() : nullptr;
}

void PhotoGalleryScreen::layoutView(Graphics& g) {
    Rect c = m_view->getContentBounds();
    // Set before the early return below, so the cover spans the page of an empty gallery too.
    m_cover->setBounds(c);
    if (photoCount() == 0) {
        // Nothing to page through: the page says so, in the position line's place.
        m_image->setImage(ImageHolder());
        m_image->setBounds(c);
        StringBuffer markup;
        markup.append(u"<color f=\"0xffffff\"><c>");
        markup.appendResource(StringNoPhotos);
        markup.append(u"</c></color>");
        m_position->setMarkup(markup.toString());
        m_position->setBounds(c);
        m_position->layout(g);
        return;
    }
    // Relies on m_current being inside the list, which opening and paging keep once there is a
    // photo.
    const std::pair<String, String>& photo = m_photos[static_cast<size_t>(m_current)];
    ImageHolder image = ImageCache::instance().imageFor(photo.second, c.width);
    image.requestDownloadAltIfAllowed(0);
    m_image->setImage(image);
    m_image->setBounds(c);
    if (m_overlayShown) {
        StringBuffer markup;
        markup.append(u"<color f=\"0xffffff\"><c>");
        // The index counts from 0 and the line from 1, so index 1 of 5 photos reads "2 of 5".
        markup.append(static_cast<int32_t>(m_current + 1));
        markup.append(u' ');
        markup.appendResource(StringPhotoOf);
        markup.append(u' ');
        markup.append(static_cast<int32_t>(photoCount()));
        markup.append(u"</c></color>");
        m_position->setMarkup(markup.toString());
        m_position->setBounds(c);
        m_position->layout(g);
    } else {
        // The line stays a child of the view; zero height is what hides it.
        m_position->setBounds(Rect(c.x, c.y, c.width, 0));
    }
    if (m_captionShown) {
        StringBuffer markup;
        markup.append(u"<color f=\"0xffffff\">");
        ServerText::appendPlain(markup, photo.first);
        markup.append(u"</color>");
        m_caption->setMarkup(markup);
        ScrollPane& pane = m_caption->scrollPane();
        // The first layout, at full height, measures the text. In a page 300 high, text of 80
        // shrinks the pane to 80, needs a second layout and sits 220 down, at the bottom edge.
        // Text of 500 keeps the pane at 300, to be scrolled.
        pane.setBounds(c);
        pane.layout(g);
        int32_t textHeight = m_caption->view().bounds().height;
        if (textHeight < pane.bounds().height) {
            pane.bounds().height = textHeight;
            pane.layout(g);
        }
        pane.bounds().y = c.y + c.height - pane.bounds().height;
    }
}

// Covers the whole list, not just the current photo, at the width layoutView uses for its lookup.
void PhotoGalleryScreen::requestImages(int32_t width) {
    for (const std::pair<String, String>& photo : m_photos) {
        ImageCache::instance().imageFor(photo.second, width).requestDownloadAltIfAllowed(0);
    }
}

void PhotoGalleryScreen::setupMenu() { setMenuBar(MenuBarArticle); }

void PhotoGalleryScreen::updateMenu() {
    // At index 4 of 5 this passes false for Next and true for Previous.
    setMenuItem(0, CommandNext, nullptr, m_current + 1 < photoCount(), false);
    setMenuItem(0, CommandPrevious, nullptr, m_current > 0, false);
    if (Controller* d = getDelegate()) d->updateMenu();
}

void PhotoGalleryScreen::handleCommand(int32_t command) {
    switch (command) {
        case CommandPreviousKey:
        case CommandPrevious: previous(); break;
        case CommandNextKey:
        case CommandNext: next(); break;
        case CommandCaption: toggleCaption(); break;
        default:
            if (Controller* d = getDelegate()) d->handleCommand(command);
    }
}

void PhotoGalleryScreen::pointerDown(int32_t, int32_t) { toggleCaption(); }

void PhotoGalleryScreen::onEngineEvent(const EngineEvent& event) {
    // Any finished image passes, whether or not it belongs to this gallery, since the event's
    // picture is not looked at.
    if (event.kind != EventDone || event.code != CodeImageArrived) return;
    repaint();
    requestImages(m_view->getContentBounds().width);
}
