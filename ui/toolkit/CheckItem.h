#pragma once
// One entry of a check list: its tick now and when it was added, the label shown (markup) and an
// id of the owning screen's choosing that is handed back on saving. Copied by value; the list
// keeps its items by key.
#include "platform/core/SortedMap.h"
#include "platform/core/String.h"

struct CheckItem {
    bool ticked = false;
    bool initiallyTicked = false;
    String label;
    double id = 0;
};

using CheckItemMap = SortedMap<String, CheckItem>;
