/*
 * Writes the ad's markup once, on construction, and leaves its layout and painting to an inner
 * rich-text view. The banner is its own owner and the view's, so what either sends to its owner
 * arrives here. A press through the element or the controller side and the open command all end in
 * openLink. Layout takes the height from the view and must come before paint, which centres the
 * arrow tile in it.
 */
#include "ui/toolkit/AdBanner.h"

#include "platform/core/StringBuffer.h"
#include "platform/graphics/Graphics.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/Image.h"
#include "ui/toolkit/ImageCache.h"
#include "ui/toolkit/MarkupBuilder.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/ScreenWidthImages.h"

AdBanner::AdBanner(Controller* list, const AdContent& ad)
    : m_list(list), m_ad(ad), m_view(std::make_unique<RichTextView>()), m_link(ad.link) {
    setOwner(this);
    setFocusable(true);
    m_view->setOwner(this);

    // The placeholder has no picture to look up or fetch.
    ImageHolder picture;
    if (!ad.image.isEmpty()) {
        picture = ImageCache::instance().imageFor(ad.image, -1);
        picture.requestDownloadIfAllowed(0);
    }

    StringBuffer markup;
    MarkupBuilder builder(markup);
    const int32_t depth = builder.openCentre();
    builder.image(String(u"ad.png"));
    builder.br();
    builder.image(ad.image);
    builder.br();
    builder.append(ad.text);
    // A text without width or a picture whose width is still 0 adds no further break, which keeps
    // an empty line out of the page.
    if (m_view->getFontSpec().stringWidth(ad.text) > 0 && picture.width() > 0) builder.br();
    builder.image(String(u"ad_b.png"));
    builder.br();
    builder.closeTo(depth);
    m_view->setMarkup(markup.toString());
}

AdBanner::~AdBanner() = default;

void AdBanner::layout(Graphics& g) {
    setStyle(styleListRow(focusedElement() == this));
    Rect area = getLocalBounds();
    // The view gives up the tile's width, so the text wraps before the strip at the right edge
    // where paint draws the arrow.
    area.width -= menuStripFrame1().width();
    m_view->layoutIn(g, area);
    bounds().height = m_view->bounds().height;
}

void AdBanner::paint(Graphics& g) {
    m_view->paintClipped(g);
    const ImageHolder tile = menuStripFrame1();
    g.drawImage(tile.image(), bounds().width - tile.width(), (bounds().height - tile.height()) / 2);
}

void AdBanner::onPointerDown(int32_t, int32_t) { openLink(); }

void AdBanner::handleCommand(int32_t command) {
    if (command == CommandOpen) {
        openLink();
    } else {
        DelegatingController::handleCommand(command);
    }
}

void AdBanner::pointerDown(int32_t, int32_t) { openLink(); }

void AdBanner::openLink() {
    // The placeholder has an empty link, so choosing it does nothing. The hook is tested as well,
    // because it may be unset.
    if (m_link.isEmpty()) return;
    const RichTextView::LinkHooks hooks = RichTextView::linkHooks();
    if (hooks.openUrl) hooks.openUrl(m_link);
}
