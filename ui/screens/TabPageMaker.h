#pragma once
// How the main screen makes its tab pages: the reader passes the real pages, tests pass stand-ins.
// Each call returns the new page's Tab, which the main screen then owns; the page gets the
// TabButton the main screen makes for it through setTabButton.
#include "platform/core/String.h"

class ArticleOpener;
class Callback;
class FolderEntry;
class MainScreen;
class Tab;
class TabButton;

class TabPageMaker {
public:
    virtual ~TabPageMaker() = default;

    // A category without child folders: its headlines.
    virtual Tab* makeFeedTab(MainScreen& owner, ArticleOpener& opener, const FolderEntry& entry) = 0;
    // A category with child folders: a bar of sub-tabs.
    virtual Tab* makeGroupTab(MainScreen& owner, ArticleOpener& opener, const FolderEntry& entry) = 0;
    virtual Tab* makeSavedTab(MainScreen& owner, ArticleOpener& opener, double savedFolderId) = 0;
    // The "+" tab that picks the shown categories.
    virtual Tab* makeConfigureTab(MainScreen& owner) = 0;
    // Takes the close callback; the page runs it when the user is done with it.
    virtual Tab* makeNewVersionTab(const String& version, MainScreen& owner, Callback* close) = 0;
    // The page holds its button (the button holds the page).
    virtual void setTabButton(Tab* page, TabButton* button) = 0;
};
