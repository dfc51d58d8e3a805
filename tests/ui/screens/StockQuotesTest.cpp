// Stock quote titles cut into their fields, and the quote rows: cells, colours of the change and
// one change column for all rows.
#include <memory>
#include <string>
#include <vector>

#include "PagesHarness.h"
#include "data/store/BookmarkTag.h"
#include "platform/core/Utf8.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "tests/ui/toolkit/RecordingController.h"
#include "tests/ui/toolkit/ToolkitCanvas.h"
#include "ui/screens/FeedTab.h"
#include "ui/screens/HeadlinePage.h"
#include "ui/screens/QuoteTitle.h"
#include "ui/screens/StockQuoteList.h"
#include "ui/screens/StockQuoteRow.h"
#include "ui/toolkit/ArticleOpener.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/ScrollPane.h"

namespace {

// Checks how a quote title is cut into fields, then how those fields reach the rows of a stock
// folder. The fixture starts an engine and gives drawing a 240 x 320 surface; the row test stores
// four articles in folder 30, selects a FeedTab tagged TagStock and lays its page out before
// reading cells. One row is then activated, and the opener records which article and folder were
// asked for.
TEST(QuoteTitles, AreCutIntoNameSymbolPriceAndChange) {
    // The last two words are expected as change and price, even when they look like a symbol:
    // "Empty parens (x) ()" gives price "(x)" and change "()". A title without spaces is all name.
    // symbolExpected is false just for the three titles holding "()" with nothing between; "( )"
    // with a blank leaves the symbol empty but still expected.
    struct Case {
        const char16_t* title;
        const char* name;
        const char* symbol;
        const char* price;
        const char* change;
        bool symbolExpected;
    } cases[] = {
        {u"Saltmarsh Rope Works (SRW) 12.40 +0.35", "Saltmarsh Rope Works", "SRW", "12.40", "+0.35", true},
        {u"Lamplight Energy (LLE) 0.88 N/A", "Lamplight Energy", "LLE", "0.88", "N/A", true},
        {u"Quay Exchange index () 1042.6 +4.1", "Quay Exchange index", "", "1042.6", "+4.1", false},
        {u"Nospaces", "Nospaces", "", "", "", true},
        {u"Empty parens (x) ()", "Empty parens", "", "(x)", "()", false},
        {u"Name () 1 2", "Name", "", "1", "2", false},
        {u"Odd ( ) 1 2", "Odd", "", "1", "2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(String(c.title)));
        QuoteTitle quote = parseQuoteTitle(String(c.title));
        EXPECT_EQ(toUtf8(quote.name), c.name);
        EXPECT_EQ(toUtf8(quote.symbol), c.symbol);
        EXPECT_EQ(toUtf8(quote.price), c.price);
        EXPECT_EQ(toUtf8(quote.change), c.change);
        EXPECT_EQ(quote.symbolExpected, c.symbolExpected);
    }
}

// Records each request as an article and folder pair, so a test can see what a row asked to open.
struct NoOpener : ArticleOpener {
    bool openerQuery() override { return false; }
    void openArticle(double articleId, double folderId) override { opened.push_back({articleId, folderId}); }
    void openerNotify() override {}
    std::vector<std::pair<double, double>> opened;
};

class StockQuotes : public PagesHarness {
protected:
    void SetUp() override {
        PagesHarness::SetUp();
        startEngine();
        setCurrentSurface(&canvas.surface);
    }
    // The current surface is a bare pointer into canvas, a member that is destroyed after
    // TearDown, so it is cleared here first.
    void TearDown() override {
        setCurrentSurface(nullptr);
        PagesHarness::TearDown();
    }
    ToolkitCanvas canvas{240, 320};
    RecordingController root;
    NoOpener opener;
};

TEST_F(StockQuotes, RowsShowTheirCellsWithOneChangeColumnAndOpenTheirArticle) {
    // The dates fall by 100 from id 1 to id 4, newest first, which is the order expected of the
    // rows: rows[n] is article n + 1. The titles cover a rise, a fall, a change of N/A and an
    // empty symbol.
    store({.id = 1, .folder = 30, .date = 1700000300, .title = u"Saltmarsh Rope Works (SRW) 12.40 +0.35"});
    store({.id = 2, .folder = 30, .date = 1700000200, .title = u"Gannet Ferries (GNF) 8.05 -10.12"});
    store({.id = 3, .folder = 30, .date = 1700000100, .title = u"Lamplight Energy (LLE) 0.88 N/A"});
    store({.id = 4, .folder = 30, .date = 1700000000, .title = u"Quay Exchange index () 1042.6 +4.1"});
    reload(30);
    FeedTab tab(&root, &opener, FolderEntry(30, String(u"Markets"), String(u"Markets"), String(), String(),
                                            TagStock, false));
    tab.select();
    // The folder's TagStock has to give the page a quote list; with another list type the cast
    // yields null and the test stops here.
    auto* list = dynamic_cast<StockQuoteList*>(tab.page().list());
    ASSERT_NE(list, nullptr);
    Graphics g(canvas.surface);
    // The cell widths compared below are read from bounds, so the page needs its size and a layout
    // pass first.
    tab.page().getElement()->setBounds(Rect(0, 0, 240, 320));
    tab.page().getElement()->layout(g);

    std::vector<StockQuoteRow*> rows;
    // Children of another type are skipped, so the count of four is of quote rows alone.
    for (int i = 0; i < list->childCount(); ++i) {
        if (auto* row = dynamic_cast<StockQuoteRow*>(list->childAt(i))) rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 4u);
    // A filled cell has one blank on either side of its text, while a cell without a value stays
    // wholly empty, as the symbol of rows[3] does.
    EXPECT_EQ(toUtf8(rows[0]->symbolCell().text()), " SRW ");
    EXPECT_EQ(toUtf8(rows[0]->nameCell().text()), " Saltmarsh Rope Works ");
    EXPECT_EQ(toUtf8(rows[0]->priceCell().text()), " 12.40 ");
    EXPECT_TRUE(rows[0]->positive());
    EXPECT_FALSE(rows[1]->positive());
    EXPECT_EQ(rows[1]->changeCell().style().font.colour(), styleQuoteChange(false, false).font.colour());
    // A change of N/A is not written in the cell, and the row still counts as positive.
    EXPECT_TRUE(rows[2]->changeCell().text().isEmpty());
    EXPECT_TRUE(rows[2]->positive());
    EXPECT_TRUE(rows[3]->symbolCell().text().isEmpty());
    EXPECT_EQ(toUtf8(rows[3]->nameCell().text()), " Quay Exchange index ");

    // The change column is as wide as the widest change, " -10.12 ", in every row.
    const int32_t widest = rows[1]->changeCell().bounds().width;
    EXPECT_GT(widest, 0);
    // rows[2] has no change text at all, yet its cell must take the same width, or the columns
    // would not line up.
    for (StockQuoteRow* row : rows) EXPECT_EQ(row->changeCell().bounds().width, widest);
    EXPECT_EQ(list->changeWidth(), widest);

    rows[0]->activate();
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], std::make_pair(1.0, 30.0));
    tab.deselect();
}

}  // namespace
