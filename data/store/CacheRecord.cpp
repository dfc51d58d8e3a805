/*
 * Maps column numbers 0 to 3 onto the record's fields in both directions, so the generic table
 * code can bind and fill a row without knowing its layout.
 */
#include "data/store/CacheRecord.h"

#include <cstring>

const ColumnValue* CacheRecord::getColumn(ColumnValue& buffer, int column, bool& ok) const {
    ok = true;
    switch (column) {
    case 0:
        buffer.real = m_id;
        break;
    case 1:
        buffer.int32 = m_part;
        break;
    case 2:
        buffer.int32 = m_time;
        break;
    case 3:
        buffer.int32 = m_size;
        break;
    default:
        ok = false;
        buffer.int64 = 0;
        break;
    }
    return &buffer;
}

// The pointer is untyped: it must lead to a double for column 0 and to a 32-bit integer for
// columns 1 to 3.
void CacheRecord::setColumn(int column, const void* value, int) {
    switch (column) {
    case 0:
        std::memcpy(&m_id, value, sizeof m_id);
        break;
    case 1:
        std::memcpy(&m_part, value, sizeof m_part);
        break;
    case 2:
        std::memcpy(&m_time, value, sizeof m_time);
        break;
    case 3:
        std::memcpy(&m_size, value, sizeof m_size);
        break;
    default:
        break;
    }
}
