#pragma once
// One piece of background work: a task type, two ids, up to four texts and the stamp it was
// saved with. Screens, reply handlers and the engine itself build tasks and post them; the same
// record is a row of the saved-task table "tasks" (text4 is not stored there).
#include <cstdint>

#include "data/store/TableRecord.h"
#include "platform/core/String.h"

// The shared vocabulary of task types; events carry the same numbers as codes.
enum EngineTaskType : int32_t {
    TaskStartup = 1,
    TaskMarkSeen = 2,
    TaskToggleUnread = 3,
    TaskMarkRead = 4,
    TaskToggleSaved = 5,
    TaskSetFolderUnread = 6,
    TaskSetAllUnread = 7,
    TaskDeleteArticle = 8,
    TaskDeleteList = 9,
    TaskDeleteReadOfFeed = 10,
    TaskDeleteAllRead = 11,
    TaskDeleteUnsavedOfFeed = 12,
    TaskDeleteUnsavedOfFeedToo = 13,
    TaskDeleteAll = 14,
    TaskPostDelicious = 15,
    TaskListDelicious = 16,
    TaskFacebookPermissions = 18,
    TaskFacebookKey = 19,
    TaskPostFacebook = 20,
    TaskPostTwitter = 21,
    TaskRefresh = 22,
    TaskRefreshToo = 24,
    TaskChangeFeeds = 25,
    TaskAddFeed = 26,
    TaskUpdateFeedType = 27,
    TaskDeleteFeed = 28,
    TaskRefreshFolder = 29,
    TaskRenameFeed = 31,
    TaskAddFolder = 32,
    TaskDeleteCategory = 33,
    TaskRenameFeedToo = 34,
    TaskClipArticle = 35,
    TaskBrowseCategory = 39,
    TaskBrowseCategoryFeeds = 40,
    TaskSearchFeeds = 41,
    TaskResumeSaved = 42,
    TaskFetchStories = 43,
    TaskFetchUnreadStories = 44,
    TaskFetchStory = 45,
    TaskFetchStoryAlways = 46,
    TaskFetchThumbnail = 48,
    TaskFetchAdImage = 49,
    TaskFetchImage = 50,
    TaskFetchPicture = 51,
    TaskFetchFavicons = 52,
    TaskMail = 53,
    TaskSearchLocal = 54,
    TaskClearSearch = 55,
    TaskReset = 56,
    TaskCreateUser = 58,
    TaskRefreshClient = 59,
    TaskRequestDefaults = 60,
    TaskAddFolderWithId = 63,
    TaskFetchAds = 64,
    TaskReportAd = 65,
    TaskAcknowledge = 66,
    TaskEmptyResult = 67,
};

class EngineTask : public TableRecord {
public:
    EngineTask() = default;
    EngineTask(int32_t type, double id1, double id2, const String& text1 = String(),
               const String& text2 = String(), const String& text3 = String(), double stamp = 0);
    // Copies everything but the row id: a re-posted saved task is known by its stamp.
    EngineTask(const EngineTask& other);
    EngineTask& operator=(const EngineTask& other);
    ~EngineTask() override = default;

    // The duplicate test of the queues: type, both ids, text1 and text2.
    bool equals(const EngineTask& other) const;

    // Columns of "tasks": -1 row id, 0 stamp, 1 type, 2 id1, 3 id2, 4-6 text1-text3.
    const ColumnValue* getColumn(ColumnValue& buffer, int column, bool& ok) const override;
    void setColumn(int column, const void* value, int length) override;

    int32_t rowId = 0;
    int32_t type = 0;
    double id1 = 0;
    double id2 = 0;
    String text1;
    String text2;
    String text3;
    String text4;
    double stamp = 0;
};
