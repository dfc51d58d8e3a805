#pragma once
// Two texts kept together: a link of rich text is {name, href}, a tag attribute {name, value}.
#include "platform/core/String.h"
#include "platform/core/Vector.h"

struct StringPair {
    String name;
    String value;
};

using StringPairArray = Vector<StringPair>;
