#pragma once
// The store's own classes of failure, derived from SQLite result codes; the engine and the
// settings table decide by these rather than by raw codes.
#include <cstdint>

enum DatabaseErrorCode : int32_t {
    DatabaseSuccess = 0,
    DatabaseStorageFull = 1,
    DatabaseOutOfMemory = 2,
    DatabaseStatementFailed = 3,
    DatabaseCorrupt = 4,
    DatabaseNotAccessible = 5,
    DatabaseOtherError = 6,
};

// Maps primary result codes only: an extended code (say an I/O error's 266) is "other".
DatabaseErrorCode databaseErrorCode(int sqliteResult);
