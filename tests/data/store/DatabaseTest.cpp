// The connection: how it opens, refuses a second running copy, nests transactions, reports a
// failed commit and keeps its statement registry.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <stdexcept>

#include <sys/stat.h>

#include "data/store/DatabaseErrorCode.h"
#include "data/store/DatabaseTable.h"
#include "data/store/Query.h"
#include "data/store/Statement.h"
#include "data/store/Transaction.h"
#include "platform/services/CacheFiles.h"
#include "tests/data/store/StoreFixture.h"

using namespace storetest;

namespace {

class DatabaseTest : public StoreTest {
protected:
    // Returns the first column of the first row as text, so numeric settings compare as strings
    // such as "16000". The result is empty when no row comes back. If the prepare fails, the
    // statement stays null, and SQLite answers a step on null with an error code, not a row.
    std::string pragma(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(connection(), sql, -1, &statement, nullptr), SQLITE_OK);
        std::string value;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            // The text belongs to the statement and is gone after finalize, so it is copied into
            // the string first.
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
        return value;
    }
};

TEST_F(DatabaseTest, OpensTheNamedFileWithItsPragmasAndUtf16Text) {
    EXPECT_TRUE(std::filesystem::exists(m_folder / "PLGN.db"));
    EXPECT_EQ(pragma("pragma locking_mode;"), "exclusive");
    EXPECT_EQ(pragma("pragma synchronous;"), "1");
    // The timeout is in milliseconds, so this is 16 seconds.
    EXPECT_EQ(pragma("pragma busy_timeout;"), "16000");
    // SQLite fixes the encoding when a database is first created. Choosing it later has no effect,
    // and this would then read UTF-8.
    EXPECT_EQ(pragma("pragma encoding;"), "UTF-16le");
    // SQLite hands out a connection mutex only in serialized mode, the mode in which several
    // threads may share one connection.
    EXPECT_NE(sqlite3_db_mutex(connection()), nullptr);
    EXPECT_TRUE(m_database.lastError().isEmpty());
}

