/*
 * Runs the thread that turns queued article changes into database transactions and then has the
 * engine reload its lists. run pops a task and picks applyFlag or applyDeletion by type range;
 * types outside both ranges are discarded. Shutdown rests on three flags: m_closing refuses new
 * work, m_stopNow makes pop return null, and m_running tells stop and the destructor whether there
 * is a thread to wait for. m_finished is set when run leaves its loop.
 */
#include "data/engine/EngineWriter.h"

#include "data/engine/Engine.h"
#include "data/engine/TaskTable.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/Database.h"
#include "data/store/DatabaseTable.h"
#include "data/store/Transaction.h"
#include "platform/core/Vector.h"

namespace {

// Markers used in place of a list or feed id: applyDeletion looks for them in id2 for the article
// and list types and in id1 for the others.
constexpr double SavedList = -1.0;
constexpr double SavedTasks = -2.0;

}  // namespace

EngineWriter::EngineWriter(Engine& engine) : m_engine(engine) {}

EngineWriter::~EngineWriter() {
    // Still true after a stop that timed out, so the destructor then waits without limit for the
    // task in hand.
    if (m_running.load()) {
        m_stopNow.store(true);
        m_queue.wake();
        m_finished.wait(Event::Forever);
    }
}

bool EngineWriter::start() {
    if (m_running.load() || m_closing.load()) {
        return false;
    }
    // Set before the thread starts and taken back on failure. A stopped writer cannot be started
    // again, since m_closing stays set.
    m_running.store(true);
    if (!Thread::start(String(u"EngineWriter"), ThreadPriority::Lowest)) {
        m_running.store(false);
        return false;
    }
    return true;
}

bool EngineWriter::push(const EngineTask& task) {
    if (m_closing.load()) {
        return false;
    }
    return m_queue.push(task);
}

bool EngineWriter::stop(int drainMillis) {
    // Must precede the count below: run tests m_closing after each task, so a writer that takes
    // the last pending task meanwhile still leaves its loop instead of sleeping in pop.
    m_closing.store(true);
    if (!m_running.load()) {
        m_queue.clear();
        return true;
    }
    // An idle writer sleeps in pop and only m_stopNow gets it out. With tasks pending the flag
    // stays clear, because pop would return null and leave them undone.
    if (m_queue.pendingCount() == 0) {
        m_stopNow.store(true);
    }
    m_queue.wake();
    bool drained = m_finished.wait(drainMillis) == Event::Signalled;
    if (drained) {
        m_running.store(false);
        return true;
    }
    // Past the limit: leave after the task in hand; the rest is dropped.
    m_stopNow.store(true);
    m_queue.wake();
    return false;
}

void EngineWriter::run() {
    for (;;) {
        std::unique_ptr<EngineTask> task = m_queue.pop(m_stopNow);
        if (!task) {
            break;
        }
        try {
            if (task->type >= TaskMarkSeen && task->type <= TaskSetAllUnread) {
                applyFlag(*task);
            } else if (task->type >= TaskDeleteArticle && task->type <= TaskDeleteAll) {
                applyDeletion(*task);
            }
        } catch (...) {
            // An error of one change (out of memory, a thrown text) ends that change alone:
            // its transaction rolled back, and the writer goes on with the next.
        }
        // Reached after a caught error too, and before the unique_ptr frees the task at the end of
        // this pass.
        m_queue.popDone(task.get());
        if (m_closing.load() && m_queue.pendingCount() == 0) {
            break;
        }
    }
    m_finished.set();
}

void EngineWriter::applyFlag(const EngineTask& task) {
    ArticleTable* articles = m_engine.articles();
    if (articles == nullptr) {
        return;
    }
    Database& database = m_engine.database();
    // Bulk change: id1 is the folder and id2 the new unread value. For TaskSetAllUnread the where
    // count is 0, so the folder does not restrict the update.
    if (task.type == TaskSetFolderUnread || task.type == TaskSetAllUnread) {
        ArticleRecord values;
        values.setUnread(static_cast<int8_t>(static_cast<int32_t>(task.id2)));
        values.setFolderId(task.id1);
        const int set[] = {ArticleRecord::Unread};
        const int where[] = {ArticleRecord::FolderId};
        int rc;
        {
            // The inner block ends the transaction before an error is reported or the lists are
            // reloaded.
            Transaction transaction(database);
            rc = DatabaseTable(database).updateRecord(nullptr, *articles, values, set, 1, where,
                                                      task.type == TaskSetFolderUnread ? 1 : 0, nullptr);
            if (rc == 0) {
                rc = transaction.commit(articles->tableName());
            }
        }
        if (rc > 0) {
            m_engine.reportError(rc, Engine::ErrorUpdate);
            return;
        }
        m_engine.reloadAllLists();
        m_engine.notify(EventDone, task.type, task.id1, task.id2);
        return;
    }

    int column = task.type == TaskMarkSeen ? ArticleRecord::Seen
                 : task.type == TaskToggleSaved ? ArticleRecord::Saved
                                                : ArticleRecord::Unread;
    ColumnValue current{};
    articles->getColumnById(current, task.id1, column);
    int32_t value = current.int8;
    // The two mark types go one way only: marking an article read whose unread flag is already 0
    // ends here, without a write, reload or event. The toggles pass and flip, 0 to 1 and any other
    // value to 0.
    if ((task.type == TaskMarkRead && value == 0) || (task.type == TaskMarkSeen && value != 0)) {
        return;
    }
    int32_t next = value == 0 ? 1 : 0;
    {
        Transaction transaction(database);
        articles->setColumnById(task.id1, column, &next);
        transaction.commit(articles->tableName());
    }
    m_engine.reloadListsForArticle(task.id1);
    m_engine.notify(EventDone, task.type, task.id1);
}

