#pragma once
// One row of a table as the table layer sees it: a column is read into a ColumnValue buffer and
// written from a pointer to a value in the form its ColumnType gives. Column -1 is the row id,
// which records report as not present unless they keep it.
#include <cstdint>

#include "data/store/ColumnValue.h"

class TableRecord {
public:
    virtual ~TableRecord() = default;

    // Fills the buffer (or points at the record's own storage) and returns the value; ok is
    // false for a column the record does not have.
    virtual const ColumnValue* getColumn(ColumnValue& buffer, int column, bool& ok) const = 0;
    // Stores a copy. The value points at an int32_t for the integer types 1, 3 and 4, an int64_t
    // for 2, one byte for 5, a double for 6, the zero-terminated characters for 7 and the bytes
    // for 8; length is the byte count for blobs and 0 otherwise. Text of a NULL column comes as an
    // empty text; an empty or NULL blob as a null pointer with length 0.
    virtual void setColumn(int column, const void* value, int length) = 0;
};
