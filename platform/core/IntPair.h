#pragma once
// Two 32-bit words kept together: the element of PairVector (sort orders, list row states).
#include <cstdint>

struct IntPair {
    int32_t first = 0;
    int32_t second = 0;

    bool operator==(const IntPair&) const = default;
};
