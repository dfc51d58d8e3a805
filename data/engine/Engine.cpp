#include "data/engine/Engine.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "data/engine/AddressWatcher.h"
#include "data/engine/EngineEventHub.h"
#include "data/engine/EngineQueue.h"
#include "data/engine/EngineWriter.h"
#include "data/engine/NetworkProbe.h"
#include "data/engine/ServerApi.h"
#include "data/engine/SystemPresenceSource.h"
#include "data/engine/TaskTable.h"
#include "data/engine/UsageStats.h"
#include "data/store/AdEventTable.h"
#include "data/store/AdTable.h"
#include "data/store/ArticleListCache.h"
#include "data/store/ArticleRecord.h"
#include "data/store/BookmarkTable.h"
#include "data/store/PseudoFeedId.h"
#include "data/store/ArticleTable.h"
#include "data/store/Database.h"
#include "data/store/DatabaseErrorCode.h"
#include "data/store/DatabaseTable.h"
#include "data/store/EnclosureTable.h"
#include "data/store/FileCache.h"
#include "data/store/Query.h"
#include "data/store/SettingsTable.h"
#include "data/store/Statement.h"
#include "data/store/TableDefinition.h"
#include "data/store/Transaction.h"
#include "platform/core/Exception.h"
#include "platform/core/ScopedLock.h"
#include "platform/core/StringBuffer.h"
#include "platform/core/Thread.h"
#include "platform/core/Vector.h"
#include "platform/net/NetworkError.h"
#include "platform/services/DeviceServices.h"
#include "platform/services/SettingsStore.h"

namespace {

std::atomic<Engine*> s_instance{nullptr};

// The record of the worker running on this thread, so the HTTP exchange's stop test and the
// events of an abandoned worker follow that worker's own record.
thread_local const EngineStopRecord* t_workerRecord = nullptr;
// Set when the reply of the task running on this worker was the server's refusal.
thread_local bool t_refusedByServer = false;

constexpr int SettingMailFlag = 20;
constexpr int SettingMaxArticles = 34;
constexpr int DefaultMaxArticles = 5000;
constexpr int MaxSearchMatches = 50;
constexpr int StampAttempts = 100;
constexpr double SearchResults = -3.0;

double wallClockStamp() {
    return static_cast<double>(std::time(nullptr)) * 1000.0 + static_cast<double>(tickCount() % 1000);
}

}  // namespace

// One worker thread: it runs the engine's loop on the record it was made with and deletes
// itself when the loop ends.
class Engine::Worker final : public Thread {
public:
    Worker(Engine& engine, std::shared_ptr<EngineStopRecord> record)
        : m_engine(engine), m_record(std::move(record)) {}

protected:
    void run() override {
        m_engine.runWorker(m_record);
        delete this;
    }

private:
    Engine& m_engine;
    std::shared_ptr<EngineStopRecord> m_record;
};

Engine::Engine(EngineSetup setup) : m_setup(std::move(setup)) {
    m_server = std::move(m_setup.server);
    m_presence = m_setup.presence ? m_setup.presence : std::make_shared<SystemPresenceSource>();
    m_events = std::make_shared<EngineEventHub>();
    m_usage = std::make_unique<UsageStats>();
    m_database = std::make_unique<Database>();
    String name(u"PLGN");
    m_open = m_setup.databaseFolder.isEmpty() ? m_database->open(name)
                                              : m_database->openInFolder(m_setup.databaseFolder, name);
    s_instance.store(this);
    if (!m_open) {
        return;
    }
    m_queue = std::make_unique<EngineQueue>();
    m_serverState = std::make_unique<SettingsTable>(*m_database);
    m_thumbCache = std::make_unique<FileCache>(*m_database, String(u"thumb"), String(u"jpg"));
    m_faviconCache = std::make_unique<FileCache>(*m_database, String(u"favicon"), String(u"png"));
    m_fullCache = std::make_unique<FileCache>(*m_database, String(u"full"), String(u"txt"));
    m_adsCache = std::make_unique<FileCache>(*m_database, String(u"ads"), String(u"jpg"));
    m_fullCache->setListener(this);
    m_articles = std::make_unique<ArticleTable>(*m_database);
    m_ads = std::make_unique<AdTable>(*m_database);
    m_adEvents = std::make_unique<AdEventTable>(*m_database);
    m_enclosures = std::make_unique<EnclosureTable>(*m_database);
    m_tasks = std::make_unique<TaskTable>(*m_database);
    m_directory = std::make_unique<BookmarkTable>(BookmarkTable::UserDirectory, *m_database, m_articles.get());
    m_browse = std::make_unique<BookmarkTable>(BookmarkTable::BrowseDirectory, *m_database, nullptr);
    m_searchResults = std::make_unique<BookmarkTable>(BookmarkTable::SearchResults, *m_database, nullptr);
    StoreEvents::install(this);
    m_writer = std::make_unique<EngineWriter>(*this);
    m_watcher = std::make_unique<AddressWatcher>(m_presence, [this] { notify(EventNetworkChanged, 0); });
    m_watcher->start();
    m_countStatement = std::make_unique<Statement>();
    m_serverState->load();
    settings().setSaveHook(&Engine::settingsSaved, this);
}