TEST_F(DatabaseTest, TheDatabaseAndItsLogFilesAreTheOwnersAlone) {
    Database database;
    ASSERT_TRUE(database.openInFolder(folderText(m_folder), String(u"Private")));
    // The write makes SQLite create the log, which the loop below requires to exist.
    ASSERT_EQ(sqlite3_exec(database.handle(), "create table t(a); insert into t values (1);", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    // The log exists while the connection is open; in exclusive locking the log's index stays in
    // memory, and where a build keeps it in a file that file is private too.
    for (const char* name : {"Private.db", "Private.db-wal", "Private.db-shm"}) {
        struct stat info;
        // Only the index file may be missing. A missing database or log file fails the assertion.
        const bool optional = std::string_view(name).ends_with("-shm");
        if (optional && stat((m_folder / name).c_str(), &info) != 0) continue;
        ASSERT_EQ(stat((m_folder / name).c_str(), &info), 0) << name;
        // The mask drops the file type and keeps the permission bits; 0600 is read and write for
        // the owner and nothing for anyone else.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
}

TEST_F(DatabaseTest, CommitsGoToAWriteAheadLogSyncedAtCheckpoints) {
    // Normal syncing in a write-ahead log: no sync per commit, nothing committed lost to a
    // killed process, and no damaged file after a power cut.
    EXPECT_EQ(pragma("pragma journal_mode;"), "wal");
    EXPECT_EQ(pragma("pragma synchronous;"), "1");
}

TEST_F(DatabaseTest, AFileInARollbackJournalOpensKeepsItsRowsAndStaysReadableByPlainSqlite) {
    const std::string path = (m_folder / "Older.db").string();
    sqlite3* plain = nullptr;
    // Plain SQLite creates the file here, so it starts in UTF-8 and with a rollback journal,
    // unlike the files that Database creates itself.
    ASSERT_EQ(sqlite3_open(path.c_str(), &plain), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(plain, "pragma journal_mode = delete; create table t(a); insert into t values (7);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the Database opens the same file, because another open connection could stand
    // in the way of its exclusive locking.
    sqlite3_close(plain);

    {
        Database database;
        ASSERT_TRUE(database.openInFolder(folderText(m_folder), String(u"Older"))) << toUtf8(database.lastError());
        Transaction transaction(database);
        ASSERT_EQ(sqlite3_exec(database.handle(), "insert into t values (8);", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(transaction.commit(), 0);
        // Closing the last connection moves the log's content into the main file and gives up the
        // exclusive lock, so the plain open below can read the file. The commit has to come first,
        // or row 8 would be lost.
        database.close();
    }
    // What any other SQLite program sees once the reader has closed the file.
    ASSERT_EQ(sqlite3_open(path.c_str(), &plain), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(plain, "select group_concat(a) from t;", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // 7 was written before the Database took the file over and 8 through it, so both the old
    // content and the new commit are visible.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "7,8");
    sqlite3_finalize(statement);
    sqlite3_close(plain);
}

TEST_F(DatabaseTest, OpenPlacesTheFileInTheCacheRoot) {
    Database database;
    ASSERT_TRUE(database.open(String(u"Other"))) << toUtf8(database.lastError());
    std::string root = toUtf8(cacheFolderPath(nullptr));
    // The file name is appended with no separator, so the cache path has to end with one.
    EXPECT_TRUE(std::filesystem::exists(root + "Other.db")) << root;
}

TEST_F(DatabaseTest, FolderThatCannotHoldTheFileFailsWithTheLibraryMessage) {
    // A regular file takes the place of the folder. That makes the open fail even for a user whom
    // permission bits would not stop.
    std::filesystem::path blocker = m_folder / "not-a-folder";
    std::ofstream(blocker) << "x";
    Database database;
    EXPECT_FALSE(database.openInFolder(folderText(blocker), String(u"PLGN")));
    // SQLite's own message comes first, followed by the database name in parentheses.
    EXPECT_EQ(toUtf8(database.lastError()), "unable to open database file (PLGN)");
    EXPECT_EQ(databaseErrorCode(SQLITE_CANTOPEN), DatabaseNotAccessible);
    // The failed open is not retried behind the caller's back.
    sqlite3* first = database.handle();
    // Compared with the earlier result and not with null, so the check holds whatever handle a
    // failed open leaves behind.
    EXPECT_EQ(database.handle(), first);
}

TEST_F(DatabaseTest, SecondRunningCopyIsRefusedAtOnceWithAClearText) {
    // m_database already has PLGN.db open with exclusive locking, so another Database on the same
    // folder and name plays the part of a second process.
    Database second;
    EXPECT_FALSE(second.openInFolder(folderText(m_folder), String(u"PLGN")));
    std::string text = toUtf8(second.lastError());
    EXPECT_NE(text.find("PLGN is in use by another running copy"), std::string::npos) << text;
    EXPECT_EQ(second.handle(), nullptr);

    // Once the first copy has gone, the database opens again.
    ASSERT_TRUE(m_database.close());
    Database third;
    EXPECT_TRUE(third.openInFolder(folderText(m_folder), String(u"PLGN"))) << toUtf8(third.lastError());
}

TEST_F(DatabaseTest, OnlyTheOutermostLevelReachesSqlite) {
    exec("create table t(a);");
    StatementTrace trace;
    // Attached after the table is created, so the trace starts with the first transaction.
    trace.attach(connection());

    {  // inner committed, outer not: one begin, one rollback, nothing stored
        Transaction outer(m_database);
        {
            Transaction inner(m_database);
            exec("insert into t values (1);");
            // The inner commit reports success but sends nothing to SQLite, as the trace below
            // shows. Whether the row is stored is still up to the outer scope.
            EXPECT_EQ(inner.commit(), 0);
        }
        EXPECT_EQ(m_database.depth(), 1);
    }
    EXPECT_EQ(trace.take(),
              (std::vector<std::string>{"begin transaction;", "insert into t values (1);", "rollback;"}));
    EXPECT_EQ(scalar("select count(*) from t;"), 0);
    // Throws away the count query that was traced just above, so the next list starts with its own
    // begin.
    trace.take();

    {  // inner not committed, outer committed: its changes are stored
        Transaction outer(m_database);
        {
            Transaction inner(m_database);
            // Leaving the inner scope without a commit undoes nothing by itself. A caller that
            // wants the inner changes dropped must leave the outer transaction uncommitted too.
            exec("insert into t values (2);");
        }
        EXPECT_EQ(outer.commit(), 0);
    }
    EXPECT_EQ(trace.take(),
              (std::vector<std::string>{"begin transaction;", "insert into t values (2);", "commit;"}));
    EXPECT_EQ(scalar("select count(*) from t;"), 1);
    EXPECT_EQ(m_database.depth(), 0);
    // The connection lives longer than this local trace, so the two are separated before the trace
    // is destroyed.
    trace.detach(connection());
}

TEST_F(DatabaseTest, ExceptionInAnInnerScopeRollsBackAndFreesTheLock) {
    exec("create table t(a);");
    try {
        Transaction outer(m_database);
        exec("insert into t values (1);");
        Transaction inner(m_database);
        // Unwinding destroys inner before outer, so the depth falls from 2 to 0 and the rollback
        // comes from the outer scope.
        throw std::runtime_error("download failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(m_database.depth(), 0);
    EXPECT_EQ(scalar("select count(*) from t;"), 0);

    // Transactions nest on one thread, so a lock left behind would go unnoticed here. Only another
    // thread can show that it was released.
    auto other = std::async(std::launch::async, [this] {
        Transaction transaction(m_database);
        return transaction.commit();
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(other.get(), 0);
}

TEST_F(DatabaseTest, FailedCommitIsReturnedRecordedAndRolledBack) {
    exec("pragma foreign_keys = on;");
    exec("create table parent(id integer primary key);");
    // Deferring the constraint moves its check from the insert to the commit. The insert below
    // therefore succeeds, and it is the commit that fails.
    exec("create table child(ref integer references parent(id) deferrable initially deferred);");
    {
        Transaction transaction(m_database);
        exec("insert into child values (7);");
        // The text passed to commit is the label that appears in parentheses in lastError().
        EXPECT_EQ(transaction.commit(u"child"), SQLITE_CONSTRAINT);
    }
    EXPECT_EQ(toUtf8(m_database.lastError()), "FOREIGN KEY constraint failed (child)");
    // SQLite keeps a transaction open when its commit fails on a deferred constraint. Autocommit
    // being on again shows that a rollback followed.
    EXPECT_EQ(sqlite3_get_autocommit(connection()), 1);
    EXPECT_EQ(m_database.depth(), 0);
    EXPECT_EQ(scalar("select count(*) from child;"), 0);

    // The table operations report it too.
    PlainTable child(u"child", {ColumnInt32});
    PlainRecord row(child);
    row.at(0).integer = 8;
    // No transaction surrounds this call, so the deferred check falls due inside addRecord and its
    // return value carries the constraint code.
    EXPECT_EQ(DatabaseTable(m_database).addRecord(child, row, false), SQLITE_CONSTRAINT);
    EXPECT_EQ(scalar("select count(*) from child;"), 0);

    // A fresh transaction must begin and commit normally, which it could not do if either failure
    // had left a level or an SQLite transaction open.
    Transaction next(m_database);
    exec("insert into parent values (1);");
    EXPECT_EQ(next.commit(), 0);
}

TEST_F(DatabaseTest, CloseFinalizesRegisteredStatementsAndForgetsThem) {
    PlainTable table(u"t", {ColumnInt32});
    ASSERT_TRUE(DatabaseTable(m_database).createTable(table));
    // Held by pointer so that the test can destroy it after the database has closed.
    auto cache = std::make_unique<Statement>();
    int count = -1;
    EXPECT_EQ(DatabaseTable(m_database).count(&count, table, nullptr, nullptr, 0, nullptr, cache.get()), 0);
    EXPECT_NE(cache->statement(), nullptr);
    // count() has left its prepared statement in the cache, and the registration is how close()
    // can find it again.
    EXPECT_TRUE(m_database.isRegistered(cache.get()));

    // sqlite3_close refuses a connection that still has unfinalized statements, so the registered
    // ones have to go first.
    EXPECT_TRUE(m_database.close());
    EXPECT_EQ(cache->statement(), nullptr);
    EXPECT_EQ(cache->owner(), nullptr);
    cache.reset();  // must not reach back into the closed database
}

TEST_F(DatabaseTest, StatementUnregistersWhenDestroyed) {
    PlainTable table(u"t", {ColumnInt32});
    ASSERT_TRUE(DatabaseTable(m_database).createTable(table));
    // Keeps the address after the object has gone. The test uses it only as a key for the lookup
    // and does not dereference it.
    Statement* seen = nullptr;
    {
        Statement cache;
        seen = &cache;
        int count = -1;
        DatabaseTable(m_database).count(&count, table, nullptr, nullptr, 0, nullptr, &cache);
        EXPECT_TRUE(m_database.isRegistered(seen));
    }
    // An entry left behind would be a dangling pointer for a later close() to follow.
    EXPECT_FALSE(m_database.isRegistered(seen));
}

// The mapping compares whole codes. An extended code is not reduced to its primary one, so
// SQLITE_IOERR gives DatabaseNotAccessible while SQLITE_IOERR_READ falls through to
// DatabaseOtherError.
TEST(DatabaseErrorCodeTest, MapsPrimaryResultCodes) {
    const std::pair<int, DatabaseErrorCode> cases[] = {
        {SQLITE_OK, DatabaseSuccess},           {SQLITE_ROW, DatabaseSuccess},
        {SQLITE_DONE, DatabaseSuccess},         {SQLITE_FULL, DatabaseStorageFull},
        {SQLITE_NOMEM, DatabaseOutOfMemory},    {SQLITE_ERROR, DatabaseStatementFailed},
        {SQLITE_CONSTRAINT, DatabaseStatementFailed}, {SQLITE_MISMATCH, DatabaseStatementFailed},
        {SQLITE_CORRUPT, DatabaseCorrupt},      {SQLITE_PERM, DatabaseNotAccessible},
        {SQLITE_READONLY, DatabaseNotAccessible}, {SQLITE_IOERR, DatabaseNotAccessible},
        {SQLITE_CANTOPEN, DatabaseNotAccessible}, {SQLITE_NOTADB, DatabaseNotAccessible},
        {SQLITE_BUSY, DatabaseOtherError},      {SQLITE_IOERR_READ, DatabaseOtherError},
        {SQLITE_CONSTRAINT_UNIQUE, DatabaseOtherError},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(databaseErrorCode(code), expected) << code;
    }
    // An extended code carries the primary code in its low byte: 10 for SQLITE_IOERR plus 1 times
    // 256 gives 266.
    EXPECT_EQ(SQLITE_IOERR_READ, 266);
}

}  // namespace

namespace {

TEST_F(DatabaseTest, WritersOnTwoThreadsAndACursorOnAThird) {
    PlainTable table(u"items", {ColumnDouble, ColumnInt32}, {{{0}, true}}, true);
    ASSERT_TRUE(DatabaseTable(m_database).createTable(table));
    std::atomic<bool> writing{true};
    // Adds 200 rows and gives up at the first failure. The starting values 0 and 1000 give the
    // ranges 0 to 199 and 1000 to 1199, so the two writers never add the same key.
    auto writer = [&](int first) {
        for (int i = 0; i < 200; ++i) {
            PlainRecord row(table);
            row.at(0).real = first + i;
            if (DatabaseTable(m_database).addRecord(table, row, false) != 0) {
                return false;
            }
        }
        return true;
    };
    auto reader = [&] {
        int passes = 0;
        // The second condition guarantees one pass even if both writers finish before this thread
        // starts, so the count checked at the end is above zero.
        while (writing.load() || passes == 0) {
            // A new Query for each pass starts again at the first row and lets go of its cursor
            // before the next pass.
            Query query(m_database);
            const int columns[] = {0};
            PlainRecord row(table);
            if (query.open(table, columns, 1)) {
                while (query.next(table, row)) {
                }
            }
            ++passes;
        }
        return passes;
    };
    auto cursor = std::async(std::launch::async, reader);
    auto first = std::async(std::launch::async, writer, 0);
    auto second = std::async(std::launch::async, writer, 1000);
    ASSERT_EQ(first.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ASSERT_EQ(second.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // The reader loops until this is cleared, so it has to happen before the wait for the cursor.
    writing = false;
    ASSERT_EQ(cursor.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    EXPECT_GT(cursor.get(), 0);
    int count = -1;
    EXPECT_EQ(DatabaseTable(m_database).count(&count, table, nullptr, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(count, 400);
}

}  // namespace
