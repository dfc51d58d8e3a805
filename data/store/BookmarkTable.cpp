/*
 * Keeps a directory's node list in step with its database table. Lookups scan the list under the
 * table lock; loadAll merges stored rows into it, and replaceAll swaps the list and rewrites the
 * rows. Token changes go to the rows first and reach the nodes only after the commit. Writing
 * methods call one another with a transaction and the lock already held, so both have to allow
 * nesting on one thread. The last methods describe the table's columns and indexes to the database
 * code.
 */
#include "data/store/BookmarkTable.h"

#include <unordered_set>
#include <vector>

#include "data/store/ArticleListCache.h"
#include "data/store/ArticleTable.h"
#include "data/store/Database.h"
#include "data/store/DatabaseTable.h"
#include "data/store/PseudoFeedId.h"
#include "data/store/Query.h"
#include "data/store/Transaction.h"
#include "platform/core/ScopedLock.h"

namespace {

// Indexed by BookmarkNode::Column, so the order must match that enum. A new column also needs an
// entry in allColumns and a placeholder in both insert statements.
constexpr ColumnType directoryTypes[] = {
    ColumnDouble, ColumnDouble, ColumnInt8,  ColumnText,  ColumnInt32, ColumnInt32, ColumnInt32,
    ColumnInt8,   ColumnInt16,  ColumnInt16, ColumnText,  ColumnBool,  ColumnText,  ColumnInt32,
    ColumnInt32,  ColumnInt32,  ColumnText,  ColumnText,  ColumnText,  ColumnText,
};
constexpr int directoryColumns = sizeof directoryTypes / sizeof directoryTypes[0];
constexpr int byIdAndKind[] = {BookmarkNode::Id, BookmarkNode::Kind};
constexpr int byOrder[] = {BookmarkNode::Order};
constexpr int byId[] = {BookmarkNode::Id};
constexpr int allColumns[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
constexpr int tokenColumn[] = {BookmarkNode::Token};
constexpr int savedListString = 2279;
constexpr int pathDepthLimit = 256;

bool isPseudoId(double id) {
    return id == PseudoFeedId::Saved || id == PseudoFeedId::SavedTasks || id == PseudoFeedId::LocalSearch || id == PseudoFeedId::LocalUnsaved;
}

// The result is a borrowed pointer that does not keep the feed alive. Callers here use it under
// m_lock, while the list still owns the node.
FeedNode* asFeed(const BookmarkNodePtr& node) {
    return node != nullptr && node->isFeed() ? dynamic_cast<FeedNode*>(node.get()) : nullptr;
}

}  // namespace

BookmarkTable::BookmarkTable(int kind, Database& database, ArticleTable* articles)
    : m_kind(kind), m_database(database), m_articles(articles), m_nodes(4) {
    // Creating the table calls back into this object for its name and columns, so m_kind must be
    // set by now.
    DatabaseTable(m_database).createTable(*this);
}

BookmarkTable::~BookmarkTable() = default;

int BookmarkTable::nodeCount() {
    ScopedLock hold(m_lock);
    return m_nodes.count();
}

// A count taken earlier may be stale, because nodeCount releases the lock before returning; a
// caller looping over indexes has to expect null.
BookmarkNodePtr BookmarkTable::nodeAt(int index) {
    ScopedLock hold(m_lock);
    return m_nodes.get(index);
}

// The caller must hold m_lock. The kind is part of the key because a folder and a feed may carry
// the same id.
BookmarkNodePtr BookmarkTable::findLocked(double id, int kind) const {
    for (int i = 0; i < m_nodes.count(); ++i) {
        const BookmarkNodePtr& node = m_nodes.data()[i];
        if (node->id() == id && node->kind() == kind) {
            return node;
        }
    }
    return nullptr;
}

BookmarkNodePtr BookmarkTable::find(double id, int kind) {
    ScopedLock hold(m_lock);
    return findLocked(id, kind);
}

void BookmarkTable::childFolders(BookmarkNodeArray& out, double parentId) {
    ScopedLock hold(m_lock);
    for (int i = 0; i < m_nodes.count(); ++i) {
        const BookmarkNodePtr& node = m_nodes.data()[i];
        // The kind test also keeps feeds from being copied into a plain BookmarkNode, which would
        // cut off their own fields. Matches are appended; what out already holds stays.
        if (node->kind() == 0 && node->parentId() == parentId) {
            out.add(*node);
        }
    }
}

void BookmarkTable::childFeeds(FeedNodeArray& out, double parentId) {
    ScopedLock hold(m_lock);
    for (int i = 0; i < m_nodes.count(); ++i) {
        FeedNode* feed = asFeed(m_nodes.data()[i]);
        if (feed != nullptr && feed->parentId() == parentId) {
            out.add(*feed);
        }
    }
}

String BookmarkTable::folderName(double id) {
    ScopedLock hold(m_lock);
    BookmarkNodePtr folder = findLocked(id, 0);
    return folder != nullptr ? folder->rawName() : String();
}

bool BookmarkTable::isFolderTypeH(double id) {
    ScopedLock hold(m_lock);
    BookmarkNodePtr folder = findLocked(id, 0);
    return folder != nullptr && folder->typeText().equals(u"h");
}

// Climbs the parent links, so names are gathered from the feed outwards and then joined in
// reverse. A feed "Daily" in "Europe" in "News" gathers Daily, Europe, News and gives "News:
// Europe: Daily".
String BookmarkTable::feedPath(double feedId) {
    ScopedLock hold(m_lock);
    BookmarkNodePtr feed = findLocked(feedId, 1);
    if (feed == nullptr) {
        return String();
    }
    std::vector<String> names{feed->displayName()};
    BookmarkNodePtr ancestor = feed->parent();
    for (int depth = 0; ancestor != nullptr && depth < pathDepthLimit; ++depth) {
        names.push_back(ancestor->displayName());
        ancestor = ancestor->parent();
    }
    StringBuffer path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (name != names.rbegin()) {
            path.append(u": ");
        }
        path.append(*name);
    }
    return path.toString();
}

