#pragma once
// The headline list of a category tagged "schedule": the headlines dated at or after the moving
// threshold the list's rebuild passes come first, newest-posted first, then the others in their
// cached order.
#include "ui/screens/HeadlineList.h"

class ThresholdHeadlineList : public HeadlineList {
public:
    ThresholdHeadlineList(double folderId, bool adsEnabled, Controller* owner, ArticleOpener* opener,
                          int32_t emptyTextId);

    // The order itself, for any list of headlines and threshold.
    static void orderByThreshold(const ArticleSummaryVector& cached, int64_t threshold, ArticleSummaryVector& out);

protected:
    void getRecords(ArticleSummaryVector& out, int64_t stamp) override;
};
