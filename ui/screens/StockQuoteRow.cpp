/*
 * Splits an article title into name, symbol, price and change once, in the constructor, and keeps
 * each in its own text cell. Layout places the cells from right to left, sharing the change
 * column's width with the other rows through the list, and gives what is left to the name and
 * symbol. Painting relies on the styles and bounds that layout set.
 */
#include "ui/screens/StockQuoteRow.h"

#include <algorithm>

#include "platform/graphics/Graphics.h"
#include "ui/screens/QuoteTitle.h"
#include "ui/screens/StockQuoteList.h"
#include "ui/toolkit/ArticleOpener.h"
#include "ui/toolkit/BrandStyles.h"

namespace {

String padded(const String& text) { return String(u" ") + text + u" "; }

}  // namespace

StockQuoteRow::StockQuoteRow(StockQuoteList* list, const ArticleSummary& summary)
    : ListItemElement(list), m_summary(summary), m_quotes(list) {
    const QuoteTitle quote = parseQuoteTitle(summary.title());
    m_name.setText(padded(quote.name));
    if (!quote.symbol.isEmpty()) m_symbol.setText(padded(quote.symbol));
    m_price.setText(padded(quote.price));
    // An unavailable change becomes an empty cell without padding, so that it does not widen the
    // column.
    m_change.setText(quote.change.equals(u"N/A") ? String() : padded(quote.change));
    m_change.setAlignment(WrappedText::AlignRight);
    // Only a leading minus counts as a fall; "N/A" and a zero change are positive.
    m_positive = !quote.change.startsWith(u"-");
}

void StockQuoteRow::layout(Graphics& g) {
    Rect content = getContentBounds();
    content.height += content.y;
    content.y = 0;
    const bool focused = isFocused();

    m_change.setStyle(styleQuoteChange(m_positive, focused));
    // The width is reported before it is read back. In the first pass a row knows only itself and
    // the rows before it: with widths 30 and 42 the first row gets 30, and 42 in the second pass.
    m_quotes->widenChangeColumn(m_change.textWidth(g));
    const int32_t changeWidth = m_quotes->changeWidth();
    m_change.setBounds(Rect(content.x + content.width - changeWidth, 0, changeWidth, 0));
    m_change.layout(g);

    m_price.setStyle(styleQuoteCell(focused));
    const int32_t priceWidth = m_price.textWidth(g);
    m_price.setBounds(Rect(m_change.bounds().x - priceWidth, 0, priceWidth, 0));
    m_price.layout(g);
    // With content at x 4 and 232 wide, a change of 40 and a price of 50 start at 196 and 146,
    // which leaves 142. Wide figures on a narrow screen would make this negative, hence the floor.
    const int32_t remaining = std::max(0, m_price.bounds().x - content.x);

    int32_t inner;
    if (m_symbol.text().isEmpty()) {
        m_name.setStyle(styleQuoteCell(focused));
        m_name.setBounds(Rect(content.x, 0, remaining, 0));
        m_name.layout(g);
        inner = std::max({m_name.bounds().height, m_price.bounds().height, m_change.bounds().height});
    } else {
        m_symbol.setStyle(styleQuoteCell(focused));
        m_symbol.setBounds(Rect(content.x, 0, remaining, 0));
        m_symbol.layout(g);
        m_name.setStyle(styleQuoteCellPlain(focused));
        m_name.setBounds(Rect(content.x, m_symbol.bounds().height, remaining, 0));
        m_name.layout(g);
        inner = std::max({m_symbol.bounds().height, m_price.bounds().height, m_change.bounds().height}) +
                m_name.bounds().height;
    }
    for (WrappedText* cell : {&m_name, &m_price, &m_change, &m_symbol}) cell->bounds().height = inner;
    m_symbol.bounds().y = 4;
    m_price.bounds().y = 4;
    m_change.bounds().y = 4;
    // Added, not assigned, because the name may already sit below the symbol: a symbol 14 high
    // puts it at 18.
    m_name.bounds().y += 4;
    bounds().height = inner + 4;
}

void StockQuoteRow::paint(Graphics& g) {
    Style style = m_name.getStyle();
    const Hsv hsv = rgbToHsv(style.borderColour);
    // Halving the value darkens the border while keeping its hue. The colour comes from the name
    // cell, so it follows the focus.
    style.borderColour = hsvToRgb(hsv.hue, hsv.saturation, hsv.value / 2);
    setStyle(style);
    paintWithWhiteDefault(g);
    m_symbol.paintContentClipped(g);
    m_change.paintContentClipped(g);
    m_price.paintContentClipped(g);
    m_name.paintContentClipped(g);
}

void StockQuoteRow::activate() {
    if (ArticleOpener* opener = m_quotes->opener()) opener->openArticle(m_summary.id(), m_quotes->sourceId());
}
