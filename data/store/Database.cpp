#include "data/store/Database.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "data/store/Statement.h"
#include "platform/core/ScopedLock.h"
#include "platform/core/StringBuffer.h"
#include "platform/core/Utf8.h"
#include "platform/services/CacheFiles.h"

namespace {

// Holds the connection's own mutex; a null connection has none.
class ConnectionMutex {
public:
    explicit ConnectionMutex(sqlite3* connection)
        : m_mutex(connection != nullptr ? sqlite3_db_mutex(connection) : nullptr) {
        if (m_mutex != nullptr) {
            sqlite3_mutex_enter(m_mutex);
        }
    }
    ~ConnectionMutex() {
        if (m_mutex != nullptr) {
            sqlite3_mutex_leave(m_mutex);
        }
    }
    ConnectionMutex(const ConnectionMutex&) = delete;
    ConnectionMutex& operator=(const ConnectionMutex&) = delete;

private:
    sqlite3_mutex* m_mutex;
};

}  // namespace

Database::Database() {
    m_statements.reserve(4);
}

Database::~Database() {
    close();
}

bool Database::open(const String& name) {
    StringBuffer root;
    cacheFolder(root, nullptr, true);
    if (root.length() == 0) {
        if (m_name.isEmpty()) {
            m_name = name;
        }
        setErrorText(String(u"unable to open database file (") + name + u")");
        return false;
    }
    return openInFolder(root.toString(), name);
}

bool Database::openInFolder(const String& folder, const String& name) {
    ScopedLock hold(m_lock);
    if (m_name.isEmpty()) {
        m_name = name;
        m_folder = folder;
    }
    if (m_connection.load() != nullptr) {
        return m_opened;
    }
    // Cursors run outside the lock and rely on SQLite's serialized mode.
    if (sqlite3_threadsafe() != 1) {
        setErrorText(String(u"The SQLite library is not built for serialized use (") + name + u")");
        return false;
    }

    StringBuffer path(folder);
    path.append(name);
    StringBuffer lockPath(path);
    path.append(u".db");
    lockPath.append(u".lock");

    int lockResult = m_fileLock.acquire(toUtf8(lockPath.toString()));
    if (lockResult == EWOULDBLOCK) {
        StringBuffer text(u"The database ");
        text.append(name);
        text.append(u" is in use by another running copy of the reader. Close it and try again.");
        setErrorText(text.toString());
        return false;
    }
    // Any other failure of the lock file means the folder cannot hold the database either;
    // SQLite's open then reports that in its own words.

    // Made owner-only before SQLite sees it: the library gives its journal (and a -wal and
    // -shm file) the database file's own mode. An empty file is a new database.
    int made = ::open(toUtf8(path.toString()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made >= 0) {
        ::close(made);
    }

    sqlite3* connection = nullptr;
    int rc = sqlite3_open16(path.text(), &connection);
    m_connection.store(connection);
    sqlite3_busy_timeout(connection, 16000);
    if (rc != SQLITE_OK) {
        // Also when the library returned no connection at all: its message then reads "out of
        // memory", and nothing here goes back through handle().
        StringBuffer context(name);
        setError(context.text());
        return false;
    }
    if (sqlite3_db_mutex(connection) == nullptr) {
        setErrorText(String(u"The SQLite connection is not serialized (") + name + u")");
        return false;
    }
    sqlite3_extended_result_codes(connection, 1);
    execute("pragma synchronous = normal;");
    // Statement journals in memory: the article insert fires the row-counter trigger, so every
    // insert inside a channel's transaction journals the pages it touches, and with the exclusive
    // lock a journal that once grew past its memory share stays a temporary file written on every
    // statement for the rest of the run.
    execute("pragma temp_store = memory;");
    m_opened = execute("pragma locking_mode = exclusive;") == SQLITE_OK;
    // A write-ahead log with normal syncing syncs at checkpoints instead of at every commit:
    // a killed process loses no commit, a power cut may lose the last ones but never leaves a
    // damaged file. The exclusive lock, taken first, keeps the log's index in private memory.
    // A file that cannot switch (a read-only folder) stays in its rollback journal.
    if (m_opened) {
        execute("pragma journal_mode = wal;");
    }
    return m_opened;
}

sqlite3* Database::handle() {
    sqlite3* connection = m_connection.load();
    if (connection != nullptr) {
        return connection;
    }
    ScopedLock hold(m_lock);
    if (m_connection.load() == nullptr && !m_name.isEmpty()) {
        String folder = m_folder;
        String name = m_name;
        openInFolder(folder, name);
    }
    return m_connection.load();
}

int Database::execute(const char* sql) {
    sqlite3* connection = handle();
    if (connection == nullptr) {
        return SQLITE_MISUSE;
    }
    return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr);
}