// Climbs by looking up each parent id in the list, not through the parent links as feedPath does.
// The climb ends at the first id with no folder, or at the depth limit if parent ids form a loop.
String BookmarkTable::folderPath(double folderId) {
    ScopedLock hold(m_lock);
    BookmarkNodePtr folder = findLocked(folderId, 0);
    if (folder == nullptr) {
        return String();
    }
    std::vector<String> names{folder->displayName()};
    BookmarkNodePtr ancestor = findLocked(folder->parentId(), 0);
    for (int depth = 0; ancestor != nullptr && depth < pathDepthLimit; ++depth) {
        names.push_back(ancestor->displayName());
        ancestor = findLocked(ancestor->parentId(), 0);
    }
    StringBuffer path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (name != names.rbegin()) {
            path.append(u"/");
        }
        path.append(*name);
    }
    return path.toString();
}

// The caller must hold m_lock and, since articles may be moved, have a transaction open. A node
// found by id and kind is updated in place, so pointers handed out earlier see the change; its
// level is left as it was.
BookmarkNodePtr BookmarkTable::addOrUpdateLocked(int kind, double id, double parentId, const String& rawName,
                                                 int level, int order) {
    BookmarkNodePtr node = findLocked(id, kind);
    if (node != nullptr) {
        node->parseName(rawName);
        if (node->parentId() != parentId) {
            node->setParentId(parentId);
            // Only the user's own feeds own articles; a browse or search tree that lists the feed
            // under another category must not re-folder them.
            if (m_kind == UserDirectory && node->isFeed() && m_articles != nullptr) {
                m_articles->moveFeedArticles(id, parentId);
            }
        }
    } else {
        if (kind == 1) {
            node = std::make_shared<FeedNode>(id, parentId, rawName, level);
        } else {
            node = std::make_shared<BookmarkNode>(id, parentId, rawName, level);
        }
        m_nodes.add(node);
    }
    // The order has to fit 16 bits, -32768 to 32767.
    node->setOrder(static_cast<int16_t>(order));
    // Finds only folders already in the list, so a folder has to be added before its children;
    // otherwise their link stays empty until they are updated or relinkParents runs.
    node->setParent(findLocked(parentId, 0));
    return node;
}

