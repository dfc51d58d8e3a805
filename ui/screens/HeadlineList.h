#pragma once
// The list of one folder's headlines that a tab page shows: a ListElement of HeadlineItems with
// the headline soft-key bar and the folder-wide "Mark tab read".
#include <cstdint>

#include "ui/toolkit/ListElement.h"

class HeadlineList : public ListElement {
public:
    static constexpr double SavedFolderId = -1.0;
    static constexpr int32_t CommandMarkTabRead = 2021;

    // owner: the headline page, also the delegate; emptyTextId 0 shows the default hint.
    HeadlineList(double folderId, bool adsEnabled, Controller* owner, ArticleOpener* opener,
                 int32_t emptyTextId);
    ~HeadlineList() override = default;

    // Every article of the folder becomes read (task 6).
    void markFolderRead();

    void setupMenu() override;
    void updateMenu() override;
    void handleCommand(int32_t command) override;

protected:
    ListItemElement* createRow(const ArticleSummary& record, bool focusedBefore) override;
};
