/*
 * Shows a category's headline page and, where the category can be managed, a management screen
 * that m_content holds as its header. The constructor picks that screen from the category's tags;
 * select and deselect plug the elements into m_content and take them out. A shown header means
 * that this tab holds the tab-bar lock: openManagement sets both, and onManagementDone or
 * closeManagementLock clears both.
 */
#include "ui/screens/FeedTab.h"

#include "data/store/BookmarkTag.h"
#include "platform/core/MethodCallback.h"
#include "platform/core/StringBuffer.h"
#include "ui/screens/CustomFeedsScreen.h"
#include "ui/screens/FeedSelectionScreen.h"
#include "ui/screens/HeadlinePage.h"
#include "ui/screens/KeywordFeedsScreen.h"
#include "ui/toolkit/TabBar.h"
#include "ui/toolkit/TabButton.h"

namespace {

constexpr int32_t StringSelectYourNews = 2419;

}  // namespace

FeedTab::FeedTab(Controller* owner, ArticleOpener* opener, const FolderEntry& entry)
    : m_owner(owner), m_opener(opener) {
    m_page = std::make_unique<HeadlinePage>(this, entry);
    const int32_t tags = entry.tagBits();
    // The order of the tests decides when tags combine: TagReadOnly with TagFeed gives no
    // management screen, TagFeed with TagKeyword gives the custom-feeds screen.
    if ((tags & (TagReadOnly | TagStock)) != 0 || entry.mark()) {
        // Nothing to manage.
    } else if ((tags & TagFeed) != 0) {
        m_management = std::make_unique<CustomFeedsScreen>(entry, this, makeCloseCallback());
    } else if ((tags & TagKeyword) != 0) {
        m_management = std::make_unique<KeywordFeedsScreen>(entry, this, makeCloseCallback());
    } else {
        m_management = std::make_unique<FeedSelectionScreen>(entry, this, makeCloseCallback());
    }
}

FeedTab::FeedTab(Controller* owner, ArticleOpener* opener, double savedFolderId)
    : m_owner(owner), m_opener(opener) {
    m_page = std::make_unique<HeadlinePage>(this, savedFolderId);
}

FeedTab::~FeedTab() {
    closeManagementLock();
    // m_content is declared before the page and the management screen, so it is destroyed after
    // them; clearing its pointers keeps it from holding elements that are gone.
    m_content.setPageElement(nullptr);
    m_content.setHeader(nullptr);
}

// An open management screen holds the tab-switch lock; a tab that is left or goes away (its
// category dropped out of a newly stored directory) takes the lock with it.
void FeedTab::closeManagementLock() {
    // With no header shown this tab has set no lock, and one held by another tab must stay.
    if (!m_content.headerShown()) return;
    m_content.setHeaderShown(false);
    setTabBarLocked(false);
}

bool FeedTab::buttonFocused() const { return m_button && m_button->isFocused(); }

void FeedTab::select() {
    m_page->attachList();
    m_content.setPageElement(m_page->getElement());
    if (m_management) m_content.setHeader(m_management->getElement());
}

void FeedTab::deselect() {
    m_content.setPageElement(nullptr);
    m_page->detachList();
    m_content.setHeader(nullptr);
    if (m_management) m_management->unload();
    // Leaving the tab closes an open management screen without calling save().
    closeManagementLock();
    if (m_button) m_button->setFocused(false);
}

// A focused tab button takes precedence, then an open management screen, then the headline page.
Controller* FeedTab::activeController() {
    if (buttonFocused()) return this;
    if (m_management && m_content.headerShown()) return m_management->activeController();
    return m_page->activeController();
}

void FeedTab::updateMenu() {
    DelegatingController::updateMenu();
    if (m_management) setMenuItem(MenuPopup, CommandConfigureTab, nullptr, true, false);
}

void FeedTab::handleCommand(int32_t command) {
    if (command == CommandDown) {
        if (m_page->moveDown() && m_button) m_button->setFocused(false);
        repaint();
    } else if (command == CommandOpen || command == CommandConfigureTab) {
        openManagement();
    } else {
        DelegatingController::handleCommand(command);
    }
}

void FeedTab::openManagement() {
    if (!m_management) return;
    if (m_content.headerShown()) {
        // With the screen already open the command means save; lock and header stay until the done
        // callback runs onManagementDone.
        m_management->save();
        return;
    }
    if (m_button) m_button->setFocused(false);
    setTabBarLocked(true);
    m_content.setHeaderShown(true);
    m_management->load();
}

Callback* FeedTab::makeCloseCallback() { return new MethodCallback<FeedTab>(this, &FeedTab::onManagementDone); }

void FeedTab::onManagementDone() {
    setTabBarLocked(false);
    m_content.setHeaderShown(false);
    if (m_management) m_management->unload();
    repaint();
}

void FeedTab::focusTabButton() {
    if (m_button) m_button->setFocused(true);
}

bool FeedTab::openerQuery() { return m_opener ? m_opener->openerQuery() : false; }

void FeedTab::openArticle(double articleId, double folderId) {
    if (m_opener) m_opener->openArticle(articleId, folderId);
}

void FeedTab::openerNotify() {
    if (m_opener) m_opener->openerNotify();
}

String subTabTitle(const FolderEntry& entry) {
    StringBuffer title;
    title.appendResource(StringSelectYourNews);
    // No space is added here: the name follows the resource text directly, and "Sport" ends the
    // title as "Sport:".
    title.append(entry.name());
    title.append(u':');
    return title.toString();
}