BookmarkNodePtr BookmarkTable::addOrUpdate(int kind, double id, double parentId, const String& rawName, int level,
                                           int order) {
    Transaction transaction(m_database);
    ScopedLock hold(m_lock);
    BookmarkNodePtr existing = findLocked(id, kind);
    // Saved as a value before the update: existing and node are the same object, so its parent id
    // is overwritten by the next call.
    const double oldParentId = existing != nullptr ? existing->parentId() : parentId;
    BookmarkNodePtr node = addOrUpdateLocked(kind, id, parentId, rawName, level, order);
    // Only the parent is put back after a failed commit. The new name and order stay, and a newly
    // created node remains in the list.
    if (transaction.commit(tableName()) != 0 && existing != nullptr) {
        // The feed's articles stayed in the old folder: so does the node.
        node->setParentId(oldParentId);
        node->setParent(findLocked(oldParentId, 0));
    }
    return node;
}

int BookmarkTable::saveNode(const BookmarkNode& node, const int* columns, int n) {
    // The local unsaved feed has no row, so skipping it counts as success.
    if (node.id() == PseudoFeedId::LocalUnsaved) {
        return 0;
    }
    Transaction transaction(m_database);
    ScopedLock hold(m_lock);
    int rc = DatabaseTable(m_database).updateRecord(nullptr, *this, node, columns, n, byId, 1, nullptr);
    if (rc != 0) {
        return rc;
    }
    return transaction.commit(tableName());
}

int BookmarkTable::storeFeedToken(double feedId, const String& token) {
    Transaction transaction(m_database);
    ScopedLock hold(m_lock);
    // The temporary shared pointer ends with this statement; the feed stays valid because m_nodes
    // owns it and the lock is held.
    FeedNode* feed = asFeed(findLocked(feedId, 1));
    if (feed == nullptr) {
        return 0;
    }
    // The row is written from a copy: the node keeps the token the stored rows hold until the
    // caller's transaction has committed.
    FeedNode row(*feed);
    row.setToken(token);
    const int rc = saveNode(row, tokenColumn, 1);
    if (rc != 0) {
        return rc;
    }
    return transaction.commit(tableName());
}

void BookmarkTable::applyFeedToken(double feedId, const String& token) {
    ScopedLock hold(m_lock);
    if (FeedNode* feed = asFeed(findLocked(feedId, 1))) {
        feed->setToken(token);
    }
}

// The order is store, commit, apply. If the commit returns 5 (SQLITE_BUSY), applyFeedToken is not
// reached and the node keeps its old token.
int BookmarkTable::setFeedToken(double feedId, const String& token) {
    Transaction transaction(m_database);
    const int rc = storeFeedToken(feedId, token);
    if (rc != 0) {
        return rc;
    }
    const int committed = transaction.commit(tableName());
    if (committed == 0) {
        applyFeedToken(feedId, token);
    }
    return committed;
}

// Two passes under one lock: the first writes emptied copies to the rows, the second empties the
// nodes after the commit. An error on any row returns before a node has changed.
int BookmarkTable::resetFeedTokens() {
    Transaction transaction(m_database);
    ScopedLock hold(m_lock);
    for (int i = 0; i < m_nodes.count(); ++i) {
        if (FeedNode* feed = asFeed(m_nodes.data()[i])) {
            FeedNode row(*feed);
            row.setToken(String());
            if (const int rc = saveNode(row, tokenColumn, 1); rc != 0) {
                return rc;
            }
        }
    }
    const int committed = transaction.commit(tableName());
    if (committed != 0) {
        return committed;
    }
    for (int i = 0; i < m_nodes.count(); ++i) {
        if (FeedNode* feed = asFeed(m_nodes.data()[i])) {
            feed->setToken(String());
        }
    }
    return 0;
}

void BookmarkTable::clear() {
    ScopedLock hold(m_lock);
    m_nodes.clear();
}

