/*
 * Takes the category's headlines from the shared article list cache and regroups them around the
 * threshold each time the records are requested.
 */
#include "ui/screens/ThresholdHeadlineList.h"

#include "data/store/ArticleListCache.h"
#include "data/store/HeadlineCursor.h"

ThresholdHeadlineList::ThresholdHeadlineList(double folderId, bool adsEnabled, Controller* owner,
                                             ArticleOpener* opener, int32_t emptyTextId)
    : HeadlineList(folderId, adsEnabled, owner, opener, emptyTextId) {}

void ThresholdHeadlineList::orderByThreshold(const ArticleSummaryVector& cached, int64_t threshold,
                                             ArticleSummaryVector& out) {
    out = ArticleSummaryVector(4);
    for (int i = 0; i < cached.count(); ++i) {
        const ArticleSummary& summary = cached.get(i);
        if (summary.date() >= threshold) {
            // Inserting at the front reverses the cached order of this group, while the others
            // keep theirs: dates 60, 10, 50 with threshold 40 become 50, 60, 10.
            out.insertAt(summary, 0);
        } else {
            out.add(summary);
        }
    }
}

void ThresholdHeadlineList::getRecords(ArticleSummaryVector& out, int64_t stamp) {
    HeadlineCursor cursor;
    ArticleListCache::instance().getList(cursor, sourceId());
    orderByThreshold(cursor.items(), stamp, out);
}
