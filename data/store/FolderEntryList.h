#pragma once
// A cursor over copies of the sub-folders of one folder of the user's directory (0: the tabs),
// in directory order. Built under the directory's lock, then independent of it.
#include "data/store/CursorList.h"
#include "data/store/FolderEntry.h"

class FolderEntryList : public CursorList<FolderEntry> {
public:
    explicit FolderEntryList(double folderId);
};