// The list is not cleared first: rows whose id and kind are already listed update those nodes, and
// others are added.
bool BookmarkTable::loadAll() {
    Transaction transaction(m_database);
    ScopedLock hold(m_lock);
    Query query(m_database);
    query.orderBy(BookmarkNode::Order, false);
    if (!query.open(*this, allColumns, directoryColumns)) {
        return false;
    }
    if (m_kind == UserDirectory) {
        // This feed is never stored, so it has to be created here for the user's directory. It is
        // added before the rows are read and marked local.
        BookmarkNodePtr local = addOrUpdateLocked(1, PseudoFeedId::LocalUnsaved, 0, String(), 1, 0);
        local->setColumn8(1);
        local->setLocal(true);
        local->setPseudoFeed(true);
    }
    // One object receives every row. Nodes are built from its raw name, so tag bits that parseName
    // may gather in it from row to row do not reach them.
    FeedNode row;
    while (query.next(*this, row)) {
        BookmarkNodePtr node =
            addOrUpdateLocked(row.kind(), row.id(), row.parentId(), row.rawName(), row.level(), row.order());
        // Has to follow addOrUpdateLocked, which sets the parent link that the mark climbs.
        node->setMarkUpwards(row.mark());
        node->setTypeText(row.typeText());
        node->setColumn16Text(row.column16Text());
        FeedNode* feed = asFeed(node);
        if (feed != nullptr) {
            feed->setToken(row.token());
            feed->setErrorText(row.errorText());
            feed->setLink(row.link());
            feed->setWeb(row.web());
            feed->setFaviconPosition(row.faviconPosition());
            feed->setOptionA(row.optionA());
            feed->setOptionB(row.optionB());
            if (isPseudoId(feed->id()) && feed->column8() == 0) {
                feed->setPseudoFeed(true);
            }
            if (feed->id() == PseudoFeedId::Saved) {
                // Replaces the display name only, after the row's name was parsed; the raw name
                // stays as stored.
                feed->setDisplayName(String(savedListString, true));
            }
        }
    }
    transaction.commit(tableName());
    return true;
}

// The caller must hold m_lock. Links to folders outside the list are emptied too, even if someone
// else still keeps such a folder alive.
void BookmarkTable::relinkParents() {
    for (int i = 0; i < m_nodes.count(); ++i) {
        const BookmarkNodePtr& node = m_nodes.data()[i];
        node->setParent(findLocked(node->parentId(), 0));
    }
}

int BookmarkTable::replaceAll(const BookmarkNodeList& nodes) {
    Transaction transaction(m_database);
    ScopedLock hold(m_lock);

    // A reply may hand one node over twice; it is listed once.
    BookmarkNodeList fresh(nodes.count() > 4 ? nodes.count() : 4);
    // Nodes are compared by address, not id: two objects with the same id both stay in the list,
    // and the unique index then decides which gets a row.
    std::unordered_set<const BookmarkNode*> kept;
    for (int i = 0; i < nodes.count(); ++i) {
        const BookmarkNodePtr& node = nodes.data()[i];
        if (node != nullptr && kept.insert(node.get()).second) {
            fresh.add(node);
        }
    }

    // Ids are copied out because assigning the new list may destroy the old nodes.
    struct Dropped {
        double id;
        double parentId;
    };
    std::vector<Dropped> droppedFeeds;
    std::vector<double> droppedParents;
    for (int i = 0; i < m_nodes.count(); ++i) {
        const BookmarkNodePtr& node = m_nodes.data()[i];
        if (kept.count(node.get()) == 0) {
            if (node->isFeed()) {
                droppedFeeds.push_back({node->id(), node->parentId()});
            } else {
                droppedParents.push_back(node->parentId());
            }
        }
    }
    // The list changes before the rows do and is not put back if writing fails; only the table
    // returns to its earlier content.
    m_nodes = std::move(fresh);
    relinkParents();

    // Emptied in place: unlike a drop, that works while a cursor is open elsewhere.
    DatabaseTable table(m_database);
    int rc = table.clearTable(*this);
    for (int i = 0; rc == 0 && i < m_nodes.count(); ++i) {
        const BookmarkNodePtr& node = m_nodes.data()[i];
        if (node->id() != PseudoFeedId::LocalUnsaved) {
            // A second row with a stored (id, kind) is skipped; anything else fails the whole.
            rc = table.addRecord(*this, *node, true);
        }
    }
    if (rc == 0) {
        rc = transaction.commit(tableName());
    }
    if (rc != 0) {
        // The table keeps the directory it had, so the articles of the feeds it lists stay.
        return rc;
    }

    if (m_kind != UserDirectory) {
        return 0;
    }
    std::vector<double> reload;
    // A feed rebuilt as a new object counts as dropped. If feed 12 moves from folder 3 to folder 5
    // that way, the lookup finds the new node and its articles stay, but folder 3 is still queued
    // because its headlines changed.
    for (const Dropped& dropped : droppedFeeds) {
        // Another node may still carry the feed under the same id.
        if (findLocked(dropped.id, 1) == nullptr && m_articles != nullptr) {
            m_articles->deleteByFeed(dropped.id);
        }
        reload.push_back(dropped.parentId);
    }
    reload.insert(reload.end(), droppedParents.begin(), droppedParents.end());
    std::vector<double> reloaded;
    // Each folder is reloaded once, and only if it is still listed. Queued parents 3, 3 and 7,
    // with folder 7 gone, lead to a single reload of folder 3.
    for (double parentId : reload) {
        bool done = false;
        for (double id : reloaded) {
            done = done || id == parentId;
        }
        if (!done && findLocked(parentId, 0) != nullptr) {
            reloaded.push_back(parentId);
            ArticleListCache::instance().reloadFolder(m_database, parentId);
        }
    }
    return 0;
}

