#pragma once
// The background half of the reader: it owns the database, the tables, the file caches and the
// server operations, turns posted tasks into work for the writer thread or the two workers,
// keeps the user's sends in the table "tasks" while offline, stores the articles the feed
// replies deliver and tells the listeners on the UI thread. One instance lives for the run.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "data/engine/EngineEvent.h"
#include "data/engine/EngineListener.h"
#include "data/engine/EngineTask.h"
#include "data/store/FileCacheListener.h"
#include "data/store/StoreEvents.h"
#include "platform/core/String.h"
#include "platform/core/Vector.h"
#include "platform/net/HttpEngineHooks.h"

class AdEventTable;
class AdTable;
class AddressWatcher;
class BookmarkTable;
class ArticleRecord;
class ArticleTable;
class Database;
class EnclosureTable;
class FeedNode;
class EngineEventHub;
class EngineQueue;
class EngineWriter;
class FileCache;
class PresenceSource;
class ServerApi;
class SettingsTable;
class Statement;
class TaskTable;
class UsageStats;

// What a run (or a test) hands the engine at construction.
struct EngineSetup {
    // The server operations; the engine owns them.
    std::unique_ptr<ServerApi> server;
    // Null: the system's addresses and netlink reports.
    std::shared_ptr<PresenceSource> presence;
    // Empty: the database opens in the cache root.
    String databaseFolder;
    // Milliseconds of the save stamps; null: wall-clock seconds x 1000 + tick mod 1000.
    std::function<double()> stampClock;
    // How long stop waits for the workers and for the writer's database work.
    int workerWaitMillis = 1000;
    int writerDrainMillis = 3000;
    // How long destruction waits for a worker abandoned at stop before the process ends
    // without it (its task still uses everything the engine owns).
    int exitWaitMillis = 10000;
};

// The state every worker shares with the engine for its whole life: the stop flag it watches
// and the count of workers still inside their loop. Held by shared ownership, so a worker
// abandoned at stop never reads freed memory and a late starter never takes a newer record.
struct EngineStopRecord {
    std::atomic<bool> stop{false};
    int workers = 0;  // guarded by the engine's stop lock
};

class Engine final : public HttpEngineHooks, public FileCacheListener, public StoreEvents {
public:
    // Operation codes of the "Error in" texts.
    enum ErrorOperation : int32_t { ErrorAdd = 7, ErrorUpdate = 8, ErrorDelete = 9 };

    explicit Engine(EngineSetup setup);
    // Stops what still runs and waits for every worker thread; one that does not leave within
    // the exit limit ends the process, since its task uses what the engine owns.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* instance();

    // Whether the database opened; without it the engine has no tables and never starts.
    bool isOpen() const;
    // Starts "Engine1", "Engine2" and "EngineWriter" and posts the start-up task. False when the
    // database did not open or the engine was stopped.
    bool start();
    // Shutdown: workers told to stop first, pending sends saved for the next start, the
    // writer's database work drained within its limit, the workers awaited within theirs.
    // Posting does nothing afterwards.
    void stop();
    bool isStopped() const { return m_stopped.load(); }

    void post(int32_t type, double id1 = 0, double id2 = 0, const String& text1 = String(),
              const String& text2 = String(), const String& text3 = String(), double stamp = 0);
    // At the head of the workers' queue, past routing.
    void postUrgent(int32_t type, double id1 = 0, double id2 = 0, const String& text1 = String(),
                    const String& text2 = String(), const String& text3 = String(), double stamp = 0);
    // Routes one task on the calling thread: to the writer, the workers or done on the spot.
    void submit(const EngineTask& task);
    void postAdRequest(int width, int height, double id1, double id2);
    void postAdRequestUrgent(double id1);
    void postServerSearch(const String& text, bool byAddress);
    // Runs a deletion (types 8-14) on the calling thread, outside the writer's queue.
    void applyDeletionNow(int32_t type, double id1);

    bool isBusy() const;
    void setOffline(bool offline);
    bool isOffline() const;
    String statusText() const { return String(); }
    // The newest client version the server announced, as a.b.c.
    String latestVersionText() const;
    // Saved tasks are resumed only once the root controller allows it.
    void setResumeEnabled(bool enabled) { m_resumeEnabled.store(enabled); }

    // Posts every saved task again (or the one of the stamp). False while offline.
    bool resumeSavedTasks(double stampFilter);

    // Stores one article a feed reply delivered; feed is its directory node, when known. 1 when
    // stored, updated or left out by rule; 0 after a reported failure (inside the caller's
    // transaction the caller must then roll back).
    int storeArticle(const FeedNode* feed, ArticleRecord& record);

    // "Error in <operation>: <code> (<database error>)" to the listeners; nothing below 1.
    void reportError(int code, int32_t operation);
    // What a reset does to the stored articles, directories and server state: kept, emptied
    // in place (the layout stands), or dropped and made anew (another layout may be stored).
    enum class StoredTables { Kept, Emptied, Remade };
    // Clears the queues (keeping their sends) and the caches and returns the settings to their
    // defaults (the account's stay); a failure to empty the tables is reported and undone.
    void reset(StoredTables tables);

    // Hooks of the headline lists and the feed directory: every list reloaded, the lists that
    // show one article reloaded, every feed's refresh token cleared.
    void reloadAllLists();
    void reloadListsForArticle(double articleId);
    void resetFeedTokens();
    // The feeds whose articles stay when the whole table is trimmed.
    IdVector keptFeeds();

