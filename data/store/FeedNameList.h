#pragma once
// A cursor over the (id, display name) pairs of the feeds of one folder of the user's directory,
// in directory order; a private copy of the calling thread.
#include "data/store/CursorList.h"
#include "data/store/FeedName.h"

class FeedNameList : public CursorList<FeedName> {
public:
    explicit FeedNameList(double folderId);
};
