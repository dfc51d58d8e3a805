/*
 * Makes the main screen's tab pages, hands each its tab button, and keeps an ad reporter in the
 * one shared slot for as long as this object lives.
 */
#include "ui/screens/ReaderTabPages.h"

#include "platform/core/Callback.h"
#include "ui/screens/ConfigureTab.h"
#include "ui/screens/FeedTab.h"
#include "ui/screens/GroupTab.h"
#include "ui/screens/MainScreen.h"
#include "ui/screens/NewVersionTab.h"
#include "ui/screens/SavedTab.h"

ReaderTabPages::ReaderTabPages() { AdReporter::install(&m_adReporter); }

ReaderTabPages::~ReaderTabPages() {
    // The slot is cleared only while it still holds this object's reporter, so one installed later
    // stays. Without this the slot would keep the address of a destroyed member.
    if (AdReporter::installed() == &m_adReporter) AdReporter::install(nullptr);
}

Tab* ReaderTabPages::makeFeedTab(MainScreen& owner, ArticleOpener& opener, const FolderEntry& entry) {
    return new FeedTab(&owner, &opener, entry);
}

Tab* ReaderTabPages::makeGroupTab(MainScreen& owner, ArticleOpener& opener, const FolderEntry& entry) {
    return new GroupTab(&owner, &opener, entry);
}

Tab* ReaderTabPages::makeSavedTab(MainScreen& owner, ArticleOpener& opener, double savedFolderId) {
    return new SavedTab(&owner, &opener, savedFolderId);
}

Tab* ReaderTabPages::makeConfigureTab(MainScreen& owner) { return new ConfigureTab(&owner); }

Tab* ReaderTabPages::makeNewVersionTab(const String& version, MainScreen& owner, Callback* close) {
    return new NewVersionTab(version, &owner, close);
}

void ReaderTabPages::setTabButton(Tab* page, TabButton* button) {
    // The first matching type wins. A SavedTab is a FeedTab and so gets its button here; null or a
    // page of another type matches nothing and is left alone.
    if (auto* feed = dynamic_cast<FeedTab*>(page)) {
        feed->setTabButton(button);
    } else if (auto* group = dynamic_cast<GroupTab*>(page)) {
        group->setTabButton(button);
    } else if (auto* configure = dynamic_cast<ConfigureTab*>(page)) {
        configure->setTabButton(button);
    } else if (auto* version = dynamic_cast<NewVersionTab*>(page)) {
        version->setTabButton(button);
    }
}
