/*
 * Answers both questions from the user directory of the installed StoreEvents, looked up afresh on
 * each call; without one the answer is false.
 */
#include "data/store/FolderQueries.h"

#include "data/store/BookmarkTable.h"
#include "data/store/StoreEvents.h"

namespace {

BookmarkTable* userDirectory() {
    StoreEvents* events = StoreEvents::installed();
    return events != nullptr ? events->userDirectory() : nullptr;
}

}  // namespace

bool hasChildFolders(double folderId) {
    BookmarkTable* directory = userDirectory();
    if (directory == nullptr) {
        return false;
    }
    BookmarkNodeArray folders(4);
    directory->childFolders(folders, folderId);
    return !folders.isEmpty();
}

bool isFolderTypeP(double folderId) {
    BookmarkTable* directory = userDirectory();
    if (directory == nullptr) {
        return false;
    }
    BookmarkNodePtr folder = directory->findFolder(folderId);
    // The null test must come first: an id that findFolder does not find then gives false.
    return folder != nullptr && folder->typeText().equals(u"p");
}
