/*
 * Shows one article as a list row and turns focus, menu choices and commands into engine tasks.
 * Layout builds the markup from the article's flags, picks the thumbnail and sets the row height;
 * paint then only positions and draws what layout left. The summary is the row's own copy and is
 * not changed here: tasks carry the article's id to the engine. Commands the row does not know go
 * to its list, which passes on what it does not handle itself.
 */
#include "ui/screens/HeadlineItem.h"

#include <algorithm>
#include <cstdlib>

#include "data/engine/Engine.h"
#include "data/engine/EngineTask.h"
#include "data/engine/UsageStats.h"
#include "data/store/BookmarkTable.h"
#include "platform/core/StringBuffer.h"
#include "platform/graphics/Graphics.h"
#include "platform/services/SettingsStore.h"
#include "ui/screens/HeadlineList.h"
#include "ui/screens/ServerText.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/ArticleOpener.h"
#include "ui/toolkit/Image.h"
#include "ui/toolkit/ImageCache.h"
#include "ui/toolkit/MarkupBuilder.h"
#include "ui/toolkit/ScreenWidthImages.h"

namespace {

constexpr int32_t CommandSelect = 5;
constexpr int32_t CommandSave = 2011;
constexpr int32_t CommandUnsave = 2012;
constexpr int32_t CommandMarkRead = 2019;
constexpr int32_t CommandMarkUnread = 2020;
constexpr int32_t CommandDelete = 2023;

const String& iconMarkup(const char16_t* name) {
    // Built once and kept for the run.
    static const String* newIcon = new String(makeImageTag(String(u"g12.png 7")) + u" ");
    static const String* seenIcon = new String(makeImageTag(String(u"g12.png 10")) + u" ");
    static const String* savedIcon = new String(makeImageTag(String(u"g12.png 3")) + u" ");
    // The first letter must be tested first: "new" and "seen" both have 'e' as second letter,
    // while "saved" has 'a' and falls through to the last return.
    if (name[0] == u'n') return *newIcon;
    if (name[1] == u'e') return *seenIcon;
    return *savedIcon;
}

// A logo is a picture name unless it starts with "none:", after which plain text may follow.
// "none:Daily" shows the text Daily, and a bare "none:" shows nothing.
bool logoIsImage(const String& logo) { return !logo.isEmpty() && !logo.startsWith(u"none:"); }

// This is also true for picture names, so buildMarkup() has to ask logoIsImage() first.
bool logoIsText(const String& logo) { return !logo.isEmpty() && !logo.equals(u"none:"); }

}  // namespace

const String& HeadlineItem::iconNewMarkup() { return iconMarkup(u"new"); }

const String& HeadlineItem::iconSeenMarkup() { return iconMarkup(u"seen"); }

const String& HeadlineItem::iconSavedMarkup() { return iconMarkup(u"saved"); }

HeadlineItem::HeadlineItem(HeadlineList* list, const ArticleSummary& summary, bool seenThisVisit)
    : ListItemElement(list),
      m_summary(summary),
      m_headlines(list),
      m_outsideSavedList(list->sourceId() != HeadlineList::SavedFolderId),
      m_seenThisVisit(seenThisVisit) {}

String HeadlineItem::buildMarkup() const {
    StringBuffer markup;
    if (settings().getInt(HideStateIconSetting) == 0) {
        // The visit flag wins over the summary, which may still say unseen after the focus has
        // been here. An article seen on an earlier visit gets neither icon.
        if (m_seenThisVisit) {
            markup.append(iconSeenMarkup());
        } else if (!m_summary.seen()) {
            markup.append(iconNewMarkup());
        }
    }
    if (m_summary.saved() && m_outsideSavedList) markup.append(iconSavedMarkup());
    if (!m_summary.read()) markup.append(u"<b>");
    ServerText::appendPlain(markup, m_summary.title());
    if (!m_summary.read()) markup.append(u"</b>");

    const String& logo = m_summary.logo();
    if (logoIsImage(logo)) {
        // A logo that is no valid picture name is dropped, and the row shows its title alone.
        if (!ServerText::isPictureName(logo)) return markup.toString();
        ImageCache::instance().imageFor(logo, -1).requestDownloadIfAllowed(0);
        MarkupBuilder builder(markup);
        builder.br();
        builder.imageWithAttributes(logo, String(u"align=\"left\""));
    } else if (logoIsText(logo)) {
        MarkupBuilder builder(markup);
        builder.br();
        // The 5 skips the prefix "none:".
        ServerText::appendPlain(markup, logo.substringFrom(5));
    }
    return markup.toString();
}

