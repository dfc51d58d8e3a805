#pragma once
// One stock quote of a StockQuoteList: the symbol in bold over the plain company name (or the
// name alone), the price, and the change right-aligned in green, or red when it falls. Enter,
// "5" and a tap open the quote's article like a headline.
#include "data/store/ArticleSummary.h"
#include "ui/toolkit/ListItemElement.h"
#include "ui/toolkit/WrappedText.h"

class StockQuoteList;

class StockQuoteRow : public ListItemElement {
public:
    StockQuoteRow(StockQuoteList* list, const ArticleSummary& summary);

    void layout(Graphics& g) override;
    void paint(Graphics& g) override;
    void activate() override;
    double rowId() override { return m_summary.id(); }

    bool positive() const { return m_positive; }
    const WrappedText& nameCell() const { return m_name; }
    const WrappedText& priceCell() const { return m_price; }
    const WrappedText& changeCell() const { return m_change; }
    const WrappedText& symbolCell() const { return m_symbol; }

private:
    ArticleSummary m_summary;
    WrappedText m_name;
    WrappedText m_price;
    WrappedText m_change;
    WrappedText m_symbol;
    StockQuoteList* m_quotes;
    bool m_positive;
};
