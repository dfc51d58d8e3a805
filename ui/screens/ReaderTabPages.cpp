#include "ui/screens/ReaderTabPages.h"

#include "platform/core/Callback.h"
#include "ui/screens/FeedTab.h"
#include "ui/screens/MainScreen.h"
#include "ui/screens/PlaceholderTabPage.h"
#include "ui/screens/SavedTab.h"

Tab* ReaderTabPages::makeFeedTab(MainScreen& owner, ArticleOpener& opener, const FolderEntry& entry) {
    return new FeedTab(&owner, &opener, entry);
}

// The group, "+" and new-version pages are not part of this build yet: their tabs show an empty
// page.
Tab* ReaderTabPages::makeGroupTab(MainScreen& owner, ArticleOpener&, const FolderEntry&) {
    return new PlaceholderTabPage(&owner);
}

Tab* ReaderTabPages::makeSavedTab(MainScreen& owner, ArticleOpener& opener, double savedFolderId) {
    return new SavedTab(&owner, &opener, savedFolderId);
}

Tab* ReaderTabPages::makeConfigureTab(MainScreen& owner) { return new PlaceholderTabPage(&owner); }

Tab* ReaderTabPages::makeNewVersionTab(const String&, MainScreen& owner, Callback* close) {
    delete close;
    return new PlaceholderTabPage(&owner);
}

void ReaderTabPages::setTabButton(Tab* page, TabButton* button) {
    if (auto* feed = dynamic_cast<FeedTab*>(page)) {
        feed->setTabButton(button);
    } else if (auto* placeholder = dynamic_cast<PlaceholderTabPage*>(page)) {
        placeholder->setButton(button);
    }
}