    // Events and texts for the listeners (Part of the engine's contract with the screens).
    void notify(int32_t kind, int32_t code, double id1 = 0, double id2 = 0, const String& text1 = String(),
                const String& text2 = String(), int32_t value = 0);
    void postResult(int32_t code, double id1, const ParamList& params);
    void postEvent(const EngineEvent& event);
    void addListener(EngineListener* listener);
    bool removeListener(EngineListener* listener);

    // The running task's reply was the server's refusal (its error document), not a failure of
    // the network: a refused send is not kept for another try. Worker threads only.
    void noteServerRefusal();

    // HttpEngineHooks. On a worker thread the stop test is that worker's own record.
    bool isStopping() const override;
    void broadcastError(const String& text) override;
    void broadcastInfo(const String& text) override;

    // FileCacheListener of the "full" cache: the article's story is gone.
    void onCacheEntryRemoved(double id) override;

    // StoreEvents: the headline cache announces rebuilt lists through the engine.
    BookmarkTable* userDirectory() override { return m_directory.get(); }
    ArticleTable* articleTable() override { return m_articles.get(); }
    void folderListReloaded(double folderId) override;

    Database& database() { return *m_database; }
    BookmarkTable* directory() { return m_directory.get(); }
    BookmarkTable* browseDirectory() { return m_browse.get(); }
    BookmarkTable* searchDirectory() { return m_searchResults.get(); }
    AdTable* ads() { return m_ads.get(); }
    AdEventTable* adEvents() { return m_adEvents.get(); }
    ArticleTable* articles() { return m_articles.get(); }
    EnclosureTable* enclosures() { return m_enclosures.get(); }
    TaskTable* tasks() { return m_tasks.get(); }
    SettingsTable* serverState() { return m_serverState.get(); }
    UsageStats& usage() { return *m_usage; }
    FileCache* thumbCache() { return m_thumbCache.get(); }
    FileCache* faviconCache() { return m_faviconCache.get(); }
    FileCache* fullCache() { return m_fullCache.get(); }
    FileCache* adsCache() { return m_adsCache.get(); }
    ServerApi& server() { return *m_server; }
    EngineQueue* queue() { return m_queue.get(); }
    EngineWriter* writer() { return m_writer.get(); }

private:
    class Worker;
    friend class Worker;

    void startWorkers();
    // Stops the current workers (waiting up to the limit, twice) and starts new ones.
    void restartWorkers();
    // Empties the shared queue, keeping its sends (e-mail, posts, story downloads) in "tasks".
    void savePendingSends();
    std::shared_ptr<EngineStopRecord> currentRecord() const;
    bool waitForWorkers(const std::shared_ptr<EngineStopRecord>& record, int millis);

    // The worker loop for one record.
    void runWorker(const std::shared_ptr<EngineStopRecord>& record);
    struct TaskOutcome {
        bool report;
        bool ok;
        double id1;  // a local: the task itself is never rewritten for the report
    };
    // One popped task, start to end; the result is this task's alone.
    TaskOutcome runTask(EngineTask& task, const EngineStopRecord& record);
    int executeRequest(const EngineTask& task);
    void onStartup();
    // True when every node's parent is either none or a folder of the directory.
    bool folderTreeIsConsistent();
    // False when the marks could not be written (reported).
    bool searchLocal(const EngineTask& task, const EngineStopRecord& record);
    bool clearSearch();
    // The pseudo feed of the search results: named after the text, or marked cleared.
    void nameSearchResults(const String& text);
    void clearSearchResultsName();
    void expandStories(const EngineTask& task);

    static bool isSavedType(int32_t type);
    // Saves a send for later, retrying with the next stamp when one is taken; a final failure
    // is reported. Nothing for a full story whose link already has a row.
    void saveTask(EngineTask& task);
    double nextStamp();

    static void settingsSaved(void* engine);

    EngineSetup m_setup;
    std::unique_ptr<ServerApi> m_server;
    std::shared_ptr<PresenceSource> m_presence;
    std::shared_ptr<EngineEventHub> m_events;
    std::atomic<bool> m_userOffline{false};
    std::atomic<bool> m_resumeEnabled{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_stopped{false};

    std::unique_ptr<Database> m_database;
    bool m_open = false;
    std::unique_ptr<EngineQueue> m_queue;
    std::unique_ptr<SettingsTable> m_serverState;
    std::unique_ptr<FileCache> m_thumbCache;
    std::unique_ptr<FileCache> m_faviconCache;
    std::unique_ptr<FileCache> m_fullCache;
    std::unique_ptr<FileCache> m_adsCache;
    std::unique_ptr<ArticleTable> m_articles;
    std::unique_ptr<EnclosureTable> m_enclosures;
    std::unique_ptr<AdTable> m_ads;
    std::unique_ptr<AdEventTable> m_adEvents;
    std::unique_ptr<BookmarkTable> m_directory;
    std::unique_ptr<BookmarkTable> m_browse;
    std::unique_ptr<BookmarkTable> m_searchResults;
    std::unique_ptr<UsageStats> m_usage;
    std::unique_ptr<TaskTable> m_tasks;
    std::unique_ptr<EngineWriter> m_writer;
    std::unique_ptr<AddressWatcher> m_watcher;
    // Only the unconditioned article count is prepared once and kept; counts with a where
    // clause prepare their own.
    std::unique_ptr<Statement> m_countStatement;

    mutable std::mutex m_stopLock;
    std::condition_variable m_workersDone;
    std::shared_ptr<EngineStopRecord> m_record;  // guarded by m_stopLock
    int m_liveWorkers = 0;                       // every record's workers; guarded by m_stopLock
    std::mutex m_stampLock;
    double m_lastStamp = 0;  // guarded by m_stampLock
};
