#include "data/store/ArticleListCache.h"

#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/BookmarkTable.h"
#include "data/store/Database.h"
#include "data/store/FolderEntryList.h"
#include "data/store/FolderQueries.h"
#include "data/store/Query.h"
#include "data/store/StoreEvents.h"
#include "data/store/Transaction.h"
#include "platform/core/ScopedLock.h"

namespace {

constexpr int headlineColumns[] = {
    ArticleRecord::Id,   ArticleRecord::Unread, ArticleRecord::Seen,      ArticleRecord::Saved,
    ArticleRecord::FullStory, ArticleRecord::Date, ArticleRecord::Title, ArticleRecord::Thumbnail,
    ArticleRecord::Logo, ArticleRecord::Link,
};

}  // namespace

ArticleListCache& ArticleListCache::instance() {
    static ArticleListCache* cache = new ArticleListCache();
    return *cache;
}

std::shared_ptr<const ArticleSummaryVector> ArticleListCache::stored(double folderId) {
    ScopedLock hold(m_lock);
    if (!m_lists.containsKey(folderId)) {
        return nullptr;
    }
    return m_lists.values().data()[m_lists.indexOf(folderId)].items;
}

void ArticleListCache::getList(HeadlineCursor& cursor, double folderId) {
    std::shared_ptr<const ArticleSummaryVector> list = stored(folderId);
    if (list != nullptr) {
        cursor.items() = *list;
    } else {
        cursor.items().clear();
    }
}

void ArticleListCache::clear() {
    ScopedLock hold(m_lock);
    m_lists.clear();
}

bool ArticleListCache::hasSavedArticles() {
    std::shared_ptr<const ArticleSummaryVector> list = stored(SavedList);
    return list != nullptr && !list->isEmpty();
}

bool ArticleListCache::findNeighbour(double articleId, double folderId, bool forward, bool unreadOnly,
                                     ArticleSummary& out) {
    HeadlineCursor cursor;
    getList(cursor, folderId);
    ArticleSummary previous;
    bool passed = false;
    while (cursor.next()) {
        cursor.current(out);
        bool qualifies = !unreadOnly || !out.read();
        if (forward) {
            if (passed && qualifies) {
                return true;
            }
            passed = passed || out.id() == articleId;
        } else {
            if (out.id() == articleId) {
                if (previous.id() != 0) {
                    out = previous;
                    return true;
                }
                return false;
            }
            if (qualifies) {
                previous = out;
            }
        }
    }
    return false;
}

bool ArticleListCache::loadHeadlines(const TableDefinition& articles, Query& query, ArticleSummaryVector& list,
                                     bool byDate) {
    if (byDate) {
        query.orderBy(ArticleRecord::Date, true);
    } else {
        query.orderBy(ArticleRecord::Position, false);
    }
    constexpr int count = sizeof headlineColumns / sizeof headlineColumns[0];
    ArticleRecord row;
    if (query.open(articles, headlineColumns, count)) {
        while (query.next(articles, row)) {
            list.add(ArticleSummary(row));
        }
    }
    return !query.failed();
}

uint64_t ArticleListCache::nextGeneration() {
    ScopedLock hold(m_lock);
    return ++m_generation;
}

bool ArticleListCache::storeList(double folderId, const ArticleSummaryVector& list, uint64_t generation) {
    return storeList(folderId, ArticleSummaryVector(list), generation);
}

bool ArticleListCache::storeList(double folderId, ArticleSummaryVector&& list, uint64_t generation) {
    HeadlineList entry;
    entry.items = std::make_shared<const ArticleSummaryVector>(std::move(list));
    entry.generation = generation;
    ScopedLock hold(m_lock);
    if (m_lists.containsKey(folderId) &&
        m_lists.values().data()[m_lists.indexOf(folderId)].generation > generation) {
        return false;
    }
    m_lists.put(folderId, entry);
    return true;
}

bool ArticleListCache::rebuild(Database& database, double folderId, bool saved, bool byDate) {
    StoreEvents* events = StoreEvents::installed();
    ArticleTable* articles = events != nullptr ? events->articleTable() : nullptr;
    if (articles == nullptr) {
        return false;
    }
    // The database lock keeps other threads' half-written transactions out of the query and
    // orders the rebuilds; the generation is taken under it, so the latest query wins.
    Transaction transaction(database);
    if (!saved) {
        BookmarkTable* directory = events->userDirectory();
        byDate = directory == nullptr || !directory->isFolderTypeH(folderId);
    }
    uint64_t generation = nextGeneration();
    ArticleSummaryVector list(4);
    bool complete;
    {
        Query query(database);
        if (saved) {
            query.whereInteger(ArticleRecord::Saved, QueryEqual, 1);
        } else {
            query.whereDouble(ArticleRecord::FolderId, QueryEqual, folderId);
        }
        complete = loadHeadlines(*articles, query, list, byDate);
    }
    if (!complete) {
        // A read that failed part way would show a list short of articles as if that were all:
        // the list shown before stays, and no reload is announced.
        return false;
    }
    storeList(saved ? SavedList : folderId, std::move(list), generation);
    transaction.commit(articles->tableName());
    return true;
}

void ArticleListCache::reloadFolder(Database& database, double folderId) {
    if (!rebuild(database, folderId, false, true)) {
        return;
    }
    StoreEvents* events = StoreEvents::installed();
    if (events != nullptr) {
        events->folderListReloaded(folderId);
    }
}

void ArticleListCache::reloadSaved(Database& database) {
    rebuild(database, SavedList, true, true);
}

void ArticleListCache::reloadForArticle(Database& database, double articleId) {
    StoreEvents* events = StoreEvents::installed();
    ArticleTable* articles = events != nullptr ? events->articleTable() : nullptr;
    ArticleRecord record;
    if (articles != nullptr && articles->findById(articleId, record)) {
        reloadFolder(database, record.folderId());
    }
    reloadSaved(database);
}

void ArticleListCache::reloadAll(Database& database) {
    FolderEntryList tabs(0);
    while (tabs.next()) {
        FolderEntry tab;
        tabs.current(tab);
        if (hasChildFolders(tab.id())) {
            FolderEntryList folders(tab.id());
            while (folders.next()) {
                FolderEntry folder;
                folders.current(folder);
                reloadFolder(database, folder.id());
            }
        } else {
            reloadFolder(database, tab.id());
        }
    }
    reloadSaved(database);
}
