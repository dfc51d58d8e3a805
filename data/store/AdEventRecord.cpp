/*
 * Moves one ad event between typed members and the column values that table code reads and writes
 * by number. An unknown column clears ok on reading and is ignored on writing.
 */
#include "data/store/AdEventRecord.h"

#include <cstring>

const ColumnValue* AdEventRecord::getColumn(ColumnValue& buffer, int column, bool& ok) const {
    ok = true;
    switch (column) {
    case AdId:
        buffer.real = m_adId;
        break;
    case Provider:
        buffer.int32 = m_provider;
        break;
    case Time:
        buffer.int32 = m_time;
        break;
    case Value:
        buffer.real = m_value;
        break;
    case Type:
        buffer.int8 = m_type;
        break;
    default:
        ok = false;
        buffer.int64 = 0;
        break;
    }
    // The buffer is returned even for an unknown column, so callers must test ok, not the pointer.
    return &buffer;
}

void AdEventRecord::setColumn(int column, const void* value, int) {
    int32_t number = 0;
    switch (column) {
    case AdId:
        std::memcpy(&m_adId, value, sizeof m_adId);
        break;
    case Provider:
        std::memcpy(&m_provider, value, sizeof m_provider);
        break;
    case Time:
        std::memcpy(&m_time, value, sizeof m_time);
        break;
    case Value:
        std::memcpy(&m_value, value, sizeof m_value);
        break;
    case Type:
        // The type arrives as four bytes and is narrowed here, though getColumn gives it out as
        // one.
        std::memcpy(&number, value, sizeof number);
        m_type = static_cast<int8_t>(number);
        break;
    default:
        break;
    }
}

char16_t AdEventRecord::typeLetter() const {
    static constexpr char16_t letters[] = u"ibwpe";
    return m_type >= 0 && m_type < 5 ? letters[m_type] : 0;
}