void HeadlineItem::layout(Graphics& g) {
    Style style = styleListRow(isFocused());
    const Hsv hsv = rgbToHsv(style.borderColour);
    // Half the brightness with the same hue and saturation gives a darker border of the same
    // colour.
    style.borderColour = hsvToRgb(hsv.hue, hsv.saturation, hsv.value / 2);
    setStyle(style);

    m_thumbnail = n70Image();
    int32_t w = m_thumbnail.width();
    if (!m_summary.thumbnail().isEmpty()) {
        // The crop size follows the default picture's width. If that is 0 or 1, three font heights
        // serve instead, so a font 14 high gives 42.
        const int32_t size = w > 1 ? w : 3 * getFontSpec().heightOnCurrentSurface();
        ImageHolder picture = ImageCache::instance().croppedImageFor(m_summary.thumbnail(), size);
        picture.requestDownloadIfAllowed(0);
        // Until the download is there the default picture stays, and a later layout makes the
        // switch.
        if (picture.isLoaded()) {
            m_thumbnail = picture;
            w = picture.width();
        }
    }
    // A width below 2 counts as no picture and lets the text start at 0; a picture 42 wide moves
    // it to 46.
    const int32_t textOffset = w < 2 ? 0 : w + 4;
    const ImageHolder menuIcon = menuIconImage();
    const int32_t minHeight = std::max(menuIcon.height(), m_thumbnail.height() + 4);

    // The text takes the row's ink; the row paints the background itself.
    Style textStyle;
    textStyle.font = style.font;
    if (m_view == nullptr) m_view = std::make_unique<RichTextView>();
    m_view->setStyle(textStyle);
    m_view->setMarkup(buildMarkup());
    const Rect content = getContentBounds();
    // With content 240 wide, a menu icon of 10 and an offset of 46, the text gets 184. The lower
    // limit of 0 keeps a very narrow row from asking for a negative width. The height comes from
    // the view's own layout.
    m_view->setBounds(Rect(textOffset, 0, std::max(0, content.width - menuIcon.width() - textOffset), 0));
    m_view->setMargins(4, 4);
    m_view->layout(g);
    // The row is as high as its text, but never lower than the menu icon or the thumbnail plus 4.
    setOuterHeight(std::max(m_view->bounds().height, minHeight));
}

void HeadlineItem::paint(Graphics& g) {
    const Rect content = getContentBounds();
    if (!m_thumbnail.isEmpty()) {
        g.drawImage(m_thumbnail.image(), content.x + 2,
                    content.y + std::abs(content.height - m_thumbnail.height()) / 2 + 1);
    }
    const ImageHolder menuIcon = menuIconImage();
    if (!menuIcon.isEmpty()) {
        g.drawImage(menuIcon.image(), content.x + content.width - menuIcon.width(),
                    content.y + (content.height - menuIcon.height()) / 2);
    }
    // Before the first layout there is no text view, and only the images can be drawn.
    if (m_view == nullptr) return;
    // The text is centred here because the row height is known only after the text was laid out.
    m_view->bounds().y = content.y + (content.height - m_view->bounds().height) / 2;
    m_view->paintClipped(g);
}

void HeadlineItem::setFocused(bool focused) {
    if (focused && !m_summary.seen()) {
        // This is set even without an engine, so the icon changes at the next layout in either
        // case.
        m_seenThisVisit = true;
        if (Engine* engine = Engine::instance()) {
            // Without a directory there is no folder name to count under, but the article is still
            // posted as seen.
            if (BookmarkTable* directory = engine->directory()) {
                engine->usage().add(directory->folderName(m_headlines->sourceId()), 1, 0, 0);
            }
            engine->post(TaskMarkSeen, m_summary.id(), 0);
        }
    }
    ListItemElement::setFocused(focused);
}

void HeadlineItem::activate() {
    if (ArticleOpener* opener = m_headlines->opener()) opener->openArticle(m_summary.id(), m_headlines->sourceId());
}

void HeadlineItem::setupMenu() { m_headlines->setupMenu(); }

void HeadlineItem::updateMenu() {
    // The list adds its entries first, then the row its own. Of each pair only the command that
    // fits the summary's flags is enabled.
    m_headlines->updateMenu();
    auto enable = [this](int32_t command) { setMenuItem(MenuPopup, command, nullptr, true, false); };
    enable(CommandOpen);
    enable(m_summary.read() ? CommandMarkUnread : CommandMarkRead);
    enable(CommandDelete);
    enable(m_summary.saved() ? CommandUnsave : CommandSave);
}

void HeadlineItem::post(int32_t task) {
    if (Engine* engine = Engine::instance()) engine->post(task, m_summary.id(), 0);
}

void HeadlineItem::handleCommand(int32_t command) {
    switch (command) {
    case CommandSelect:
    case CommandOpen:
        activate();
        break;
    // Both commands of a pair post the same toggle, so the row does not check the flag here;
    // updateMenu() decides which one is offered.
    case CommandSave:
    case CommandUnsave:
        post(TaskToggleSaved);
        break;
    case CommandMarkRead:
    case CommandMarkUnread:
        post(TaskToggleUnread);
        break;
    case CommandDelete:
        post(TaskDeleteArticle);
        break;
    default:
        m_headlines->handleCommand(command);
        break;
    }
}
