#pragma once
// One laid-out line of rich text: which runs it holds, where inside its first and last run it
// starts and ends, its height, the space above it and its offset from the alignment.
#include <cstdint>

#include "platform/core/Vector.h"

struct LineRecord {
    int32_t first = -1;  // index of the first run, -1 while the line is empty
    int32_t end = -1;    // index after the last run
    int32_t startChar = 0;
    int32_t endChar = 0;
    int32_t height = 0;
    int32_t gap = 0;  // space above the line; negative for a half break alone
    int32_t x = 0;
    int32_t width = 0;

    bool isEmpty() const { return first == -1; }
    bool holds(int32_t run) const { return run >= first && run < end; }
};

using LineArray = Vector<LineRecord>;
