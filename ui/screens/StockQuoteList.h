#pragma once
// The list of a category tagged "stock": one row per quote, with the prices and changes lined
// up in right-hand columns. The change column is as wide as the widest change laid out.
#include <cstdint>

#include "ui/toolkit/ListElement.h"

class StockQuoteList : public ListElement {
public:
    // owner: the headline page, also the delegate. Ads on, the default empty hint.
    StockQuoteList(double folderId, Controller* owner, ArticleOpener* opener);

    // Two passes: the first finds the change column's width, the second lays out with it.
    void layout(Graphics& g) override;

    int32_t changeWidth() const { return m_changeWidth; }
    void widenChangeColumn(int32_t width) {
        if (width > m_changeWidth) m_changeWidth = width;
    }

protected:
    ListItemElement* createRow(const ArticleSummary& record, bool focusedBefore) override;

private:
    int32_t m_changeWidth = 0;
};
