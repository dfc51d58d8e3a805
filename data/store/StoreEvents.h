#pragma once
// What the store's process-wide helpers (the headline cache, the folder entries) need from the
// engine that owns the tables: the user's directory, the articles table and a way to announce a
// rebuilt headline list. The engine implements it and installs it at start-up; tests install
// their own. Until something is installed the helpers see an empty directory.
class ArticleTable;
class BookmarkTable;

class StoreEvents {
public:
    virtual ~StoreEvents() = default;

    // The user's own directory (kind 0), or none.
    virtual BookmarkTable* userDirectory() = 0;
    virtual ArticleTable* articleTable() = 0;
    // A folder's headline list was rebuilt; called with no list-cache lock held.
    virtual void folderListReloaded(double folderId) = 0;

    // Not owned; null uninstalls. The installed object must outlive every store call.
    static void install(StoreEvents* events);
    static StoreEvents* installed();
};