void EngineWriter::applyDeletion(const EngineTask& task) {
    ArticleTable* articles = m_engine.articles();
    TaskTable* tasks = m_engine.tasks();
    if (articles == nullptr || tasks == nullptr) {
        return;
    }
    Database& database = m_engine.database();
    int rc = 0;
    if (task.type == TaskDeleteArticle || task.type == TaskDeleteList) {
        IdVector ids;
        if (task.type == TaskDeleteArticle) {
            ids.add(task.id1);
        } else if (!task.text1.isEmpty()) {
            // A text of "12,15" gives the ids 12 and 15. An empty text leaves no ids, so the loop
            // below does nothing.
            ids = task.text1.splitDoubles(u',');
        }
        Transaction transaction(database);
        // Only a positive code counts as an error; zero and negative codes let the loop go on.
        for (int i = 0; i < ids.count() && rc <= 0; ++i) {
            double id = ids.get(i);
            if (task.id2 == SavedTasks) {
                rc = tasks->deleteByRowId(static_cast<int32_t>(id));
            } else {
                ArticleRecord probe;
                probe.setId(id);
                probe.setSaved(0);
                const int where[] = {ArticleRecord::Id, ArticleRecord::Saved};
                // With two conditions a row goes only if its saved flag is 0, so a list deletion
                // spares saved articles. Deleting a single article, or a list marked SavedList,
                // matches on the id alone.
                bool keepSaved = task.type == TaskDeleteList && task.id2 != SavedList;
                rc = DatabaseTable(database).deleteRecord(nullptr, *articles, probe, where, keepSaved ? 2 : 1);
            }
        }
        // The first failure ends the list: nothing of it is kept.
        if (rc > 0) {
            m_engine.reportError(rc, Engine::ErrorDelete);
            return;
        }
        rc = transaction.commit(articles->tableName());
    } else {
        double id1 = task.id1;
        int32_t type = task.type == TaskDeleteUnsavedOfFeedToo ? TaskDeleteUnsavedOfFeed : task.type;
        // The probe holds the values to compare and the where list picks which of them count.
        ArticleRecord probe;
        probe.setFeedId(id1);
        probe.setUnread(0);
        probe.setSaved(0);
        int where[3];
        int whereCount = 0;
        if (type == TaskDeleteAllRead) {
            where[whereCount++] = ArticleRecord::Unread;
            where[whereCount++] = ArticleRecord::Saved;
        } else if (id1 == SavedList) {
            probe.setSaved(1);
            where[whereCount++] = ArticleRecord::Saved;
        } else if (type == TaskDeleteAll) {
        } else {
            where[whereCount++] = ArticleRecord::FeedId;
            where[whereCount++] = ArticleRecord::Saved;
            // TaskDeleteReadOfFeed with id1 7 ends with three conditions: feed 7, saved 0, unread
            // 0. TaskDeleteUnsavedOfFeed stops at the first two, and TaskDeleteAll for an ordinary
            // id has none.
            if (type == TaskDeleteReadOfFeed) {
                where[whereCount++] = ArticleRecord::Unread;
            }
        }
        Transaction transaction(database);
        // Tested last, so this marker overrides the conditions built above: the saved tasks are
        // deleted and the articles stay.
        if (id1 == SavedTasks) {
            rc = tasks->deleteAll();
        } else {
            rc = DatabaseTable(database).deleteRecord(nullptr, *articles, probe, where, whereCount);
        }
        if (rc > 0) {
            m_engine.reportError(rc, Engine::ErrorDelete);
            return;
        }
        rc = transaction.commit(articles->tableName());
        if (rc == 0 && (type == TaskDeleteAllRead || type == TaskDeleteAll)) {
            m_engine.resetFeedTokens();
        }
    }
    // Catches a failed commit from either branch; failed deletions have already been reported and
    // returned.
    if (rc > 0) {
        m_engine.reportError(rc, Engine::ErrorDelete);
        return;
    }
    // Unlike applyFlag, a deletion posts no done event from here; the reload is its only signal.
    m_engine.reloadAllLists();
}
