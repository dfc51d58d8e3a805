#pragma once
// A text with one flag (a feed title and whether it is ticked): the value of FlaggedStringMap.
#include "platform/core/String.h"

struct FlaggedString {
    String text;
    bool flag = false;
};
