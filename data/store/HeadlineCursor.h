#pragma once
// A caller's private copy of one folder's headline list, walked with next() and current().
#include "data/store/ArticleSummary.h"
#include "data/store/CursorList.h"

class HeadlineCursor : public CursorList<ArticleSummary> {
public:
    HeadlineCursor() = default;
};
