#pragma once
// The one SQLite connection of the reader's data store. Every writer is serialised through its
// recursive lock (held by a Transaction), transactions nest by a depth counter so that only the
// outermost level reaches SQLite, cached prepared statements are registered here so the close
// can finalize them, and the text of the last failure is kept for the engine and the screens.
#include <atomic>
#include <vector>

#include "data/store/DatabaseFileLock.h"
#include "platform/core/Mutex.h"
#include "platform/core/String.h"

struct sqlite3;
struct sqlite3_stmt;
class Statement;

class Database {
public:
    Database();
    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens name + ".db" in the cache root folder (created when missing). The name is
    // remembered at the first call. Fails at once, with a text saying so, when another running
    // copy holds the database.
    bool open(const String& name);
    // The same in a given folder, which ends in a separator; open() and tests come here.
    bool openInFolder(const String& folder, const String& name);

    // The open connection; when there is none yet, opens under the lock with the remembered
    // name. A failed open that left a connection object returns that object and is not retried.
    sqlite3* handle();

    // The nested transaction primitives, used only through Transaction while the lock is held.
    bool begin();
    // A failed outermost commit is recorded (with the context, or the database name) and, when
    // SQLite left the transaction open, rolled back; result then receives the primary code.
    bool commit(int* result = nullptr, const char16_t* context = nullptr);
    bool rollback();
    int depth() const { return m_depth; }
    Mutex& mutex() { return m_lock; }

    void registerStatement(Statement* statement);
    void unregisterStatement(Statement* statement);
    bool isRegistered(const Statement* statement);

    // Finalizes what every registered Statement holds, then closes the connection.
    bool close();

    // Records the connection's message, a blank and the context in parentheses.
    void setError(const char16_t* context);
    // Records a text of the store's own, for failures that are not the connection's.
    void setErrorText(const String& text);
    String lastError() const;

    // Prepares UTF-16 text whose length is given in bytes; the unparsed tail is discarded.
    static int prepare(sqlite3* connection, const char16_t* text, int bytes, sqlite3_stmt** statement);

    // Prepare and step with the connection's mutex held across the call and the recording of
    // its failure, so that a cursor stepping on another thread cannot replace the message in
    // between. A null context records nothing. step() does not record a constraint failure when
    // ignoreConstraint is set. Both return SQLite's (extended) result.
    int prepareStatement(const char16_t* text, int length, sqlite3_stmt** statement, const char16_t* context);
    int step(sqlite3_stmt* statement, const char16_t* context, bool ignoreConstraint = false);

private:
    int execute(const char* sql);

    Mutex m_lock;
    std::atomic<sqlite3*> m_connection{nullptr};
    bool m_opened = false;
    int m_depth = 0;
    // Not owned: a Statement unregisters itself when it goes away.
    std::vector<Statement*> m_statements;
    String m_name;
    String m_folder;
    mutable Mutex m_errorLock;
    String m_lastError;
    DatabaseFileLock m_fileLock;
};

// Binds UTF-16 text whose length is given in bytes; SQLite keeps its own copy.
int bindText16(sqlite3_stmt* statement, int index, const char16_t* text, int bytes);
