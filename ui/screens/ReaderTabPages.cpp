#include "ui/screens/ReaderTabPages.h"

#include "platform/core/Callback.h"
#include "ui/screens/MainScreen.h"
#include "ui/screens/PlaceholderTabPage.h"

// Until the headline pages are part of the build every tab shows an empty page.
Tab* ReaderTabPages::makeFeedTab(MainScreen& owner, ArticleOpener&, const FolderEntry&) {
    return new PlaceholderTabPage(&owner);
}

Tab* ReaderTabPages::makeGroupTab(MainScreen& owner, ArticleOpener&, const FolderEntry&) {
    return new PlaceholderTabPage(&owner);
}

Tab* ReaderTabPages::makeSavedTab(MainScreen& owner, ArticleOpener&, double) { return new PlaceholderTabPage(&owner); }

Tab* ReaderTabPages::makeConfigureTab(MainScreen& owner) { return new PlaceholderTabPage(&owner); }

Tab* ReaderTabPages::makeNewVersionTab(const String&, MainScreen& owner, Callback* close) {
    delete close;
    return new PlaceholderTabPage(&owner);
}

void ReaderTabPages::setTabButton(Tab* page, TabButton* button) {
    if (auto* placeholder = dynamic_cast<PlaceholderTabPage*>(page)) {
        placeholder->setButton(button);
    }
}
