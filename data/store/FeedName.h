#pragma once
// The id and display name of one feed of a folder, as the feed lists show it.
#include "platform/core/String.h"
#include "platform/core/Vector.h"

struct FeedName {
    double id = 0;
    String title;
};

using FeedNameArray = Vector<FeedName>;
