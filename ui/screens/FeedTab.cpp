#include "ui/screens/FeedTab.h"

#include "platform/core/StringBuffer.h"
#include "ui/screens/HeadlinePage.h"
#include "ui/toolkit/TabButton.h"

namespace {

constexpr int32_t StringSelectYourNews = 2419;

}  // namespace

FeedTab::FeedTab(Controller* owner, ArticleOpener* opener, const FolderEntry& entry)
    : m_owner(owner), m_opener(opener) {
    m_page = std::make_unique<HeadlinePage>(this, entry);
}

FeedTab::FeedTab(Controller* owner, ArticleOpener* opener, double savedFolderId)
    : m_owner(owner), m_opener(opener) {
    m_page = std::make_unique<HeadlinePage>(this, savedFolderId);
}

FeedTab::~FeedTab() {
    m_content.setPageElement(nullptr);
    m_content.setHeader(nullptr);
}

bool FeedTab::buttonFocused() const { return m_button && m_button->isFocused(); }

void FeedTab::select() {
    m_page->attachList();
    m_content.setPageElement(m_page->getElement());
}

void FeedTab::deselect() {
    m_content.setPageElement(nullptr);
    m_page->detachList();
    m_content.setHeader(nullptr);
    if (m_button) m_button->setFocused(false);
}

Controller* FeedTab::activeController() {
    if (buttonFocused()) return this;
    return m_page->activeController();
}

void FeedTab::updateMenu() { DelegatingController::updateMenu(); }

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

void FeedTab::openManagement() {}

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
    title.append(entry.name());
    title.append(u':');
    return title.toString();
}
