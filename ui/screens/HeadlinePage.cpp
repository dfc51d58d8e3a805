/*
 * Chooses a list for a folder, puts it in a scroll pane and walks the rows by key. The list object
 * lasts as long as the page, while attachList() and detachList() fill and clear it. Up and Down
 * first scroll to a selected row that is partly out of view and move the selection only when it is
 * in sight. Article openings are passed to the owning tab.
 */
#include "ui/screens/HeadlinePage.h"

#include "data/store/BookmarkTag.h"
#include "data/store/FolderEntry.h"
#include "ui/screens/FeedTab.h"
#include "ui/screens/HeadlineList.h"
#include "ui/screens/StockQuoteList.h"
#include "ui/screens/ThresholdHeadlineList.h"
#include "ui/toolkit/ScrollPane.h"

HeadlinePage::HeadlinePage(FeedTab* owner, const FolderEntry& entry)
    : m_owner(owner), m_pane(std::make_unique<ScrollPane>(true)) {
    const int32_t tags = entry.tagBits();
    const double id = entry.id();
    // The first matching tag wins, so an entry tagged both stock and feed gets the quote list.
    // Only an entry with none of these tags gets the list with ads enabled.
    if (tags & TagStock) {
        setList(new StockQuoteList(id, this, this));
    } else if (tags & TagFeed) {
        setList(new HeadlineList(id, false, this, this, EmptyHintFeeds));
    } else if (tags & TagKeyword) {
        setList(new HeadlineList(id, false, this, this, EmptyHintKeywords));
    } else if (tags & TagSchedule) {
        setList(new ThresholdHeadlineList(id, false, this, this, EmptyHintKeywords));
    } else {
        setList(new HeadlineList(id, true, this, this, 0));
    }
}

HeadlinePage::HeadlinePage(FeedTab* owner, double savedFolderId)
    : m_owner(owner), m_pane(std::make_unique<ScrollPane>(true)) {
    setList(new HeadlineList(savedFolderId, false, this, this, 0));
}

HeadlinePage::~HeadlinePage() = default;

void HeadlinePage::setList(ListElement* list) {
    m_list = list;
    m_pane->setChild(list);
    m_pane->setOwner(this);
}

void HeadlinePage::attachList() { m_list->attach(); }

void HeadlinePage::detachList() { m_list->reset(); }

bool HeadlinePage::selectedRowAbove() const {
    const Rect row = m_list->getFocusRect();
    // The row is measured inside the list, so the list's y is added before comparing: row y 100 in
    // a list at -120 lies at -20, above a viewport starting at 0. An empty rectangle means no
    // selection and gives false.
    return !row.isEmpty() && row.y + m_list->bounds().y < m_pane->viewportRect().y;
}

bool HeadlinePage::selectedRowBelow() const {
    const Rect row = m_list->getFocusRect();
    const Rect view = m_pane->viewportRect();
    // This compares bottom edges: a row at 180 and 40 high ends at 220, below a view that ends at
    // 200.
    return !row.isEmpty() && row.y + row.height + m_list->bounds().y > view.y + view.height;
}

bool HeadlinePage::moveUp() {
    if (selectedRowAbove()) {
        m_pane->scrollRectIntoViewUp(m_list->getFocusRect());
        return true;
    }
    // When no row is left to select above, the focus goes back to the tab button.
    if (m_list->focusPrevious() && m_list->hasSelection()) return true;
    if (m_owner) m_owner->focusTabButton();
    return true;
}

bool HeadlinePage::moveDown() {
    if (selectedRowBelow()) {
        m_pane->scrollRectIntoViewDown(m_list->getFocusRect());
        return true;
    }
    // False means there is no next row; handleCommand() ignores the result and repaints anyway.
    if (!m_list->focusNext()) return false;
    // The newly selected row may lie outside the view, so it is fetched asked for a second time
    // after the move.
    m_pane->scrollRectIntoViewDown(m_list->getFocusRect());
    return true;
}

Controller* HeadlinePage::activeController() { return m_list->activeController(); }

void HeadlinePage::handleCommand(int32_t command) {
    switch (command) {
    // These two are swallowed here and do not reach the delegate.
    case CommandLastItem:
    case CommandFirstItem:
        break;
    case CommandUp:
        moveUp();
        repaint();
        break;
    case CommandDown:
        moveDown();
        repaint();
        break;
    default:
        DelegatingController::handleCommand(command);
        break;
    }
}

void HeadlinePage::pointerMove(int32_t x, int32_t y) { m_pane->scrollToThumbPos(x, y); }

bool HeadlinePage::scrollUp() {
    // The selected row is brought into view first. Only if that moves nothing does the pane scroll
    // towards the whole list's bounds.
    if (m_pane->scrollRectIntoViewUp(m_list->getFocusRect())) return true;
    return m_pane->scrollRectIntoViewUp(m_list->getLocalBounds());
}

bool HeadlinePage::scrollDown() {
    if (m_pane->scrollRectIntoViewDown(m_list->getFocusRect())) return true;
    return m_pane->scrollRectIntoViewDown(m_list->getLocalBounds());
}

Controller* HeadlinePage::getDelegate() { return m_owner; }

Element* HeadlinePage::getElement() { return m_pane.get(); }

bool HeadlinePage::openerQuery() { return m_owner ? m_owner->openerQuery() : false; }

void HeadlinePage::openArticle(double articleId, double folderId) {
    if (m_owner) m_owner->openArticle(articleId, folderId);
}

void HeadlinePage::openerNotify() {
    if (m_owner) m_owner->openerNotify();
}
