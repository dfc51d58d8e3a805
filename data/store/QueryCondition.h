#pragma once
// One where-condition of a Query: the column (-1 for the row id), the comparison and an 8-byte
// value read by the column's type, joined to the condition before it by "and" or "or". The raw
// form appends a fixed SQL fragment after the column name in place of a comparison.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/store/SqlFragment.h"

enum QueryOperator : int32_t {
    QueryEqual = 0,
    QueryLess = 1,
    QueryLessOrEqual = 2,
    QueryGreater = 3,
    QueryGreaterOrEqual = 4,
    QueryRaw = 5,
};

static_assert(std::endian::native == std::endian::little,
              "query values keep narrower integers in the low bytes of a 64-bit value");

struct QueryCondition {
    QueryCondition() = default;
    // Copies size bytes of the value (at most 8; the rest stay zero). The bytes are read by the
    // column's type when bound, so an integer given in 64 bits serves every integer column: on a
    // little-endian machine its low bytes are the narrower forms of the same value.
    QueryCondition(bool andWithPrevious, int32_t columnIndex, int32_t comparison, const void* value,
                   std::size_t size)
        : joinWithAnd(andWithPrevious ? 1 : 0), column(columnIndex), op(comparison) {
        if (value != nullptr) {
            std::memcpy(bytes, value, size < sizeof bytes ? size : sizeof bytes);
        }
    }
    static QueryCondition withInteger(bool andWithPrevious, int32_t columnIndex, int32_t comparison,
                                      int64_t value) {
        return QueryCondition(andWithPrevious, columnIndex, comparison, &value, sizeof value);
    }
    static QueryCondition withDouble(bool andWithPrevious, int32_t columnIndex, int32_t comparison,
                                     double value) {
        return QueryCondition(andWithPrevious, columnIndex, comparison, &value, sizeof value);
    }
    static QueryCondition raw(bool andWithPrevious, int32_t columnIndex, SqlFragment fragment) {
        QueryCondition condition(andWithPrevious, columnIndex, QueryRaw, nullptr, 0);
        condition.rawText = fragment;
        return condition;
    }

    uint8_t joinWithAnd = 1;
    int32_t column = 0;
    int32_t op = QueryEqual;
    unsigned char bytes[8] = {};
    SqlFragment rawText;
};
