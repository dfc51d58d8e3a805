/*
 * Moves through a marked-up text and its links by keys and pointer. Up and down first bring a
 * partly hidden selected link fully into view, then select the nearest visible link in that
 * direction, then scroll the text by a line or a page; when none of this moves anything, the
 * command goes to the delegate. The link and line rectangles are compared in the view's own
 * coordinates, which visibleRect derives from how far the pane has shifted the view.
 */
#include "ui/toolkit/RichTextPanel.h"

#include <algorithm>

#include "platform/services/SettingsStore.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/ScrollPane.h"

RichTextPanel::RichTextPanel()
    : m_view(new RichTextView()), m_pane(std::make_unique<ScrollPane>(m_view, true)) {
    m_view->setOwner(this);
    m_pane->setOwner(this);
    setElement(m_pane.get());
}

RichTextPanel::~RichTextPanel() = default;

void RichTextPanel::setMarkup(const String& markup) { m_view->setMarkup(markup); }

void RichTextPanel::setMarkup(const StringBuffer& markup) { m_view->setMarkup(markup.toString()); }

void RichTextPanel::setStyle(const Style& style) {
    m_pane->setStyle(style);
    m_view->setStyle(style);
}

// The view's position goes negative as the text scrolls, so negating it gives the part on show: a
// view at y -120 in a viewport 200 high shows 120 to 320.
Rect RichTextPanel::visibleRect() const {
    const Rect viewport = m_pane->viewportRect();
    return Rect(-m_view->bounds().x, -m_view->bounds().y, viewport.width, viewport.height);
}

bool RichTextPanel::isLinkVisible(int32_t index) const {
    if (!m_view->isLinkLaidOut(index)) return false;
    Rect overlap = m_view->linkRect(index);
    overlap.intersect(visibleRect());
    return !overlap.isEmpty();
}

bool RichTextPanel::moveUp() {
    const int32_t selected = m_view->selectedLink();
    if (selected >= 0 && isLinkVisible(selected)) {
        // A partly hidden selected link is shown whole first.
        if (m_pane->scrollRectIntoViewUp(m_view->linkRect(selected))) return true;
    }
    // With nothing selected (-1) this loop does not run and the text scrolls, whereas moveDown
    // then starts at link 0.
    for (int32_t i = selected - 1; i >= 0; --i) {
        if (isLinkVisible(i)) {
            m_view->selectLink(i);
            m_pane->scrollRectIntoViewUp(m_view->linkRect(i));
            return true;
        }
    }
    return scrollUp();
}

bool RichTextPanel::moveDown() {
    const int32_t selected = m_view->selectedLink();
    if (selected >= 0 && isLinkVisible(selected)) {
        if (m_pane->scrollRectIntoViewDown(m_view->linkRect(selected))) return true;
    }
    for (int32_t i = selected + 1; i < m_view->links().count(); ++i) {
        if (isLinkVisible(i)) {
            m_view->selectLink(i);
            m_pane->scrollRectIntoViewDown(m_view->linkRect(i));
            return true;
        }
    }
    return scrollDown();
}

bool RichTextPanel::scrollUp() {
    Rect r = visibleRect();
    const int32_t bottom = r.y + r.height;
    const int32_t contentTop = m_view->style().hasSide(Style::BorderTop) ? 1 : 0;
    const int32_t i = m_view->lineAt(r.y);
    if (i < 0) return false;
    int32_t top = r.y;
    if (settings().getBool(PageScrollingSetting)) {
        top = contentTop;
        const int32_t j = m_view->lineRect(i).y < 0 ? i + 1 : i;
        if (j < m_view->lines().count()) {
            // The line now at the top ends up at the bottom of the viewport.
            top = r.y - r.height + m_view->lineRect(j).height;
        }
    } else {
        // A line cut off at the top is completed first: with the visible part starting at 300, a
        // line starting at 290 gives 290, while one starting at 300 gives the start of the line
        // before it.
        const Rect line = m_view->lineRect(i);
        if (line.y < r.y) {
            top = line.y;
        } else if (i > 0) {
            top = m_view->lineRect(i - 1).y;
        }
    }
    // A page step near the start can overshoot it: 50 - 200 + 20 is -130, which is raised to 0, or
    // to 1 under a top border.
    top = std::max(top, contentTop);
    r.y = top;
    r.height = bottom - top;
    return m_pane->scrollRectIntoViewUp(r);
}

bool RichTextPanel::scrollDown() {
    Rect r = visibleRect();
    int32_t bottom = r.y + r.height;
    const int32_t i = m_view->lineAt(bottom);
    if (i < 0) return false;
    if (settings().getBool(PageScrollingSetting)) {
        // The line at the bottom comes to the top.
        const Rect content = m_view->getContentBounds();
        r.y = m_view->lineRect(i).y;
        bottom = content.y + content.height;
    } else {
        // Goes on until a line ends below the viewport: with the bottom at 500, a line ending at
        // 500 is passed over and the next, ending at 520, sets the new bottom.
        for (int32_t k = i; k < m_view->lines().count(); ++k) {
            const Rect line = m_view->lineRect(k);
            const int32_t lineBottom = line.y + line.height;
            const bool below = lineBottom > bottom;
            bottom = lineBottom;
            if (below) break;
        }
    }
    r.height = bottom - r.y;
    return m_pane->scrollRectIntoViewDown(r);
}

void RichTextPanel::handleCommand(int32_t command) {
    switch (command) {
    case CommandUp:
        if (!moveUp() && m_delegate) m_delegate->handleCommand(command);
        break;
    case CommandDown:
        if (!moveDown() && m_delegate) m_delegate->handleCommand(command);
        break;
    case CommandOpen:
        m_view->openSelectedLink();  // a link action may end this panel
        break;
    default:
        if (m_delegate) m_delegate->handleCommand(command);
        break;
    }
}

void RichTextPanel::pointerUp(int32_t, int32_t) {}

void RichTextPanel::pointerMove(int32_t x, int32_t y) { m_pane->scrollToThumbPos(x, y); }
