/*
 * Builds the blank page and makes this controller its owner; the unique pointer keeps the element
 * alive as long as the tab.
 */
#include "ui/screens/PlaceholderTabPage.h"

#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/StyledElement.h"

PlaceholderTabPage::PlaceholderTabPage(Controller* owner)
    : m_owner(owner), m_page(std::make_unique<StyledElement>(styleWhitePage())) {
    m_page->setOwner(this);
    setElement(m_page.get());
}

PlaceholderTabPage::~PlaceholderTabPage() = default;
