#pragma once
// What a news tab shows: a scroll pane around the headline list its folder's tags call for,
// with the keys that walk the rows and hand the focus back to the tab button above the first
// row. It passes the rows' article openings on to its tab page. Made once with its tab page.
#include <cstdint>
#include <memory>

#include "ui/toolkit/ArticleOpener.h"
#include "ui/toolkit/DelegatingController.h"

class FeedTab;
class FolderEntry;
class ListElement;
class ScrollPane;

class HeadlinePage : public DelegatingController, public ArticleOpener {
public:
    // The resource texts of empty lists.
    static constexpr int32_t EmptyHintKeywords = 2092;
    static constexpr int32_t EmptyHintFeeds = 2093;
    static constexpr int32_t CommandLastItem = 3;
    static constexpr int32_t CommandFirstItem = 4;

    // The list the entry's tag bits call for.
    HeadlinePage(FeedTab* owner, const FolderEntry& entry);
    // The Saved articles: a plain list without ads.
    HeadlinePage(FeedTab* owner, double savedFolderId);
    ~HeadlinePage() override;

    // When the tab is selected and left: rows built and followed, then dropped.
    void attachList();
    void detachList();

    bool moveUp();
    bool moveDown();

    Controller* activeController() override;
    void handleCommand(int32_t command) override;
    void pointerMove(int32_t x, int32_t y) override;
    bool scrollUp() override;
    bool scrollDown() override;
    Controller* getDelegate() override;
    Element* getElement() override;

    // ArticleOpener: to the tab page.
    bool openerQuery() override;
    void openArticle(double articleId, double folderId) override;
    void openerNotify() override;

    ListElement* list() const { return m_list; }
    ScrollPane& scrollPane() { return *m_pane; }

private:
    void setList(ListElement* list);
    bool selectedRowAbove() const;
    bool selectedRowBelow() const;

    FeedTab* m_owner;
    std::unique_ptr<ScrollPane> m_pane;
    ListElement* m_list = nullptr;  // owned by the pane
};
