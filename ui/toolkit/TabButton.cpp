/*
 * Sizes, styles and paints one caption and passes presses on to the bar. Layout picks the style
 * and measures with its font; painting then shortens a copy of the caption from the cuts last set
 * with setCuts, leaving the stored text whole. Whether the button is current is not stored here
 * but asked of the bar each time.
 */
#include "ui/toolkit/TabButton.h"

#include <algorithm>

#include "platform/graphics/Graphics.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/Image.h"
#include "ui/toolkit/Tab.h"
#include "ui/toolkit/TabBar.h"

namespace {

constexpr int32_t Margin = 5;
constexpr int32_t ExtraWidth = 10;
const char16_t* const Ellipsis = u"...";

}  // namespace

TabButton::TabButton(const String& caption, Tab* page, TabBar* bar, const String& styleClass)
    : TabButton(ImageHolder(), caption, page, bar, styleClass) {}

TabButton::TabButton(const ImageHolder& icon, const String& caption, Tab* page, TabBar* bar,
                     const String& styleClass)
    : m_caption(caption), m_icon(icon), m_page(page), m_bar(bar) {
    m_name = styleClass;
    setOwner(page != nullptr ? page->controller() : nullptr);
}

bool TabButton::isCurrent() const { return m_bar != nullptr && m_bar->current() == this; }

void TabButton::layout(Graphics&) {
    // The style comes before the measuring because its font decides the width: a caption 40 wide
    // with an icon 16 wide gives a button of 50.
    setStyle(styleForTabClass(m_name, isCurrent(), isFocused(), !isTabBarLocked()));
    int32_t captionWidth = m_style.font.stringWidth(m_caption);
    setSize(std::max(captionWidth, m_icon.width()) + ExtraWidth, bounds().height);
}

String TabButton::visibleCaption(int32_t& start) const {
    const FontSpec& font = m_style.font;
    int32_t width = bounds().width;
    String text = m_caption;
    start = Margin;
    // With 12 cut off and "..." 9 wide, the text starts at 17 and loses leading characters until
    // at least 21 pixels are gone, so the rest stays close to its place in the full caption.
    if (m_cutLeft >= Margin) {
        start = m_cutLeft + Margin;
        int32_t cover = font.stringWidth(String(Ellipsis)) + m_cutLeft;
        int removed = 0;
        while (removed < text.length() && font.spanWidth(text, 0, removed) < cover) {
            ++removed;
        }
        text = String(Ellipsis) + text.substringFrom(removed);
    }
    int32_t limit = width - Margin;
    // A right cut of up to 5 takes only the blank margin, so the caption needs no "..." there.
    if (m_cutRight > Margin) {
        limit = width - m_cutRight;
        // Characters go from just before the "...", last first, until the text fits.
        String body = text;
        while (body.length() > 0 && font.stringWidth(body + Ellipsis) > limit - start) {
            body = body.left(body.length() - 1);
        }
        text = body + Ellipsis;
    }
    // This can leave nothing when not even one character fits; paint then draws no text.
    while (text.length() > 0 && font.stringWidth(text) > limit - start) {
        text = text.substringFrom(1);
    }
    return text;
}

void TabButton::paint(Graphics& g) {
    int32_t top = Margin;
    if (Image* icon = m_icon.image()) {
        g.drawImage(icon, (bounds().width - m_icon.width()) / 2, Margin);
        top += m_icon.height();
    }
    int32_t start = Margin;
    String text = visibleCaption(start);
    if (!text.isEmpty()) {
        g.drawString(text, m_style.font, start, top);
    }
}

void TabButton::onPointerDown(int32_t, int32_t) {
    if (m_bar != nullptr) {
        m_bar->selectTab(this);
    }
}

void TabButton::deactivate() {
    setFocused(false);
    if (m_page != nullptr) {
        m_page->deselect();
    }
}
