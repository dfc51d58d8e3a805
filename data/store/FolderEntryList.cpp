/*
 * Copies the directory's sub-folder nodes into FolderEntry values once, in the constructor, so
 * walking the list later needs no directory.
 */
#include "data/store/FolderEntryList.h"

#include "data/store/BookmarkTable.h"
#include "data/store/StoreEvents.h"

FolderEntryList::FolderEntryList(double folderId) {
    StoreEvents* events = StoreEvents::installed();
    BookmarkTable* directory = events != nullptr ? events->userDirectory() : nullptr;
    // Without installed events or a user directory the list stays empty, and the caller sees no
    // error.
    if (directory == nullptr) {
        return;
    }
    BookmarkNodeArray folders(4);
    directory->childFolders(folders, folderId);
    for (int i = 0; i < folders.count(); ++i) {
        const BookmarkNode& folder = folders.data()[i];
        items().add(FolderEntry(folder.id(), folder.rawName(), folder.displayName(), folder.typeText(),
                                folder.column16Text(), folder.tagBits(), folder.mark()));
    }
}
