#pragma once
// The buffer a record fills when a table operation asks it for one column's value; which member
// holds the value follows the column's ColumnType.
#include <cstdint>

union ColumnValue {
    int32_t int32;
    int64_t int64;
    int16_t int16;
    int8_t int8;
    uint8_t boolean;
    double real;
    // The record's own text, valid while the record is unchanged.
    const char16_t* text;
    struct {
        const void* data;
        int32_t size;
    } blob;
};
