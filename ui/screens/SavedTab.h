#pragma once
// The Saved articles tab: a feed tab over the Saved folder, without a management screen.
#include "ui/screens/FeedTab.h"

class SavedTab : public FeedTab {
public:
    SavedTab(Controller* owner, ArticleOpener* opener, double savedFolderId)
        : FeedTab(owner, opener, savedFolderId) {}
};
