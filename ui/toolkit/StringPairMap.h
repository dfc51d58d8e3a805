#pragma once
// A sorted map from text to text (two parallel String vectors searched by bisection); get gives
// the empty text for an absent key. Holds the style classes by name.
#include "platform/core/SortedMap.h"
#include "platform/core/String.h"

using StringPairMap = SortedMap<String, String>;
