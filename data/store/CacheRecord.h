#pragma once
// One row of a file cache's accounting table: entry id, part, time stored (UTC seconds) and size
// in bytes. The row with id 0 is the totals row, whose size is the running total.
#include <cstdint>

#include "data/store/TableRecord.h"

class CacheRecord : public TableRecord {
public:
    CacheRecord() = default;
    CacheRecord(double id, int32_t part, int32_t time, int32_t size) : m_id(id), m_part(part), m_time(time), m_size(size) {}

    double id() const { return m_id; }
    int32_t part() const { return m_part; }
    int32_t time() const { return m_time; }
    int32_t size() const { return m_size; }

    // The row id (-1) is not kept.
    const ColumnValue* getColumn(ColumnValue& buffer, int column, bool& ok) const override;
    void setColumn(int column, const void* value, int length) override;

private:
    double m_id = 0;
    int32_t m_part = 0;
    int32_t m_time = 0;
    int32_t m_size = 0;
};
