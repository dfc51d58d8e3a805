#pragma once
// One ad event waiting for upload in the "adevents" table: the ad and provider it concerns, its
// time and value, and its type (0 i, 1 b, 2 w, 3 p, 4 e). The ads report reads these.
#include <cstdint>

#include "data/store/TableRecord.h"

class AdEventRecord : public TableRecord {
public:
    enum Column : int { AdId = 0, Provider = 1, Time = 2, Value = 3, Type = 4 };

    AdEventRecord() = default;
    AdEventRecord(double adId, int32_t provider, int32_t time, double value, int8_t type)
        : m_adId(adId), m_provider(provider), m_time(time), m_value(value), m_type(type) {}
    ~AdEventRecord() override = default;

    const ColumnValue* getColumn(ColumnValue& buffer, int column, bool& ok) const override;
    void setColumn(int column, const void* value, int length) override;

    double adId() const { return m_adId; }
    int32_t provider() const { return m_provider; }
    int32_t time() const { return m_time; }
    double value() const { return m_value; }
    int8_t type() const { return m_type; }
    // The letter the report writes for the type; none for a type outside 0-4.
    char16_t typeLetter() const;

private:
    double m_adId = 0;
    int32_t m_provider = 0;
    int32_t m_time = 0;
    double m_value = 0;
    int8_t m_type = 0;
};
