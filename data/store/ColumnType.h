#pragma once
// The column types a table definition reports, with the form each one takes in SQL and in a
// record. The codes are part of every table's definition and of the database file's layout.
#include <cstdint>

enum ColumnType : int32_t {
    ColumnNone = 0,    // out of range: no declared type, never bound, never read
    ColumnInt32 = 1,   // NUMERIC; a 32-bit integer
    ColumnInt64 = 2,   // NUMERIC; a 64-bit integer
    ColumnInt16 = 3,   // NUMERIC; the record keeps 16 bits of the 32-bit integer it is given
    ColumnInt8 = 4,    // NUMERIC; the record keeps 8 bits
    ColumnBool = 5,    // NUMERIC; one byte, stored as 1 or 0, read true only for exactly 1
    ColumnDouble = 6,  // REAL
    ColumnText = 7,    // TEXT; zero-terminated UTF-16, copied by SQLite and by the record
    ColumnBlob = 8,    // BLOB; data and byte count, copied by SQLite and by the record
};