int BookmarkTable::countCustomisedFeeds() {
    ScopedLock hold(m_lock);
    int count = 0;
    for (int i = 0; i < m_nodes.count(); ++i) {
        FeedNode* feed = asFeed(m_nodes.data()[i]);
        if (feed != nullptr && feed->isCustomised()) {
            ++count;
        }
    }
    return count;
}

// k advances only for customised feeds, so the key blocks have no gaps. If just the first and
// third feeds are customised, they get keys 2000 to 2002 and 2100 to 2102.
void BookmarkTable::writeFeedOptions(StringBuffer& buffer) {
    ScopedLock hold(m_lock);
    int32_t k = 0;
    for (int i = 0; i < m_nodes.count(); ++i) {
        FeedNode* feed = asFeed(m_nodes.data()[i]);
        if (feed == nullptr || !feed->isCustomised()) {
            continue;
        }
        int32_t key = 2000 + 100 * k;
        buffer.append(u"[");
        buffer.append(key);
        buffer.append(u"]");
        buffer.append(feed->id());
        buffer.append(u"[");
        buffer.append(key + 1);
        buffer.append(u"]");
        buffer.append(feed->optionA());
        buffer.append(u"[");
        buffer.append(key + 2);
        buffer.append(u"]");
        buffer.append(feed->optionB());
        ++k;
    }
}

void BookmarkTable::feedIdsOption20Clear(IdVector& out) {
    ScopedLock hold(m_lock);
    for (int i = 0; i < m_nodes.count(); ++i) {
        FeedNode* feed = asFeed(m_nodes.data()[i]);
        // Tests one bit and ignores the others: an option value of 0x01 lists the feed, 0x21
        // leaves it out.
        if (feed != nullptr && (feed->optionB() & 0x20) == 0) {
            out.add(feed->id());
        }
    }
}

const char16_t* BookmarkTable::tableName() const {
    return m_kind == BrowseDirectory ? u"browse" : u"bookmarks";
}

// Numbers outside the table, such as -1 or 20, give ColumnNone instead of reading past the array.
ColumnType BookmarkTable::columnType(int column) const {
    return column >= 0 && column < directoryColumns ? directoryTypes[column] : ColumnNone;
}

// Values are bound by position, so the placeholders must match directoryTypes in number.
const char16_t* BookmarkTable::insertStatement() const {
    return m_kind == BrowseDirectory ? u"insert into browse values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);"
                                     : u"insert into bookmarks values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
}

int BookmarkTable::columnCount() const {
    return directoryColumns;
}

bool BookmarkTable::isColumnFlagged(int) const {
    return false;
}

int BookmarkTable::indexCount() const {
    return 2;
}

void BookmarkTable::indexColumns(int k, const int*& columns, int& count) const {
    if (k == 1) {
        columns = byOrder;
        count = 1;
    } else {
        columns = byIdAndKind;
        count = 2;
    }
}

// Index 0 covers id and kind together, so a folder and a feed may share an id, while a second row
// with the same pair is the duplicate that replaceAll skips.
bool BookmarkTable::isUniqueIndex(int k) const {
    return k == 0;
}

bool BookmarkTable::hasCounterTable() const {
    return false;
}