bool Database::begin() {
    bool ok = true;
    if (m_depth == 0) {
        ok = execute("begin transaction;") == SQLITE_OK;
    }
    m_depth += 1;
    return ok;
}

bool Database::commit(int* result, const char16_t* context) {
    if (result != nullptr) {
        *result = SQLITE_OK;
    }
    m_depth -= 1;
    if (m_depth != 0) {
        return true;
    }
    sqlite3* connection = m_connection.load();
    ConnectionMutex hold(connection);
    int rc = execute("commit;");
    if (rc == SQLITE_OK) {
        return true;
    }
    if (context != nullptr) {
        setError(context);
    } else {
        StringBuffer name(m_name);
        setError(name.text());
    }
    // A commit refused by a deferred constraint or a busy file leaves the transaction open; it
    // must not swallow the next begin.
    if (connection != nullptr && sqlite3_get_autocommit(connection) == 0) {
        execute("rollback;");
    }
    if (result != nullptr) {
        *result = rc & 0xFF;
    }
    return false;
}

bool Database::rollback() {
    m_depth -= 1;
    if (m_depth != 0) {
        return true;
    }
    return execute("rollback;") == SQLITE_OK;
}

void Database::registerStatement(Statement* statement) {
    ScopedLock hold(m_lock);
    if (std::find(m_statements.begin(), m_statements.end(), statement) == m_statements.end()) {
        m_statements.push_back(statement);
    }
}

void Database::unregisterStatement(Statement* statement) {
    ScopedLock hold(m_lock);
    auto found = std::find(m_statements.begin(), m_statements.end(), statement);
    if (found != m_statements.end()) {
        m_statements.erase(found);
    }
}

bool Database::isRegistered(const Statement* statement) {
    ScopedLock hold(m_lock);
    return std::find(m_statements.begin(), m_statements.end(), statement) != m_statements.end();
}

bool Database::close() {
    ScopedLock hold(m_lock);
    // The Statements may outlive this object: they forget it here so that their destructors do
    // not reach back into a closed database.
    std::vector<Statement*> statements;
    statements.swap(m_statements);
    for (Statement* statement : statements) {
        statement->finalize();
        statement->forgetOwner();
    }
    sqlite3* connection = m_connection.load();
    if (connection == nullptr) {
        m_fileLock.release();
        return true;
    }
    int rc = sqlite3_close(connection);
    if (rc == SQLITE_OK) {
        m_connection.store(nullptr);
        m_opened = false;
        m_fileLock.release();
    }
    return rc == SQLITE_OK;
}

void Database::setError(const char16_t* context) {
    const void* message = sqlite3_errmsg16(m_connection.load());
    StringBuffer text(static_cast<const char16_t*>(message));
    text.append(u" (");
    text.append(context != nullptr ? context : u"");
    text.append(u")");
    setErrorText(text.toString());
}

void Database::setErrorText(const String& text) {
    ScopedLock hold(m_errorLock);
    m_lastError = text;
}

String Database::lastError() const {
    ScopedLock hold(m_errorLock);
    return m_lastError;
}

int Database::prepare(sqlite3* connection, const char16_t* text, int bytes, sqlite3_stmt** statement) {
    return sqlite3_prepare16_v2(connection, text, bytes, statement, nullptr);
}

int Database::prepareStatement(const char16_t* text, int length, sqlite3_stmt** statement,
                               const char16_t* context) {
    sqlite3* connection = handle();
    if (connection == nullptr) {
        *statement = nullptr;
        if (context != nullptr) {
            setErrorText(String(u"The database is not open (") + context + u")");
        }
        return SQLITE_MISUSE;
    }
    ConnectionMutex hold(connection);
    int rc = prepare(connection, text, length * 2, statement);
    if (rc != SQLITE_OK && context != nullptr) {
        setError(context);
    }
    return rc;
}

int Database::step(sqlite3_stmt* statement, const char16_t* context, bool ignoreConstraint) {
    sqlite3* connection = m_connection.load();
    ConnectionMutex hold(connection);
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && context != nullptr &&
        !(ignoreConstraint && (rc & 0xFF) == SQLITE_CONSTRAINT)) {
        setError(context);
    }
    return rc;
}

int bindText16(sqlite3_stmt* statement, int index, const char16_t* text, int bytes) {
    return sqlite3_bind_text16(statement, index, text, bytes, SQLITE_TRANSIENT);
}
