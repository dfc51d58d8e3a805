/*
 * Fills the list once, at construction, with copies of the child feeds' ids and display names; it
 * stays empty when no events object or user directory is available.
 */
#include "data/store/FeedNameList.h"

#include "data/store/BookmarkTable.h"
#include "data/store/StoreEvents.h"

FeedNameList::FeedNameList(double folderId) {
    StoreEvents* events = StoreEvents::installed();
    BookmarkTable* directory = events != nullptr ? events->userDirectory() : nullptr;
    if (directory == nullptr) {
        return;
    }
    FeedNodeArray feeds(4);
    directory->childFeeds(feeds, folderId);
    for (int i = 0; i < feeds.count(); ++i) {
        items().add(FeedName{feeds.data()[i].id(), feeds.data()[i].displayName()});
    }
}
