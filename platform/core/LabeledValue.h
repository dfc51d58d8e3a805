#pragma once
// A text with the number it stands for: the element of the choice lists of form items.
#include <cstdint>

#include "platform/core/String.h"

struct LabeledValue {
    String text;
    int32_t value = 0;
};
