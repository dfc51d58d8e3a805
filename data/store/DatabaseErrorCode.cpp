/*
 * Sorts SQLite's result codes into the store's few failure classes with one switch; a row or a
 * finished statement counts as success just as a plain OK does.
 */
#include "data/store/DatabaseErrorCode.h"

#include <sqlite3.h>

DatabaseErrorCode databaseErrorCode(int sqliteResult) {
    switch (sqliteResult) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return DatabaseSuccess;
    case SQLITE_FULL:
        return DatabaseStorageFull;
    case SQLITE_NOMEM:
        return DatabaseOutOfMemory;
    case SQLITE_ERROR:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
        return DatabaseStatementFailed;
    case SQLITE_CORRUPT:
        return DatabaseCorrupt;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
        return DatabaseNotAccessible;
    // Busy, locked and misuse results land here.
    default:
        return DatabaseOtherError;
    }
}
