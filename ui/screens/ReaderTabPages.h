#pragma once
// The tab pages of the reader's main screen.
#include "ui/screens/TabPageMaker.h"

class ReaderTabPages : public TabPageMaker {
public:
    Tab* makeFeedTab(MainScreen& owner, ArticleOpener& opener, const FolderEntry& entry) override;
    Tab* makeGroupTab(MainScreen& owner, ArticleOpener& opener, const FolderEntry& entry) override;
    Tab* makeSavedTab(MainScreen& owner, ArticleOpener& opener, double savedFolderId) override;
    Tab* makeConfigureTab(MainScreen& owner) override;
    Tab* makeNewVersionTab(const String& version, MainScreen& owner, Callback* close) override;
    void setTabButton(Tab* page, TabButton* button) override;
};