Engine::~Engine() {
    stop();
    if (m_open) {
        settings().setSaveHook(nullptr, nullptr);
        if (StoreEvents::installed() == this) {
            StoreEvents::install(nullptr);
        }
    }
    if (m_watcher) {
        m_watcher->stop();
    }
    {
        // A worker abandoned at stop still uses this object and what it owns: freeing them
        // under it would corrupt memory, so past the limit the process ends instead of hanging.
        std::unique_lock<std::mutex> hold(m_stopLock);
        if (!m_workersDone.wait_for(hold, std::chrono::milliseconds(m_setup.exitWaitMillis),
                                    [this] { return m_liveWorkers == 0; })) {
            std::fputs("Engine: a worker did not leave its task; the program ends without it\n", stderr);
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
    }
    m_writer.reset();
    m_events->detach();
    Engine* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

Engine* Engine::instance() {
    return s_instance.load();
}

bool Engine::isOpen() const {
    return m_open;
}

void Engine::settingsSaved(void* engine) {
    static_cast<Engine*>(engine)->notify(EventDone, CodeSettingsSaved);
}

// ---- Threads and stopping ------------------------------------------------------------------

std::shared_ptr<EngineStopRecord> Engine::currentRecord() const {
    std::lock_guard<std::mutex> hold(m_stopLock);
    return m_record;
}

bool Engine::start() {
    if (!m_open || m_stopped.load() || m_started.exchange(true)) {
        return false;
    }
    startWorkers();
    m_writer->start();
    post(TaskStartup);
    return true;
}

void Engine::startWorkers() {
    auto record = std::make_shared<EngineStopRecord>();
    {
        std::lock_guard<std::mutex> hold(m_stopLock);
        m_record = record;
    }
    for (const char16_t* name : {u"Engine1", u"Engine2"}) {
        {
            // Counted before the thread exists, so a stop right now still waits for it.
            std::lock_guard<std::mutex> hold(m_stopLock);
            ++record->workers;
            ++m_liveWorkers;
        }
        auto* worker = new Worker(*this, record);
        if (!worker->start(String(name), ThreadPriority::Lowest)) {
            delete worker;
            std::lock_guard<std::mutex> hold(m_stopLock);
            --record->workers;
            --m_liveWorkers;
            m_workersDone.notify_all();
        }
    }
}

bool Engine::waitForWorkers(const std::shared_ptr<EngineStopRecord>& record, int millis) {
    std::unique_lock<std::mutex> hold(m_stopLock);
    return m_workersDone.wait_for(hold, std::chrono::milliseconds(millis), [&] { return record->workers == 0; });
}

void Engine::restartWorkers() {
    if (!m_queue || !m_started.load() || m_stopped.load()) {
        return;
    }
    savePendingSends();
    std::shared_ptr<EngineStopRecord> old = currentRecord();
    if (old) {
        old->stop.store(true);
        bool left = false;
        for (int i = 0; i < 2 && !left; ++i) {
            m_queue->wake();
            left = waitForWorkers(old, m_setup.workerWaitMillis);
        }
        // As at stop: a worker still waiting on a slow server has its connection cut, so it
        // does not go on holding a connection, or storing what the restart was to clear,
        // for as long as the server likes. Exchanges begun after this are not touched.
        if (!left) {
            cutRunningExchanges();
            waitForWorkers(old, m_setup.workerWaitMillis);
        }
    }
    // A worker still busy finishes its task, sees its own record stopped and leaves.
    startWorkers();
}

void Engine::stop() {
    if (m_stopped.exchange(true) || !m_open) {
        return;
    }
    std::shared_ptr<EngineStopRecord> record = currentRecord();
    if (record) {
        record->stop.store(true);
    }
    m_queue->wake();
    savePendingSends();
    m_writer->stop(m_setup.writerDrainMillis);
    // A worker still waiting on a slow server after the grace time has its connection cut, so
    // it returns now instead of whenever the server lets it.
    if (record && !waitForWorkers(record, m_setup.workerWaitMillis)) {
        cutExchanges();
        waitForWorkers(record, m_setup.workerWaitMillis);
    }
    cutExchanges();
    if (m_watcher) {
        m_watcher->stop();
    }
}

void Engine::noteServerRefusal() {
    t_refusedByServer = true;
}

void Engine::savePendingSends() {
    // Sends still queued are kept in "tasks" instead of being dropped with the queue; a resumed
    // one has its row already.
    for (auto& task : m_queue->takePending()) {
        if (isSavedType(task->type) && task->stamp == 0) {
            saveTask(*task);
        }
    }
}

bool Engine::isStopping() const {
    if (t_workerRecord != nullptr) {
        return t_workerRecord->stop.load();
    }
    // The writer, the address watcher and the UI thread outlive a restart of the workers: only
    // the engine's own stop stops them.
    return m_stopped.load();
}

void Engine::runWorker(const std::shared_ptr<EngineStopRecord>& record) {
    t_workerRecord = record.get();
    while (!record->stop.load()) {
        std::unique_ptr<EngineTask> task;
        try {
            task = m_queue->pop(record->stop);
        } catch (...) {
            // Out of memory while taking a task: it stays queued for the next try.
            continue;
        }
        if (!task) {
            continue;
        }
        TaskOutcome outcome{true, false, task->id1};
        try {
            outcome = runTask(*task, *record);
        } catch (...) {
            // Any other error (out of memory, a length error) fails this task alone: the
            // worker reports it and takes the next, so the engine never waits for it in vain.
        }
        // Off the running list before the listeners hear of it, so a listener that posts the
        // same work again on hearing the outcome is not dropped as a duplicate.
        m_queue->popDone(task.get());
        if (outcome.report) {
            try {
                notify(outcome.ok ? EventDone : EventFailed, task->type, outcome.id1);
            } catch (...) {
                // The report is lost; the worker is not.
            }
        }
    }
    t_workerRecord = nullptr;
    std::lock_guard<std::mutex> hold(m_stopLock);
    --record->workers;
    --m_liveWorkers;
    // Told under the lock: once it is released the engine may be gone.
    m_workersDone.notify_all();
}

// ---- Running one task -----------------------------------------------------------------------

bool Engine::isSavedType(int32_t type) {
    return type == TaskPostDelicious || type == TaskPostFacebook || type == TaskFetchStory || type == TaskMail;
}

Engine::TaskOutcome Engine::runTask(EngineTask& task, const EngineStopRecord& record) {
    if (record.stop.load()) {
        // Taken just as the stop came: a send is kept for the next start.
        if (isSavedType(task.type) && task.stamp == 0) {
            saveTask(task);
        }
        return {false, false, 0};
    }
    notify(EventStarted, task.type);
    // Decided once: the same answer chooses between running and saving.
    bool offline = isOffline();
    bool ok = false;
    double reportedId = task.id1;
    bool stale = false;
    if (isSavedType(task.type) && task.stamp != 0) {
        // A resumed send whose row is gone was sent (or deleted) meanwhile: never twice, and
        // not reported failed either, since nothing of it is left to do.
        bool exists = true;
        m_tasks->hasStamp(task.stamp, exists);
        stale = !exists;
        ok = stale;
    }
    if (!stale) {
        t_refusedByServer = false;
        try {
            switch (task.type) {
            case TaskStartup:
                onStartup();
                m_serverState->setDataVersion(SettingsTable::CurrentDataVersion);
                m_serverState->save();
                ok = true;
                break;
            case TaskSearchLocal:
                ok = searchLocal(task, record);
                break;
            case TaskClearSearch:
                ok = clearSearch();
                break;
            case TaskCreateUser:
                if (offline) {
                    reportedId = 1.0;
                    break;
                }
                ok = executeRequest(task) != 0;
                break;
            default:
                if (!offline) {
                    ok = executeRequest(task) != 0;
                }
                break;
            }
        } catch (const Exception& failure) {
            ok = false;
            if (!failure.message().isEmpty()) {
                broadcastError(failure.message());
            }
        }
        if (isSavedType(task.type)) {
            if (offline) {
                // A resumed task keeps the row it came from.
                if (task.stamp == 0) {
                    saveTask(task);
                }
            } else if ((ok || t_refusedByServer) && task.stamp != 0) {
                // A send the server refused would be refused again at every retry, each time
                // with the same error text: its refusal was shown once and the row goes. A
                // failure of the network keeps the row for the next try.
                m_tasks->deleteByStamp(task.stamp);
            }
        }
    }
    return {true, ok, reportedId};
}

int Engine::executeRequest(const EngineTask& task) {
    if (!m_server) {
        return 0;
    }
    ServerApi& api = *m_server;
    const EngineTask& t = task;
    switch (t.type) {
    case TaskPostDelicious:
        return api.postToDelicious(*this, t.text1, t.text2, t.text3, t.text4, t.id1 != 0);
    case TaskListDelicious:
        return api.listDelicious(*this);
    case TaskFacebookPermissions:
        return api.requestFacebookPermissions(*this);
    case TaskFacebookKey:
        return api.requestFacebookKey(*this);
    case TaskPostFacebook:
        return api.postToFacebook(*this, t.text1, t.text2);
    case TaskPostTwitter:
        return api.postToTwitter(*this, t.text1, t.text2);
    case TaskRefresh:
    case TaskRefreshToo:
        return api.updateFeeds(*this);
    case TaskChangeFeeds:
        return api.changeFeeds(*this, t.text1, t.id1);
    case TaskAddFeed:
        return api.addFeed(*this, t.text1, t.text2, t.id2);
    case TaskUpdateFeedType:
        return api.updateFeedType(*this, t.text1, t.text2, t.id1);
    case TaskDeleteFeed:
        return api.deleteFeed(*this, t.text1);
    case TaskRefreshFolder:
        return api.updateFolderFeeds(*this, t.id1);
    case TaskRenameFeed:
    case TaskRenameFeedToo:
        return api.renameFeed(*this, t.text1, t.id1);
    case TaskAddFolder:
        return api.addFolder(*this, t.text1);
    case TaskDeleteCategory:
        return api.deleteCategory(*this, t.text1);
    case TaskClipArticle:
        return api.clipArticle(*this, t.text1);
    case TaskBrowseCategory:
        return api.browseCategory(*this, t.text1);
    case TaskBrowseCategoryFeeds:
        return api.browseCategoryFeeds(*this, t.text1);
    case TaskSearchFeeds:
        return api.searchFeeds(*this, t.text1, t.id1 == 1.0);
    case TaskFetchStory:
    case TaskFetchStoryAlways:
        return api.fetchContent(*this, t.id1, t.id2, t.text1, t.text2);
    case TaskFetchThumbnail:
        return api.fetchThumbnail(*this, t.text1, static_cast<int>(t.id2));
    case TaskFetchAdImage:
        return api.fetchAdImage(*this, t.text1, static_cast<int>(t.id2));
    case TaskFetchImage:
        return api.fetchImage(*this, t.text1, static_cast<int>(t.id2));
    case TaskFetchPicture:
        return api.fetchThumbnailAgain(*this, t.text1, static_cast<int>(t.id2));
    case TaskFetchFavicons:
        return api.fetchFavicon(*this, t.text1, t.id1);
    case TaskMail: {
        bool flag = settings().getBool(SettingMailFlag) || t.stamp != 0;
        if (t.id1 > 0) {
            return api.mailArticle(*this, flag, t.id1, t.text1, t.text2, t.text3);
        }
        return api.mailLink(*this, flag, -t.id1, t.text1, t.text2, t.text3);
    }
    case TaskCreateUser:
        return api.createUser(*this, t.text3, t.id1 != 0, t.text1);
    case TaskRefreshClient:
        return api.refreshClient(*this);
    case TaskRequestDefaults:
        return api.requestDefaults(*this, t.text1);
    case TaskAddFolderWithId:
        return api.addFolderWithId(*this, t.text1, t.id1, t.id2 == 1.0);
    case TaskFetchAds:
        return api.fetchAds(*this, t.id1, t.text1, t.text2);
    case TaskReportAd:
        return api.reportAd(*this, t.text1, t.text2, t.text3, t.text4);
    case TaskAcknowledge:
        return api.acknowledge(*this, t.text1);
    case TaskEmptyResult:
        return api.postEmptyResult(*this, t.id1);
    default:
        // Types without an operation (42 queued, numbers that are no task) fail.
        return 0;
    }
}

void Engine::onStartup() {
    int32_t version = m_serverState->dataVersion();
    if (version > 0 && version != SettingsTable::CurrentDataVersion) {
        // Another layout may be stored: the tables are made anew.
        reset(StoredTables::Remade);
        post(TaskRefresh);
    }
    m_directory->loadAll();
    m_browse->loadAll();
    if (!folderTreeIsConsistent()) {
        reset(StoredTables::Emptied);
        m_directory->loadAll();
        m_browse->loadAll();
    }
    reloadAllLists();
    notify(EventDone, CodeDirectoryLoaded, m_directory->nodeCount());
}

bool Engine::folderTreeIsConsistent() {
    int count = m_directory->nodeCount();
    for (int i = 0; i < count; ++i) {
        BookmarkNodePtr node = m_directory->nodeAt(i);
        if (node && node->parentId() != 0 && !m_directory->findFolder(node->parentId())) {
            return false;
        }
    }
    return true;
}

// ---- Offline task store ---------------------------------------------------------------------

double Engine::nextStamp() {
    return m_setup.stampClock ? m_setup.stampClock() : wallClockStamp();
}

void Engine::saveTask(EngineTask& task) {
    if (!m_tasks) {
        return;
    }
    if (task.type == TaskFetchStory) {
        int count = 0;
        if (m_tasks->countWithText1(task.text1, count) == 0 && count > 0) {
            return;
        }
    }
    double stamp = nextStamp();
    int rc = 0;
    for (int attempt = 0; attempt < StampAttempts; ++attempt) {
        task.stamp = stamp;
        rc = m_tasks->add(task);
        if (rc != SQLITE_CONSTRAINT) {
            break;
        }
        // Two saves in one millisecond (or a row of an earlier run): the next stamp.
        stamp += 1;
    }
    if (rc != 0) {
        task.stamp = 0;
        reportError(rc, ErrorAdd);
    }
}

bool Engine::resumeSavedTasks(double stampFilter) {
    if (isOffline() || !m_tasks) {
        return false;
    }
    std::vector<std::unique_ptr<EngineTask>> rows;
    try {
        if (!m_tasks->readRows(stampFilter, rows)) {
            // The rows read are still sent; the rest waits for the next resume, and the user
            // hears why it is missing.
            broadcastError(m_database->lastError());
        }
    } catch (const Exception& failure) {
        if (!failure.message().isEmpty()) {
            broadcastError(failure.message());
        }
    }
    for (const auto& row : rows) {
        post(row->type, row->id1, row->id2, row->text1, row->text2, row->text3, row->stamp);
    }
    return true;
}

// ---- Posting and routing --------------------------------------------------------------------

void Engine::post(int32_t type, double id1, double id2, const String& text1, const String& text2,
                  const String& text3, double stamp) {
    if (m_stopped.load() || !m_open) {
        return;
    }
    if (type == TaskDeleteAll || type == TaskReset) {
        restartWorkers();
    }
    submit(EngineTask(type, id1, id2, text1, text2, text3, stamp));
}

void Engine::postUrgent(int32_t type, double id1, double id2, const String& text1, const String& text2,
                        const String& text3, double stamp) {
    if (m_stopped.load() || !m_open) {
        return;
    }
    m_queue->pushFront(EngineTask(type, id1, id2, text1, text2, text3, stamp));
}

void Engine::postAdRequest(int width, int height, double id1, double id2) {
    StringBuffer w;
    w.append(static_cast<int32_t>(width));
    StringBuffer h;
    h.append(static_cast<int32_t>(height));
    post(TaskFetchAds, id1, id2, w.toString(), h.toString());
}

void Engine::postAdRequestUrgent(double id1) {
    postUrgent(TaskFetchAds, id1);
}

void Engine::postServerSearch(const String& text, bool byAddress) {
    post(TaskSearchFeeds, byAddress ? 1.0 : 0.0, 0, text);
}

void Engine::submit(const EngineTask& task) {
    if (m_stopped.load() || !m_open) {
        return;
    }
    try {
        int32_t type = task.type;
        if (type == TaskRefresh && m_directory->nodeCount() == 0) {
            post(TaskRefreshClient);
        }
        if ((type >= TaskRefresh && type <= TaskRenameFeedToo) || type == TaskResumeSaved) {
            int rows = 0;
            if (m_resumeEnabled.load() && m_tasks->rowCount(rows) == 0 && rows > 0) {
                bool resumed = resumeSavedTasks(type == TaskResumeSaved ? task.id1 : 0);
                if (type == TaskResumeSaved && resumed) {
                    return;
                }
            }
        }
        if (type >= TaskMarkSeen && type <= TaskDeleteAll) {
            m_writer->push(task);
        } else if (type == TaskFetchStories || type == TaskFetchUnreadStories) {
            expandStories(task);
        } else if (type == TaskFetchStory || type == TaskFetchStoryAlways) {
            bool cached = false;
            if (m_database->mutex().heldByCurrentThread()) {
                // A feed reply expanding inside its transaction: the cache's lock comes before
                // the database's, so the article's own story state answers instead.
                ColumnValue state{};
                m_articles->getColumnById(state, task.id1, ArticleRecord::FullStory);
                cached = state.int8 > 0;
            } else {
                m_fullCache->lookup(task.id1, 0, &cached);
            }
            if (type == TaskFetchStory && cached && task.stamp == 0) {
                return;
            }
            m_queue->push(task);
        } else if (type == TaskReset) {
            reset(StoredTables::Kept);
            notify(EventDone, TaskReset);
        } else {
            m_queue->push(task);
        }
    } catch (const Exception& failure) {
        if (!failure.message().isEmpty()) {
            broadcastError(failure.message());
        }
    }
}

void Engine::expandStories(const EngineTask& task) {
    struct Story {
        double id;
        String link;
        String title;
    };
    std::vector<Story> stories;
    {
        Query query(*m_database);
        query.whereDouble(ArticleRecord::FeedId, QueryEqual, task.id1);
        if (task.type == TaskFetchUnreadStories) {
            query.whereInteger(ArticleRecord::Unread, QueryEqual, 1);
        }
        const int columns[] = {ArticleRecord::Id, ArticleRecord::Unread, ArticleRecord::FullStory,
                               ArticleRecord::Link, ArticleRecord::Title};
        bool more = query.open(*m_articles, columns, 5);
        while (more) {
            ArticleRecord row;
            more = query.next(*m_articles, row);
            if (!more || row.id() == 0) {
                continue;
            }
            if (task.type == TaskFetchUnreadStories && row.unread() == 0) {
                continue;
            }
            if (task.id2 == 0 && row.fullStory() > 0) {
                continue;
            }
            stories.push_back({row.id(), row.link(), row.title()});
        }
    }
    // Posted after the cursor ended: posting looks into the caches and the tables.
    for (const Story& story : stories) {
        post(TaskFetchStory, story.id, task.id1, story.link, story.title);
    }
}

void Engine::applyDeletionNow(int32_t type, double id1) {
    if (m_stopped.load() || !m_open) {
        return;
    }
    m_writer->applyDeletion(EngineTask(type, id1, 0));
}

bool Engine::isBusy() const {
    return m_queue && m_queue->size() > 0;
}

void Engine::setOffline(bool offline) {
    m_userOffline.store(offline);
    if (!offline) {
        NetworkProbe::probe(*m_presence);
    }
}

bool Engine::isOffline() const {
    return m_userOffline.load() || !isNetworkOnline();
}

String Engine::latestVersionText() const {
    int32_t v = m_serverState ? m_serverState->latestVersion() : 0;
    StringBuffer text;
    text.append(static_cast<int32_t>(v / 100));
    text.append(u".");
    text.append(static_cast<int32_t>((v % 100) / 10));
    text.append(u".");
    text.append(static_cast<int32_t>(v % 10));
    return text.toString();
}

// ---- Stored data ------------------------------------------------------------------------------

void Engine::reset(StoredTables tables) {
    if (!m_open) {
        return;
    }
    savePendingSends();
    m_writer->clear();
    bool emptied = false;
    if (tables != StoredTables::Kept) {
        // Closed before the caches are cleared: a cache's lock comes before the database's.
        // Emptied in place where the layout stands: a drop is refused while any statement of
        // the connection is open, and a half-done reset must not be kept.
        int rc = 0;
        {
            Transaction transaction(*m_database);
            DatabaseTable table(*m_database);
            const TableDefinition* stored[] = {m_articles.get(), m_directory.get(), m_browse.get(),
                                               m_serverState.get()};
            for (const TableDefinition* definition : stored) {
                if (tables == StoredTables::Emptied) {
                    rc = table.clearTable(*definition);
                } else if (!table.dropTable(*definition, true)) {
                    rc = SQLITE_ERROR;
                }
                if (rc != 0) {
                    break;
                }
            }
            if (rc == 0) {
                rc = transaction.commit(m_articles->tableName());
            }
        }
        emptied = rc == 0;
        reportError(rc, ErrorDelete);
    }
    for (FileCache* cache : {m_thumbCache.get(), m_faviconCache.get(), m_fullCache.get(), m_adsCache.get()}) {
        cache->clear();
    }
    if (emptied) {
        // The tables are empty now: the directories in memory follow them.
        m_directory->clear();
        m_browse->clear();
    }
    reloadAllLists();
    m_serverState->setDataVersion(SettingsTable::CurrentDataVersion);
    m_serverState->setToken(0);
    m_serverState->setBrowseToken(0);
    m_serverState->setExtraText(String());
    m_serverState->save();
    settings().loadDefaults(false);
    settings().save();
}

int Engine::storeArticle(const FeedNode* feed, ArticleRecord& record) {
    if (!m_open) {
        return 0;
    }
    DatabaseTable table(*m_database);
    // Only trimming the whole table needs the kept feeds: worked out once, when it first does.
    IdVector keep;
    bool keepKnown = false;
    auto keptList = [&]() -> const IdVector& {
        if (!keepKnown) {
            keep = keptFeeds();
            keepKnown = true;
        }
        return keep;
    };

    // Looked up first: an update never makes room by deleting another article.
    ArticleRecord existing;
    if (m_articles->findById(record.id(), existing)) {
        Transaction transaction(*m_database);
        int rc = m_articles->updateStored(record);
        if (rc == 0) {
            rc = transaction.commit(m_articles->tableName());
        }
        if (rc > 0) {
            reportError(rc, ErrorUpdate);
            return 0;
        }
        return 1;
    }

    double deletedFeed = 0;
    int32_t perFeedLimit = feed != nullptr ? feed->optionA() : 0;
    if (perFeedLimit > 0) {
        int count = 0;
        m_articles->countOfFeed(record.feedId(), count);
        if (count >= perFeedLimit) {
            m_articles->deleteOldestUnprotected(2147483647, record.feedId(), deletedFeed, IdVector());
        }
    }
    int limit = settings().getInt(SettingMaxArticles);
    if (limit <= 0) {
        limit = DefaultMaxArticles;
    }
    int total = 0;
    table.count(&total, *m_articles, nullptr, nullptr, 0, nullptr, m_countStatement.get());
    if (total >= limit && !m_articles->deleteOldestUnprotected(record.date(), 0, deletedFeed, keptList())) {
        return 1;
    }
    if (record.slot() != 0) {
        static const int bySlot[] = {ArticleRecord::FolderId, ArticleRecord::Slot};
        table.deleteRecord(nullptr, *m_articles, record, bySlot, 2);
    }
    bool insideCaller = m_database->depth() > 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int rc;
        {
            Transaction transaction(*m_database);
            rc = m_articles->insert(record);
            if (rc == 0) {
                rc = transaction.commit(m_articles->tableName());
            }
        }
        if (rc == 0) {
            return 1;
        }
        if (databaseErrorCode(rc) != DatabaseStorageFull || insideCaller) {
            // Inside the caller's transaction a full disk has undone its work already: the
            // caller must fail, not commit what is left.
            reportError(rc, ErrorAdd);
            return 0;
        }
        Transaction transaction(*m_database);
        m_articles->deleteOldestUnprotected(2147483647, 0, deletedFeed, keptList());
        int made = transaction.commit(m_articles->tableName());
        if (made != 0) {
            // No room could be made: the article is not stored, and that is said.
            reportError(made, ErrorDelete);
            return 0;
        }
    }
    return 1;
}

void Engine::reportError(int code, int32_t operation) {
    if (code < 1) {
        return;
    }
    StringBuffer text(u"Error in ");
    text.append(operation == ErrorAdd      ? u"DatabaseTable.addRecord()"
                : operation == ErrorUpdate ? u"DatabaseTable.updateRecord()"
                                           : u"DatabaseTable.deleteRecord()");
    text.append(u": ");
    text.append(static_cast<int32_t>(code));
    text.append(u" (");
    text.append(m_database->lastError());
    text.append(u")");
    broadcastError(text.toString());
}

void Engine::onCacheEntryRemoved(double id) {
    int32_t gone = 2;
    m_articles->setColumnById(id, ArticleRecord::FullStory, &gone);
    reloadListsForArticle(id);
}

void Engine::reloadAllLists() {
    ArticleListCache::instance().reloadAll(*m_database);
}

void Engine::reloadListsForArticle(double articleId) {
    ArticleListCache::instance().reloadForArticle(*m_database, articleId);
}

void Engine::resetFeedTokens() {
    m_directory->resetFeedTokens();
}

IdVector Engine::keptFeeds() {
    IdVector keep;
    m_directory->feedIdsOption20Clear(keep);
    return keep;
}

void Engine::folderListReloaded(double folderId) {
    notify(EventDone, CodeListReloaded, folderId);
}

// ---- Local search -----------------------------------------------------------------------------

bool Engine::searchLocal(const EngineTask& task, const EngineStopRecord& record) {
    notify(EventStarted, task.type, 0, 0, String(2164, false));
    notify(EventProgress, task.type, SearchResults, 1.0);
    const String& text = task.text1;
    if (!text.isEmpty()) {
        std::vector<std::pair<double, int32_t>> matches;
        Transaction transaction(*m_database);
        {
            Query query(*m_database);
            const int columns[] = {ArticleRecord::Id, ArticleRecord::Title, ArticleRecord::Compressed,
                                   ArticleRecord::Body};
            bool more = query.open(*m_articles, columns, 4);
            while (more && !record.stop.load() && static_cast<int>(matches.size()) < MaxSearchMatches) {
                ArticleRecord row;
                more = query.next(*m_articles, row);
                if (!more) {
                    break;
                }
                int32_t relevance = 0;
                int at = row.title().indexOf(text.text(), 0, true);
                if (at >= 0) {
                    relevance = row.title().indexOf(text.text(), at + 1, true) >= 0 ? 100 : 75;
                } else {
                    std::unique_ptr<StringBuffer> body = row.bodyText();
                    if (body) {
                        int bodyAt = String::indexOfText(body->text(), body->length(), text.text(), 0, true);
                        if (bodyAt >= 0) {
                            relevance = String::indexOfText(body->text(), body->length(), text.text(), bodyAt + 1,
                                                            true) >= 0
                                            ? 50
                                            : 25;
                        }
                    }
                }
                if (relevance > 0) {
                    matches.emplace_back(row.id(), relevance);
                }
            }
        }
        // Written after the cursor ended: the table is not changed under its own scan.
        for (const auto& [id, relevance] : matches) {
            int32_t value = relevance;
            m_articles->setColumnById(id, ArticleRecord::Relevance, &value);
        }
        if (!matches.empty() && !record.stop.load()) {
            nameSearchResults(text);
        }
        int rc = transaction.commit(m_articles->tableName());
        if (rc != 0) {
            // The marks were not kept: the search fails rather than showing a stale list.
            notify(EventProgress, task.type, SearchResults, 1.0);
            reportError(rc, ErrorUpdate);
            return false;
        }
    }
    notify(EventProgress, task.type, SearchResults, 1.0);
    return true;
}

bool Engine::clearSearch() {
    int rc;
    {
        Transaction transaction(*m_database);
        ArticleRecord values;
        values.setRelevance(0);
        const int set[] = {ArticleRecord::Relevance};
        const int where[] = {ArticleRecord::Relevance};
        const int greater[] = {QueryGreater};
        rc = DatabaseTable(*m_database).updateRecord(nullptr, *m_articles, values, set, 1, where, 1, greater);
        if (rc == 0) {
            rc = transaction.commit(m_articles->tableName());
        }
    }
    if (rc != 0) {
        reportError(rc, ErrorUpdate);
        return false;
    }
    clearSearchResultsName();
    notify(EventProgress, TaskClearSearch, SearchResults, 1.0);
    return true;
}

void Engine::nameSearchResults(const String& text) {
    BookmarkNodePtr node = m_directory->findFeed(PseudoFeedId::LocalSearch);
    if (!node) {
        return;
    }
    StringBuffer raw;
    raw.appendResource(2246);
    raw.append(text);
    raw.append(u"'");
    {
        ScopedLock hold(m_directory->lock());
        node->parseName(raw.toString());
        node->setColumn16Text(text);
        node->setPseudoFeed(false);
    }
    static const int saved[] = {BookmarkNode::RawName, BookmarkNode::IText};
    m_directory->saveNode(*node, saved, 2);
}

void Engine::clearSearchResultsName() {
    BookmarkNodePtr node = m_directory->findFeed(PseudoFeedId::LocalSearch);
    if (node) {
        ScopedLock hold(m_directory->lock());
        node->setPseudoFeed(true);
    }
}

// ---- Events -----------------------------------------------------------------------------------

void Engine::notify(int32_t kind, int32_t code, double id1, double id2, const String& text1, const String& text2,
                    int32_t value) {
    if (!m_started.load() || isStopping()) {
        return;
    }
    // The account announcement must not hand the password to every listener.
    bool account = kind == EventDone && code == TaskCreateUser;
    postEvent(EngineEvent(kind, code, id1, id2, text1, account ? String() : text2, value));
}

void Engine::postResult(int32_t code, double id1, const ParamList& params) {
    EngineEvent event(EventResult, code, id1);
    event.params = params;
    postEvent(event);
}

void Engine::postEvent(const EngineEvent& event) {
    m_events->postEvent(event);
}

void Engine::addListener(EngineListener* listener) {
    m_events->addListener(listener);
}

bool Engine::removeListener(EngineListener* listener) {
    return m_events->removeListener(listener);
}

void Engine::broadcastError(const String& text) {
    m_events->postMessage(MessageError, text);
}

void Engine::broadcastInfo(const String& text) {
    m_events->postMessage(MessageInfo, text);
}
