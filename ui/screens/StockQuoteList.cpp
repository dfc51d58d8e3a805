/*
 * Makes one quote row per article and lays the rows out twice to align their columns.
 */
#include "ui/screens/StockQuoteList.h"

#include "ui/screens/StockQuoteRow.h"

StockQuoteList::StockQuoteList(double folderId, Controller* owner, ArticleOpener* opener)
    : ListElement(folderId, true, owner, opener, 0) {}

ListItemElement* StockQuoteList::createRow(const ArticleSummary& record, bool) {
    return new StockQuoteRow(this, record);
}

void StockQuoteList::layout(Graphics& g) {
    // Starting from zero lets the column narrow again, since widenChangeColumn only raises it:
    // widths 30, 42 and 25 give 42.
    m_changeWidth = 0;
    ListElement::layout(g);
    ListElement::layout(g);
}
