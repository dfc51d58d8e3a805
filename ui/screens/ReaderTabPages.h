#pragma once
// The tab pages of the reader's main screen. While they exist, the ads their headline lists
// show are reported to the engine.
#include "ui/screens/EngineAdReporter.h"
#include "ui/screens/TabPageMaker.h"

class ReaderTabPages : public TabPageMaker {
public:
    // Installs the ad reporter of the lists.
    ReaderTabPages();
    ~ReaderTabPages() override;

    Tab* makeFeedTab(MainScreen& owner, ArticleOpener& opener, const FolderEntry& entry) override;
    Tab* makeGroupTab(MainScreen& owner, ArticleOpener& opener, const FolderEntry& entry) override;
    Tab* makeSavedTab(MainScreen& owner, ArticleOpener& opener, double savedFolderId) override;
    Tab* makeConfigureTab(MainScreen& owner) override;
    Tab* makeNewVersionTab(const String& version, MainScreen& owner, Callback* close) override;
    void setTabButton(Tab* page, TabButton* button) override;

private:
    EngineAdReporter m_adReporter;
};
